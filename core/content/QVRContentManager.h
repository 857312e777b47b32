#pragma once

#include "core/content/QVRObjectManager.h"

#include <memory>

// The one client of the catalogue and programme-guide services. It exists only once the
// configuration is loaded, built on the configured service addresses.
class QVRContentManager {
public:
    static QVRContentManager* sharedInstance();
    static void resetForTesting();

    // Rebuilds both clients on the current configured addresses.
    void resetBaseURLs();
    void setup();

    QVRObjectManager* cmsDataManager() const { return m_cmsDataManager.get(); }
    QVRObjectManager* epgDataManager() const { return m_epgDataManager.get(); }

private:
    QVRContentManager();
    void makeClients();

    std::shared_ptr<QVRObjectManager> m_cmsDataManager;
    std::shared_ptr<QVRObjectManager> m_epgDataManager;
};
