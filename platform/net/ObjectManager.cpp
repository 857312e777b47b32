#include "platform/net/ObjectManager.h"

ObjectManager::ObjectManager(const QUrl& baseURL)
    : m_client(baseURL) {
    m_client.setDefaultHeader("Accept", QStringLiteral("application/json"));
}

ObjectManager::~ObjectManager() = default;

std::shared_ptr<ObjectManager> ObjectManager::managerWithBaseURL(const QUrl& baseURL) {
    return std::make_shared<ObjectManager>(baseURL);
}

URLRequest ObjectManager::requestWithMethod(const QString& method, const QString& path,
                                            const QVariantMap& parameters) const {
    return m_client.requestWithMethod(method, path, parameters);
}
