#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QVariant>

// The JSON reader: an object gives a QVariantMap, an array a QVariantList. Text that is not a JSON
// object or array fails with an NSCocoaErrorDomain error of code 3840.
namespace JSONSerialization {
QVariant JSONObjectWithData(const QByteArray& data, Error* error);
// The same reading, kept as a document (an object or an array; null on failure).
QJsonDocument documentWithData(const QByteArray& data, Error* error);
} // namespace JSONSerialization
