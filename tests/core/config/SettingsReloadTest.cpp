/*
 * Checks how a settings load and the content manager depend on each other. A repeated load must
 * have moved an existing manager's clients to the new addresses by the time its success block
 * runs, while a first load must leave the manager to be created on first use.
 */
#include "core/config/QVRSettingsManager.h"

#include "core/content/QVRContentManager.h"
#include "tests/core/CatalogueFixture.h"

class SettingsReload : public CatalogueFixture {};

TEST_F(SettingsReload, SecondLoadRebuildsTheContentClientsFirst) {
    loadConfiguration();
    QVRContentManager* manager = QVRContentManager::sharedInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->cmsDataManager()->baseURL().toString(), server.baseURL() + "/cms/");

    // Nothing has to listen on these ports, since only the addresses are compared.
    serveConfiguration("http://127.0.0.1:1", {{"serviceEPGURL", "http://127.0.0.1:2/guide/"}});
    QString cmsSeen;
    QString epgSeen;
    int descriptorsSeen = 0;
    bool done = false;
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(
        [&] {
            // Read inside the block and not after the wait, because the order is the point:
            // callers must already find the new clients here.
            QVRContentManager* current = QVRContentManager::sharedInstance();
            cmsSeen = current->cmsDataManager()->baseURL().toString();
            epgSeen = current->epgDataManager()->baseURL().toString();
            descriptorsSeen = int(current->cmsDataManager()->responseDescriptors().size());
            done = true;
        },
        [&](const Error&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(cmsSeen, "http://127.0.0.1:1/cms/");
    EXPECT_EQ(epgSeen, "http://127.0.0.1:2/guide/");
    // The same manager, with its descriptors registered once on the new clients.
    EXPECT_EQ(QVRContentManager::sharedInstance(), manager);
    EXPECT_EQ(descriptorsSeen, 7);
}

TEST_F(SettingsReload, FirstLoadCreatesNoContentManager) {
    // Looked at without sharedInstance(), which answers nil before the load whether or not one
    // was made.
    bool madeByTheLoad = true;
    bool sawManager = false;
    bool done = false;
    QVRSettingsManager::validateSettingsWithSuccessBlock(
        [&] {
            done = true;
            // Has to come before the sharedInstance() call below, which creates the manager now
            // that the settings are loaded.
            madeByTheLoad = QVRContentManager::hasInstance();
            sawManager = QVRContentManager::sharedInstance() != nullptr;
        },
        [&](const Error&) { done = true; });
    EXPECT_FALSE(QVRContentManager::hasInstance());
    EXPECT_EQ(QVRContentManager::sharedInstance(), nullptr);
    EXPECT_FALSE(QVRContentManager::hasInstance());
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(madeByTheLoad);
    // Made on first use after the load, from the addresses just loaded.
    EXPECT_TRUE(sawManager);
    EXPECT_EQ(QVRContentManager::sharedInstance()->cmsDataManager()->baseURL().toString(),
              server.baseURL() + "/cms/");
}
