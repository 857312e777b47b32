/*
 * Lets the base object manager build each request and then sets the token that QVRHTTPClient
 * supplies, read anew for each request, so both kinds of client send the same one.
 */
#include "core/content/QVRObjectManager.h"

#include "core/content/QVRHTTPClient.h"

std::shared_ptr<QVRObjectManager> QVRObjectManager::managerWithBaseURL(const QUrl& baseURL) {
    return std::make_shared<QVRObjectManager>(baseURL);
}

URLRequest QVRObjectManager::requestWithMethod(const QString& method, const QString& path,
                                               const QVariantMap& parameters) const {
    URLRequest request = ObjectManager::requestWithMethod(method, path, parameters);
    request.setValue("auth_token", QVRHTTPClient::clientToken());
    return request;
}
