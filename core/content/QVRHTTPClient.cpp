/*
 * Lets the base client build each request, adds the token, and offers GET and POST calls whose
 * answers arrive as decoded JSON. Both calls go through sendJSON, which makes a client for the
 * base address, queues its request and parses the body.
 */
#include "core/content/QVRHTTPClient.h"

#include "platform/foundation/BuildSettings.h"
#include "platform/net/JSONSerialization.h"

QByteArray QVRHTTPClient::clientToken() {
    return BuildSettings::current().catalogueClientToken.toUtf8();
}

URLRequest QVRHTTPClient::requestWithMethod(const QString& method, const QString& path,
                                            const QVariantMap& parameters) const {
    URLRequest request = HTTPClient::requestWithMethod(method, path, parameters);
    request.setValue("auth_token", clientToken());
    return request;
}

void QVRHTTPClient::getURL(const QString& baseURL, const QString& path,
                           const QVariantMap& parameters, JSONSuccess success, Failure failure) {
    sendJSON(QStringLiteral("GET"), baseURL, path, parameters, std::move(success),
             std::move(failure));
}

void QVRHTTPClient::postWithURL(const QString& baseURL, const QString& path,
                                const QVariantMap& parameters, JSONSuccess success,
                                Failure failure) {
    sendJSON(QStringLiteral("POST"), baseURL, path, parameters, std::move(success),
             std::move(failure));
}

void QVRHTTPClient::sendJSON(const QString& method, const QString& baseURL, const QString& path,
                             const QVariantMap& parameters, JSONSuccess success, Failure failure) {
    // The client serves only to build the request, token included. It is gone when this function
    // returns, so the handler below captures nothing of it.
    const QVRHTTPClient client{QUrl(baseURL)};
    enqueueRequest(
        client.requestWithMethod(method, path, parameters),
        [success = std::move(success), failure](const HTTPResponse&, const QByteArray& body) {
            // A body that does not parse ends in the same callback as a failed transfer. That
            // callback is copied into this handler, not moved, because enqueueRequest also takes
            // it as its last argument.
            Error error;
            const QVariant json = JSONSerialization::JSONObjectWithData(body, &error);
            if (error) {
                if (failure)
                    failure(error);
                return;
            }
            if (success)
                success(json);
        },
        failure);
}
