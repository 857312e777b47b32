#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QVariant>

// The JSON reader: an object gives a QVariantMap, an array a QVariantList. Text that is not a JSON
// object or array fails with an NSCocoaErrorDomain error of code 3840.
namespace JSONSerialization {
QVariant JSONObjectWithData(const QByteArray& data, Error* error);
// The error for text that cannot be read, with why and where (an offset of -1: unknown).
Error readError(const QString& reason, qsizetype offset);
} // namespace JSONSerialization
