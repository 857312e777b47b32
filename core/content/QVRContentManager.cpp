#include "core/content/QVRContentManager.h"

#include "core/config/QVRSettingsManager.h"

namespace {

std::unique_ptr<QVRContentManager>& instance() {
    static std::unique_ptr<QVRContentManager> manager;
    return manager;
}

} // namespace

QVRContentManager::QVRContentManager() {
    makeClients();
}

QVRContentManager* QVRContentManager::sharedInstance() {
    if (!QVRSettingsManager::sharedInstance()->isConfigLoaded())
        return nullptr;
    std::unique_ptr<QVRContentManager>& manager = instance();
    if (!manager) {
        manager.reset(new QVRContentManager);
        manager->setup();
    }
    return manager.get();
}

void QVRContentManager::resetForTesting() {
    instance().reset();
}

void QVRContentManager::makeClients() {
    const QVRSettingsManager* settings = QVRSettingsManager::sharedInstance();
    m_cmsDataManager = QVRObjectManager::managerWithBaseURL(QUrl(settings->serviceURL()));
    m_epgDataManager = QVRObjectManager::managerWithBaseURL(QUrl(settings->serviceEPGURL()));
}

void QVRContentManager::resetBaseURLs() {
    makeClients();
    setup();
}

void QVRContentManager::setup() {}
