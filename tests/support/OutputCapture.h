#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// What this process prints on its standard output and error (Qt's messages, the media
// framework's, anyone's, and what child processes started meanwhile inherit), kept and copied to
// a file while it still reaches the terminal. For checking what a program running inside a test
// printed.
class OutputCapture {
public:
    OutputCapture() = default;
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    bool start(const QString& file);
    // Puts the original outputs back and returns everything printed meanwhile.
    QByteArray stop();
    QByteArray captured() const;

private:
    void pump();

    int m_read = -1;
    int m_savedOut = -1;
    int m_savedErr = -1;
    int m_file = -1;
    std::thread m_pump;
    std::atomic<bool> m_stopping = false;
    mutable std::mutex m_mutex;
    QByteArray m_captured;
};
