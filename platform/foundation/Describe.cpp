/*
 * Formats possibly absent values as text: booleans become "1" or "0", doubles keep up to 16
 * significant digits, and an empty but non-null string stays empty.
 */
#include "platform/foundation/Describe.h"

namespace {
const QString kNil = QStringLiteral("(null)");
}

QString describe(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : kNil;
}

QString describe(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 16) : kNil;
}

QString describe(const std::optional<bool>& value) {
    return value ? QString::number(*value ? 1 : 0) : kNil;
}

QString describe(const QString& value) {
    return value.isNull() ? kNil : value;
}
