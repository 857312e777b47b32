#pragma once

#include "platform/net/MappingValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string_view>

// The scalars of JSON text read as QJsonDocument reads them, where it is more lenient than the
// standard: any byte after a backslash stands for itself (read as Latin-1), \u escapes may leave
// a surrogate alone, and "1." and ".5" are numbers. Whole numbers that fit in 64 bits stay exact;
// numbers beyond a double's range (also those too small to be told from 0) are refused. The text
// has passed simdjson's checks (UTF-8, strings closed, no raw control characters), so only what
// follows a backslash is checked again. Each function returns null when the text is good,
// otherwise why it is not.
namespace JSONScalar {

// A string (with its quotes), number, true, false or null as it stands in the text, maybe
// followed by white space, into a fresh value (only the fields of its kind are set); with value
// null the scalar is only checked.
const char* read(std::string_view token, MappingValue* value);

// The bytes between the quotes of a string token without escapes, which are its text as they
// stand; nullopt for any other token.
std::optional<std::string_view> plainString(std::string_view token);

// The bytes between a string's quotes; with text null they are only checked.
const char* readString(std::string_view content, QString* text);

// A key starting after its opening quote, in text that ends (at the latest) at end: *key gets its
// UTF-8, pointing into the text or, when it has escapes, into *storage.
const char* readKey(const char* afterQuote, const char* end, QByteArray* storage,
                    QByteArrayView* key);

} // namespace JSONScalar
