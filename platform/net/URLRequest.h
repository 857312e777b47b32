#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// One HTTP request as built by a client, before it is sent.
struct URLRequest {
    // What a JSON document may weigh; other answers set their own bound.
    static constexpr qint64 kDocumentLengthLimit = 32 * 1024 * 1024;

    // Asked for each redirect before it is followed; an error refuses it, and the request fails
    // with that error.
    using RedirectCheck = std::function<Error(const QUrl& target)>;

    QString method = QStringLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Seconds without progress before the transfer fails; the whole transfer gets five times as
    // long, however steadily the bytes come.
    double timeoutInterval = 60.0;
    // Bytes of the answer's body; a longer one fails the request unread.
    qint64 maximumResponseLength = kDocumentLengthLimit;
    // Without one, redirects are followed unless they go from https to plain http.
    RedirectCheck redirectCheck;
    QVariantMap properties; // for the loading code only; never sent

    void setValue(const QByteArray& header, const QByteArray& value);
    QByteArray value(const QByteArray& header) const;
    bool hasHeader(const QByteArray& header) const;
};

// What came back, for success and for the error's user info.
struct HTTPResponse {
    int statusCode = 0;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray value(const QByteArray& header) const;
};
