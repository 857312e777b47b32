/*
 * Constant answers, the same on each call, with nothing queried.
 */
#include "platform/ui/Device.h"

namespace Device {

QString systemVersion() {
    return QStringLiteral("7.0");
}

double foundationVersionNumber() {
    return 1100.0;
}

} // namespace Device
