/*
 * Starts the running test program a second time with a filter for one case, and reports how that
 * went. The parent's environment is the base, the caller's changes go on top, and a marker
 * variable tells the child what it is. A Result keeps its failing defaults until the child has
 * really ended, so an early return never counts as passed.
 */
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QProcess>

namespace ChildProcess {

namespace {
const QString childVariable = QStringLiteral("QVR_TEST_CHILD");
} // namespace

bool Result::passed() const {
    // With a filter that matches nothing, GoogleTest also exits with 0 but prints "0 tests.";
    // hence the check for the count.
    return finished && exitCode == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."));
}

Result runTest(const QString& testName, const QProcessEnvironment& environment, int timeoutMs) {
    QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
    merged.insert(environment);
    // Set after the caller's changes, so they cannot remove the marker.
    merged.insert(childVariable, QStringLiteral("1"));
    // Directories of its own, not the parent's.
    merged.remove(QStringLiteral("QVR_TEST_HOME"));

    QProcess child;
    child.setProcessEnvironment(merged);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + testName,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    Result result;
    if (!child.waitForStarted(10000)) {
        result.output = child.errorString();
        return result;
    }
    result.finished = child.waitForFinished(timeoutMs);
    // The killed child is waited for, so that whatever it printed before hanging can still be read
    // below.
    if (!result.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    result.output = QString::fromUtf8(child.readAll());
    // After a crash the exit code means nothing, so it stays -1.
    if (result.finished && child.exitStatus() == QProcess::NormalExit)
        result.exitCode = child.exitCode();
    return result;
}

bool isChild() {
    return qEnvironmentVariable(childVariable.toUtf8().constData()) == QStringLiteral("1");
}

QProcessEnvironment withoutSessionBus() {
    // Holds this one variable only; runTest lays it over the parent's environment.
    QProcessEnvironment environment;
    // A socket path that cannot exist: every connection attempt fails at once.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/qvr-tests/no-session-bus"));
    return environment;
}

} // namespace ChildProcess
