#pragma once

#include "platform/net/HTTPClient.h"

#include <QVariant>

// An HTTP client whose every request carries the catalogue client token as "auth_token".
class QVRHTTPClient : public HTTPClient {
public:
    using JSONSuccess = std::function<void(const QVariant& json)>;

    using HTTPClient::HTTPClient;

    URLRequest requestWithMethod(const QString& method, const QString& path,
                                 const QVariantMap& parameters) const override;

    // One request on a new client; the body decoded as JSON (an object or an array).
    static void getURL(const QString& baseURL, const QString& path, const QVariantMap& parameters,
                       JSONSuccess success, Failure failure);
    static void postWithURL(const QString& baseURL, const QString& path,
                            const QVariantMap& parameters, JSONSuccess success, Failure failure);

    static QByteArray clientToken();

private:
    static void sendJSON(const QString& method, const QString& baseURL, const QString& path,
                         const QVariantMap& parameters, JSONSuccess success, Failure failure);
};
