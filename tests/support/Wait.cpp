/*
 * Keeps processing pending events in short slices until the deadline passes.
 */
#include "tests/support/Wait.h"

void spinEventLoop(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
