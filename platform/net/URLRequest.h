#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// One HTTP request as built by a client, before it is sent.
struct URLRequest {
    QString method = QStringLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    double timeoutInterval = 60.0; // seconds without progress before the transfer fails
    QVariantMap properties;        // for the loading code only; never sent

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
