#pragma once

#include <QProcessEnvironment>
#include <QString>

// Runs one test case of the running test program in a child process, for the cases that need a
// process-wide state of their own (another session bus, no keyring). Such cases are named
// DISABLED_... so that only a parent starts them; the child runs them with the disabled ones.
namespace ChildProcess {

struct Result {
    bool finished = false; // false: it hung and was killed
    int exitCode = -1;
    QString output; // standard output and error, for the failure message

    // Exited with success after running exactly the one case (a name that matches nothing
    // would pass too).
    bool passed() const;
};

// testName is "Suite.DISABLED_Case"; environment adds to (or replaces in) the parent's.
Result runTest(const QString& testName, const QProcessEnvironment& environment,
               int timeoutMs = 60000);

// True inside a child started by runTest.
bool isChild();

// The environment of a process that reaches no session bus at all.
QProcessEnvironment withoutSessionBus();

} // namespace ChildProcess
