#include "platform/net/JSONSerialization.h"

#include <QJsonParseError>

namespace JSONSerialization {

QJsonDocument documentWithData(const QByteArray& data, Error* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error == QJsonParseError::NoError && (document.isObject() || document.isArray()))
        return document;
    if (error) {
        const QString reason = parseError.error == QJsonParseError::NoError
                                   ? QStringLiteral("JSON text did not start with array or object")
                                   : parseError.errorString();
        *error = Error(NSCocoaErrorDomain, NSPropertyListReadCorruptError,
                       {{NSLocalizedDescriptionKey,
                         QStringLiteral("The data couldn't be read because it isn't in the correct "
                                        "format.")},
                        {QStringLiteral("NSDebugDescription"),
                         QStringLiteral("%1 around character %2.").arg(reason).arg(parseError.offset)}});
    }
    return {};
}

QVariant JSONObjectWithData(const QByteArray& data, Error* error)
{
    const QJsonDocument document = documentWithData(data, error);
    if (document.isNull())
        return {};
    return document.toVariant();
}

} // namespace JSONSerialization
