/*
 * Redirects the process's standard output and error into one pipe, from which a pump thread copies
 * what arrives to the saved standard output, the file and a buffer. start() swaps the descriptors
 * before the thread runs; stop() swaps them back, tells the thread to finish and joins it before
 * closing the descriptors it uses. The buffer is guarded by m_mutex, since captured() may be
 * called while the thread appends.
 */
#include "tests/support/OutputCapture.h"

#include <QFile>

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Once the outputs are back, what is still in the pipe is read until it stays quiet this long
// (a child that inherited the pipe may keep it open).
constexpr int kQuietMs = 500;

void writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return;
        data += written;
        size -= written;
    }
}

void flushStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

} // namespace

OutputCapture::~OutputCapture() {
    stop();
}

bool OutputCapture::start(const QString& file) {
    if (m_read >= 0)
        return false;
    m_file =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int ends[2];
    if (m_file < 0 || ::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // Text buffered before the switch belongs to the old output, so it is flushed first.
    flushStreams();
    m_savedOut = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    m_savedErr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    m_read = ends[0];
    m_stopping = false;
    m_pump = std::thread([this] { pump(); });
    return true;
}

void OutputCapture::pump() {
    char buffer[4096];
    for (;;) {
        pollfd waiting{m_read, POLLIN, 0};
        // The poll wakes at least every 100 ms so the thread notices m_stopping even when nothing
        // is printed.
        const int ready = ::poll(&waiting, 1, m_stopping ? kQuietMs : 100);
        if (ready == 0) {
            if (m_stopping)
                return;
            continue;
        }
        if (ready < 0)
            continue;
        const ssize_t size = ::read(m_read, buffer, sizeof buffer);
        if (size <= 0)
            return;
        writeAll(m_savedOut, buffer, size);
        writeAll(m_file, buffer, size);
        const std::lock_guard lock(m_mutex);
        m_captured.append(buffer, size);
    }
}

QByteArray OutputCapture::stop() {
    if (m_read < 0)
        return captured();
    // Buffered text must enter the pipe before the descriptors are switched back, or it would miss
    // the capture.
    flushStreams();
    ::dup2(m_savedOut, STDOUT_FILENO);
    ::dup2(m_savedErr, STDERR_FILENO);
    m_stopping = true;
    m_pump.join();
    for (int* fd : {&m_read, &m_savedOut, &m_savedErr, &m_file}) {
        ::close(*fd);
        *fd = -1;
    }
    return captured();
}

QByteArray OutputCapture::captured() const {
    const std::lock_guard lock(m_mutex);
    return m_captured;
}
