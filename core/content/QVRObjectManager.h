#pragma once

#include "platform/net/ObjectManager.h"

// An object manager whose every request carries the catalogue client token as "auth_token".
class QVRObjectManager : public ObjectManager {
public:
    using ObjectManager::ObjectManager;

    static std::shared_ptr<QVRObjectManager> managerWithBaseURL(const QUrl& baseURL);

    URLRequest requestWithMethod(const QString& method, const QString& path,
                                 const QVariantMap& parameters) const override;
};
