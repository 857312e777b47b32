/*
 * Builds the settings tab for a test and clears the process-wide state around it. SetUp resets the
 * managers, cookies and stored name, points the settings at the fixture server and registers the
 * scenes; a test then calls showTab, which creates the controllers and puts them in the window.
 * Replies that differ from the default must be registered before showTab, because the tab starts
 * loading when it appears. Time moves only when a test advances the clock.
 */
#pragma once

// The settings tab as the storyboard makes it (the container, the menu and the account screen in
// its navigation controller, the "Help" segue to a stand-in screen) against a fixture server that
// is both the configuration host and the account service.

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/settings/QVRSettingsSplitViewController.h"
#include "screens/settings/QVRSettingsViewController.h"
#include "screens/views/QVRNoAnimationSegue.h"
#include "tests/support/BlockOutcome.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/TestSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

class SettingsTabFixture : public ::testing::Test {
protected:
    // The managers, cookies and user defaults outlive a test, so they are cleared before anything
    // reads them. The service host is set next, since the configuration is fetched from there.
    void SetUp() override {
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRLoginManager::userAccountNameKey);
        TestSettings::useServiceHost(server.baseURL());
        serveConfiguration(server.baseURL() + QStringLiteral("/"));

        storyboard.registerScene(QStringLiteral("QVRSettingsMenuViewController"),
                                 [](Storyboard&) { return new QVRSettingsMenuViewController; });
        storyboard.registerScene(QStringLiteral("QVRSettingsViewController"),
                                 [](Storyboard&) { return new QVRSettingsViewController; });
        storyboard.registerScene(QStringLiteral("QVRSettingsHelpTableViewController"),
                                 [](Storyboard&) { return new ViewController; });
        storyboard.registerSegue(QStringLiteral("Help"),
                                 QStringLiteral("QVRSettingsHelpTableViewController"),
                                 QVRNoAnimationSegue::factory());
        window.resize(1024, 768);
    }

    // Runs before the members are destroyed, so the managers are reset and pending deletions
    // carried out while the server, the window and the clock still exist.
    void TearDown() override {
        QVRLoginManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        HTTPCookieStorage::sharedStorage().deleteAllCookies();
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRLoginManager::userAccountNameKey);
        BuildSettings::setCurrent(TestSettings::defaults());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The configuration names this account service and a contacts address.
    void
    serveConfiguration(const QString& accountService,
                       const QString& contacts = QStringLiteral("https://example.com/contact")) {
        server.on(QStringLiteral("/urls.json"),
                  FixtureServer::Response::json(
                      QStringLiteral(R"({"authenticationURL":"%1","contactsURL":"%2"})")
                          .arg(accountService, contacts)
                          .toUtf8()));
    }

    // Waits until the load has ended and requires exactly one success. ASSERT_EQ leaves only this
    // function on failure, which is why it returns void.
    void loadConfiguration() {
        const BlockOutcome outcome = runWithBlocks([](auto success, auto failure) {
            QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess(success, failure);
        });
        ASSERT_EQ(outcome.successes, 1);
    }

    // The tab on screen.
    void showTab() {
        split = new QVRSettingsSplitViewController;
        detail = new NavigationController(
            storyboard.instantiateViewController(QStringLiteral("QVRSettingsViewController")));
        split->setViewControllers(
            {storyboard.instantiateViewController(QStringLiteral("QVRSettingsMenuViewController")),
             detail});
        window.setRootViewController(split);
        window.show();
        clock.advance(0.1);
    }

    // The tab goes out of sight and comes back, as when another tab was shown in between.
    void showTabAgain() {
        window.hide();
        window.show();
        clock.advance(0.1);
    }

    QVRSettingsMenuViewController* menu() const {
        return qobject_cast<QVRSettingsMenuViewController*>(split->masterViewController());
    }
    // Takes the bottom of the stack, so it finds the account screen even while help lies on top.
    // value(0) gives null for an empty stack instead of failing.
    QVRSettingsViewController* account() const {
        return qobject_cast<QVRSettingsViewController*>(detail->viewControllers().value(0));
    }

    // Members are destroyed in reverse order: the window goes first, then the storyboard and the
    // server, and the clock last.
    ManualTimeSource clock;
    FixtureServer server;
    Storyboard storyboard;
    Window window;
    QVRSettingsSplitViewController* split = nullptr;
    NavigationController* detail = nullptr;
};
