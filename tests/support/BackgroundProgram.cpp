/*
 * Runs a program with plain fork and exec, sends its output to a file, and learns what it does by
 * reading that file again and again. A positive m_pid means a child that has not been collected
 * yet; reap is where its exit status is fetched and m_pid cleared. A caller starts the program,
 * usually waits for a line that says it is ready, and stops it at the end.
 */
#include "tests/support/BackgroundProgram.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Pause between two looks at the output file or at the child.
constexpr int kPollMs = 20;

// Strings made before fork: the child may only call async-signal-safe functions.
class CStrings {
public:
    void append(const QString& text) { m_storage.push_back(text.toLocal8Bit()); }
    // The array points into m_storage, so this object must live until exec. Text appended later is
    // missing until the next call rebuilds the array; the closing null is how exec finds the end.
    char** pointers() {
        m_pointers.clear();
        for (QByteArray& text : m_storage)
            m_pointers.push_back(text.data());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char*> m_pointers;
};

CStrings mergedEnvironment(const BackgroundProgram::Environment& changes) {
    CStrings merged;
    for (char** entry = environ; *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        // Only the part before the first "=" is the name: "A=b=c" gives "A".
        const QString name = text.section(u'=', 0, 0);
        const bool replaced = std::any_of(changes.begin(), changes.end(),
                                          [&](const auto& change) { return change.first == name; });
        if (!replaced)
            merged.append(text);
    }
    for (const auto& [name, value] : changes)
        merged.append(name + u'=' + value);
    return merged;
}

} // namespace

// May block for about ten seconds: five for SIGTERM to work and five after SIGKILL.
BackgroundProgram::~BackgroundProgram() {
    stop();
}

// True means the fork worked, not that the program ran. A failed exec shows up later as status
// 127, with a message in the output file.
bool BackgroundProgram::start(const QString& program, const QStringList& arguments,
                              const QString& outputFile, const Environment& environment) {
    if (m_pid > 0) {
        m_error = QStringLiteral("already running");
        return false;
    }
    m_outputFile = outputFile;
    m_status = -1;
    m_killed = false;
    // Emptied on opening, so waitForLine cannot match a line of an earlier run. The close-on-exec
    // flag covers this descriptor only; the copies made by dup2 stay open in the program.
    const int output = ::open(QFile::encodeName(outputFile).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0) {
        m_error = QStringLiteral("cannot write %1: %2").arg(outputFile, strerror(errno));
        return false;
    }
    CStrings argv;
    argv.append(program);
    for (const QString& argument : arguments)
        argv.append(argument);
    CStrings envp = mergedEnvironment(environment);
    char** args = argv.pointers();
    char** env = envp.pointers();
    const pid_t parent = ::getpid();
    const QByteArray cannotRun = "cannot run " + program.toLocal8Bit() + "\n";

    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = QStringLiteral("fork failed: %1").arg(strerror(errno));
        ::close(output);
        return false;
    }
    if (pid == 0) {
        // Ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal will ever come. The child then
        // has another parent, which this comparison notices.
        if (::getppid() != parent)
            ::_exit(126);
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execvpe(args[0], args, env);
        // Reached only when exec failed. Standard error is the output file by now, so the text
        // lands there; _exit skips the exit handlers and buffers copied from the test process.
        [[maybe_unused]] const ssize_t ignored =
            ::write(STDERR_FILENO, cannotRun.constData(), size_t(cannotRun.size()));
        ::_exit(127);
    }
    ::close(output);
    m_pid = pid;
    m_error.clear();
    return true;
}

std::optional<QString> BackgroundProgram::waitForLine(const QRegularExpression& pattern,
                                                      int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (const QString& line : output().split(u'\n')) {
            const QRegularExpressionMatch match = pattern.match(line);
            // With the pattern "port (\d+)" the line "port 81" gives "81"; without a group, the
            // matched part is returned.
            if (match.hasMatch())
                return match.lastCapturedIndex() >= 1 ? match.captured(1) : match.captured(0);
        }
        // isRunning collects an ended child, so m_status is up to date for the message.
        if (!isRunning()) {
            m_error = QStringLiteral("it ended (status %1): %2").arg(m_status).arg(output());
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("no line matching %1 within %2 ms: %3")
                          .arg(pattern.pattern())
                          .arg(timeoutMs)
                          .arg(output());
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

bool BackgroundProgram::isRunning() {
    // More than a query: when the child has ended, this stores its status and clears m_pid, after
    // which start may be called again.
    return m_pid > 0 && !reap(0);
}

// Needs a positive m_pid, since waitpid with -1 would collect any child of the test process. A
// timeout of 0 looks once.
bool BackgroundProgram::reap(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR)) {
            // Only a normal exit has a status. Death by a signal, or a child that can no longer be
            // waited for, gives -1.
            m_status = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pid = -1;
            return true;
        }
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
}

int BackgroundProgram::stop(int graceMs) {
    // Nothing to stop: repeats the result of the last run, or -1 if there was none.
    if (m_pid <= 0)
        return m_killed ? -1 : m_status;
    ::kill(m_pid, SIGTERM);
    if (!reap(graceMs)) {
        ::kill(m_pid, SIGKILL);
        m_killed = true;
        // Collects the killed child so that it does not remain as a zombie.
        reap(5000);
        return -1;
    }
    return m_status;
}

QString BackgroundProgram::output() const {
    QFile file(m_outputFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
