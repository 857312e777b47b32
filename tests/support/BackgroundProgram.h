#pragma once

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// A program run beside a test, started without the Qt event loop (before the application object
// exists, e.g. the X server the application will connect to). Its standard output and error go
// to a file; it ends with this object, and with the test process should that die first.
class BackgroundProgram {
public:
    using Environment = QList<QPair<QString, QString>>;

    BackgroundProgram() = default;
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // The program is looked up on PATH unless it holds a "/"; environment adds to (or replaces
    // in) this process's. False when it could not be started (see error()).
    bool start(const QString& program, const QStringList& arguments, const QString& outputFile,
               const Environment& environment = {});

    // Waits until a line of its output matches; the line's first captured group (or the whole
    // line). Nothing when the time is up or the program ended first (see error()).
    std::optional<QString> waitForLine(const QRegularExpression& pattern, int timeoutMs);

    bool isRunning();
    // Asks it to end (SIGTERM), then kills it after graceMs. Its exit status, or -1 if killed.
    int stop(int graceMs = 5000);

    QString output() const;
    QString error() const { return m_error; }

private:
    bool reap(int timeoutMs);

    pid_t m_pid = -1;
    int m_status = -1;
    bool m_killed = false;
    QString m_outputFile;
    QString m_error;
};
