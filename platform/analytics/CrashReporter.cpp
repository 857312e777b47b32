/*
 * Leaves a text report on disk when one of five fatal signals arrives, and posts the reports found
 * on disk to the collector. startWithAPIKey() formats the path prefix and header into global
 * buffers, installs the handlers and then sends what is pending. The handler works from those
 * buffers, because building a QString there could allocate on a heap that is already damaged. The
 * two halves meet only through the .crash files in reportsDir().
 */
#include "platform/analytics/CrashReporter.h"

#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Paths.h"
#include "platform/net/HTTPClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handler needs is prepared before any signal can arrive: it may only make
// async-signal-safe calls.
char g_reportPrefix[4096];
char g_header[512];
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// write() may take only part of the text, so the loop moves on by what was taken. An error or a
// zero return gives up, leaving a shorter report.
void writeAll(int fd, const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

// Decimal digits of a non-negative value into out (at least 21 bytes); returns their count.
size_t formatDecimal(unsigned long long value, char* out) {
    // Digits come out lowest first, so 120 is stored as "021" and then copied backwards. The do
    // loop makes zero yield "0", and a 64-bit value needs at most 20 digits.
    char reversed[24];
    size_t n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (size_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

void writeNumber(int fd, unsigned long long value) {
    char digits[24];
    writeAll(fd, digits, formatDecimal(value, digits));
}

void onFatalSignal(int signal) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The 64 extra bytes cover two numbers of up to 20 digits, the dash and the 7-byte suffix, 48
    // in all.
    char path[sizeof(g_reportPrefix) + 64];
    size_t length = strlen(g_reportPrefix);
    memcpy(path, g_reportPrefix, length);
    length += formatDecimal((unsigned long long)now.tv_sec, path + length);
    path[length++] = '-';
    length += formatDecimal((unsigned long long)getpid(), path + length);
    // Seven bytes are the six characters of the suffix and the terminating zero that open() needs.
    memcpy(path + length, ".crash", 7);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        writeAll(fd, g_header, strlen(g_header));
        writeAll(fd, "signal: ", 8);
        writeNumber(fd, (unsigned long long)signal);
        writeAll(fd, "\ntime: ", 7);
        writeNumber(fd, (unsigned long long)now.tv_sec);
        writeAll(fd, "\nbacktrace:\n", 12);
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // With the default action restored, the raised signal ends the process with its original
    // status instead of entering this handler again.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

// The collector address is copied when sharedReporter() is first called, so
// BuildSettings::setCurrent() must have run by then.
CrashReporter::CrashReporter()
    : m_collectorURL(BuildSettings::current().crashCollectorURL) {}

CrashReporter& CrashReporter::sharedReporter() {
    static CrashReporter reporter;
    return reporter;
}

QString CrashReporter::reportsDir() {
    const QString dir = Paths::dataDir() + QStringLiteral("/crashes");
    QDir().mkpath(dir);
    return dir;
}

QStringList CrashReporter::pendingReports() {
    // Names begin with the time in seconds, so sorting by name lists older reports first.
    QDir dir(reportsDir());
    QStringList paths;
    for (const QString& name : dir.entryList({QStringLiteral("*.crash")}, QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

void CrashReporter::startWithAPIKey(const QString& apiKey) {
    if (m_started)
        return;
    // Set before any work, so a second call changes nothing, not even the key.
    m_started = true;
    m_apiKey = apiKey;
    installHandlers();
    sendPendingReports();
}

void CrashReporter::installHandlers() {
    // reportsDir() also creates the directory, which matters because open() in the handler can
    // create only the file itself.
    const QByteArray prefix = QFile::encodeName(reportsDir() + QStringLiteral("/report-"));
    qstrncpy(g_reportPrefix, prefix.constData(), sizeof(g_reportPrefix));
    const QByteArray header =
        QStringLiteral("application: %1 %2\npid: %3\n")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
            .arg(QCoreApplication::applicationPid())
            .toUtf8();
    qstrncpy(g_header, header.constData(), sizeof(g_header));
    // backtrace() loads its unwinder on first use; do that now rather than inside the handler.
    void* warmup[1];
    backtrace(warmup, 1);
    for (int signal : kSignals)
        std::signal(signal, onFatalSignal);
}

void CrashReporter::sendPendingReports() {
    if (m_collectorURL.isEmpty())
        return;
    for (const QString& path : pendingReports()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        URLRequest request;
        request.method = QStringLiteral("POST");
        request.url = QUrl(m_collectorURL);
        request.setValue("Content-Type", "text/plain; charset=utf-8");
        request.setValue("X-Crash-Reporter-Key", m_apiKey.toUtf8());
        request.body = file.readAll();
        // The lambda keeps its own copy of the path, and the report stays on disk until this
        // callback removes it.
        HTTPClient::enqueueRequest(
            request, [path](const HTTPResponse&, const QByteArray&) { QFile::remove(path); },
            nullptr);
    }
}
