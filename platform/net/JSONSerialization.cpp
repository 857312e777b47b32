/*
 * Parses a complete JSON text with QJsonDocument and turns the outcome into the caller's terms: a
 * QVariant tree, or an Error that says why and where.
 */
#include "platform/net/JSONSerialization.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace JSONSerialization {

Error readError(const QString& reason, qsizetype offset) {
    // A negative offset leaves the place out. The reason "illegal value" with offset 5 gives
    // "illegal value around character 5."
    const QString debugDescription =
        offset < 0 ? QStringLiteral("%1.").arg(reason)
                   : QStringLiteral("%1 around character %2.").arg(reason).arg(offset);
    return Error(
        NSCocoaErrorDomain, NSPropertyListReadCorruptError,
        {{NSLocalizedDescriptionKey,
          QStringLiteral("The data couldn't be read because it isn't in the correct format.")},
         {QStringLiteral("NSDebugDescription"), debugDescription}});
}

QVariant JSONObjectWithData(const QByteArray& data, Error* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error == QJsonParseError::NoError && (document.isObject() || document.isArray()))
        return document.toVariant();
    if (error) {
        // Without a parse error the document was refused for its root, which errorString() knows
        // nothing about, so the reason is worded here.
        const QString reason = parseError.error == QJsonParseError::NoError
                                   ? QStringLiteral("JSON text did not start with array or object")
                                   : parseError.errorString();
        *error = readError(reason, parseError.offset);
    }
    return {};
}

} // namespace JSONSerialization
