#pragma once

#include "platform/net/MappingValue.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// Conversion of JSON values to the types of record properties. A value that cannot be read as the
// wanted type (an object where text is expected, text that is no number...) gives nil.
namespace ValueTransformer {

// Text as given; a number as its decimal text; a flag as "1" or "0".
QString stringValue(const MappingValue& value);
// A number, numeric text or a flag; a fraction is cut toward zero.
std::optional<qint64> integerValue(const MappingValue& value);
std::optional<double> numberValue(const MappingValue& value);
// A flag, a number (non-zero is true) or text such as "true", "no", "1".
std::optional<bool> boolValue(const MappingValue& value);
// Text by dateFromString, a number as seconds since 1970; UTC. Invalid means nil.
QDateTime dateValue(const MappingValue& value);

// The default date conversion, first match wins, each form covering the whole text:
// "yyyy-MM-dd", "yyyy-MM-dd'T'HH:mm:ss'Z'", "MM/dd/yyyy" (all UTC), then strict ISO 8601 (a
// missing zone is UTC), then a decimal number of seconds since 1970.
QDateTime dateFromString(QStringView text);

} // namespace ValueTransformer
