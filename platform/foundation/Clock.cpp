/*
 * Reads time from the current TimeSource; dates are UTC, rounded to whole milliseconds, so 12.3456
 * gives 12346.
 */
#include "platform/foundation/Clock.h"

#include "platform/foundation/TimeSource.h"

#include <cmath>

namespace Clock {

double now() {
    return TimeSource::current().now();
}

QDateTime currentDateTime() {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(now() * 1000.0)), Qt::UTC);
}

} // namespace Clock
