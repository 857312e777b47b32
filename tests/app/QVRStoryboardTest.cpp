/*
 * Checks how the storyboard puts the shell together: its four tabs, its segues, its turn between
 * landscape and portrait, and the sheets and splash shown over it. A fixture server hands out the
 * configuration and counts the requests for it, while the demo service named in that configuration
 * supplies the catalogue. SetUp returns once the splash has gone, so a case begins on a loaded
 * home screen. Transitions run on a manual clock, which a case must advance before it looks at the
 * screen they lead to.
 */
#include "app/QVRStoryboard.h"
#include "app/QVRPlaceholderViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"

#include "screens/login/QVRLoginView.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tests/support/DemoShellService.h"
#include "tests/support/FakeMediaPlayerFactory.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"
#include "tools/demo-service/ConfigRoutes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class Shell : public ::testing::Test {
protected:
    // Both servers and the stored acceptance must be ready before start(), because the shell asks
    // for its configuration as soon as it runs. The waits then go in the order of events: first
    // the configuration, then the end of the splash.
    void SetUp() override {
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
        // The catalogue comes from the demo service, so the screens show what a person sees;
        // the configuration that points at it comes from the fixture, which counts its fetches.
        demo = startDemoShellService();
        ASSERT_NE(demo, nullptr);
        // The build settings name the fixture as the host, not the demo service; the demo service
        // is reached through the addresses inside the configuration.
        TestSettings::useServiceHost(service.baseURL());
        service.on("/urls.json", FixtureServer::Response::json(configuration()));
        // Starts after the first: the terms were accepted then.
        UserDefaults::standardUserDefaults().setObject(
            true, QVRTermsConditionsViewController::acceptedTermsKey);
        start();
        // The splash covers the shell at start, until it has handed over.
        ASSERT_TRUE(
            waitFor([&] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
        // Then until the home screen's first batch has ended and the splash has faded.
        ASSERT_TRUE(waitFor([&] {
            clock.followRealTime(); // the demo service answers in real time
            return tabRoot(0)->presentedViewController() == nullptr;
        }));
    }

    // Can be called again within a case: it replaces the window's root and renews tabs, so
    // pointers into the earlier shell should not be used afterwards.
    void start() {
        window.setRootViewController(storyboard.instantiateInitialViewController());
        tabs = qobject_cast<TabBarController*>(window.rootViewController());
        window.show();
    }

    // Screens waiting for deletion go first, before the managers they may use are reset. The build
    // settings come last, undoing the fixture host set in SetUp.
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRTermsConditionsViewController::acceptedTermsKey);
        QVRLoginManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    // The root screen of a tab (inside its navigation controller).
    ViewController* tabRoot(int index) const {
        // Takes the bottom of the stack, not the top, so the answer stays the same while another
        // screen is pushed. The settings tab is a split view and gives null, as does an empty
        // stack.
        auto* navigation = qobject_cast<NavigationController*>(tabs->viewControllers().at(index));
        return navigation ? navigation->viewControllers().value(0) : nullptr;
    }

    // The demo service's own document with its registration address replaced by a fixed one, so
    // the login form's sign-up text can be checked word for word.
    QByteArray configuration() const {
        QJsonObject document = ConfigRoutes::document(demo->baseURL());
        document.insert(QStringLiteral("registrationURL"),
                        QStringLiteral("http://signup.example/register"));
        return QJsonDocument(document).toJson(QJsonDocument::Compact);
    }

    void saveScreenshot(const QString& name) {
        EXPECT_FALSE(Screenshot::save(window, name).isEmpty());
    }

    // Destruction runs from the bottom up: the window and its screens go before the storyboard and
    // both servers, and the clock outlives them all.
    ManualTimeSource clock;
    std::unique_ptr<DemoService> demo;
    FixtureServer service;
    QVRStoryboard storyboard;
    Window window;
    TabBarController* tabs = nullptr;
};

} // namespace

TEST_F(Shell, RootIsATabBarOfTheFourTabsInOrder) {
    ASSERT_NE(tabs, nullptr);
    const QList<ViewController*> controllers = tabs->viewControllers();
    ASSERT_EQ(controllers.size(), 4);
    EXPECT_EQ(tabRoot(0)->objectName(), QStringLiteral("QVRHomeViewController"));
    EXPECT_EQ(tabRoot(1)->objectName(), QStringLiteral("QVRProgramListingViewController"));
    EXPECT_EQ(tabRoot(2)->objectName(), QStringLiteral("QVRLiveViewController"));

    // The fourth tab is checked by itself because it has no navigation controller at its root; the
    // one it has sits on the detail side.
    auto* split = qobject_cast<SplitViewController*>(controllers.at(3));
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->objectName(), QStringLiteral("QVRSettingsSplitViewController"));
    EXPECT_EQ(split->masterViewController()->objectName(),
              QStringLiteral("QVRSettingsMenuViewController"));
    auto* detail = qobject_cast<NavigationController*>(split->detailViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->topViewController()->objectName(),
              QStringLiteral("QVRSettingsViewController"));
    EXPECT_EQ(split->masterColumnWidth(), 200);

    // Localization keys in tab order; the loop compares each item's title with the translated text
    // of the key at the same index.
    const char* titles[] = {"home", "a_z", "live", "settings"};
    const QList<TabBarItem*> items = tabs->tabBar()->items();
    ASSERT_EQ(items.size(), 4);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(items.at(index)->title(), LocalizedString(QString::fromLatin1(titles[index])));

    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_TRUE(tabRoot(0)->isOnScreen());
    EXPECT_EQ(tabRoot(0)->storyboard(), &storyboard);
}

TEST_F(Shell, EveryTabOpensOnATap) {
    // The shell starts on tab 0, so beginning with 1 and ending with 0 makes each tap a real
    // change of tab.
    for (int index : {1, 2, 3, 0}) {
        QTest::mouseClick(tabs->tabBar()->buttonAt(index), Qt::LeftButton);
        EXPECT_EQ(tabs->selectedIndex(), index);
        EXPECT_TRUE(tabs->selectedViewController()->isOnScreen());
        // A tab that loads holds the input under its busy overlay until the load ends.
        if (index == 1 || index == 2)
            EXPECT_TRUE(waitFor([&] { return !tabRoot(index)->presentedViewController(); }));
    }
}

TEST_F(Shell, TheScreensSegues) {
    // The flag tells where to look for the destination and how to leave it: on the navigation
    // stack when pushed, otherwise as the screen presented by home.
    struct Case {
        const char* identifier;
        const char* destination;
        bool pushed;
    };
    const Case cases[] = {
        {"ShowSplash", "QVRSplashScreenViewController", false},
        {"ShowTermsConditions", "QVRTermsConditionsViewController", false},
        {"ShowDetails", "QVRDetailsViewController", true},
        {"ShowDetailsFromSeriesListing", "QVRDetailsViewController", true},
        {"VideoPlayer", "QVRPlayerViewController", false},
        {"Help", "QVRSettingsHelpTableViewController", true},
    };
    ViewController* home = tabRoot(0);
    // Fetched once before the loop, since each round returns to home on this same stack.
    auto* navigation = home->navigationController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        ASSERT_TRUE(storyboard.hasSegue(QString::fromLatin1(c.identifier)));
        home->performSegue(QString::fromLatin1(c.identifier), home);
        // Moves the clock a second on, so the transition is over before the new screen is expected
        // to be on view.
        clock.advance(1.0);
        ViewController* shown =
            c.pushed ? navigation->topViewController() : home->presentedViewController();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->objectName(), QString::fromLatin1(c.destination));
        EXPECT_TRUE(shown->isOnScreen());
        // Goes back without animation, so the clock need not advance again and the next segue
        // starts from home.
        if (c.pushed)
            navigation->popViewController(false);
        else
            home->dismissViewController(false);
        // Deletes the dismissed screen now, so it does not linger into the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Shell, ResizingTurnsTheShellAndScreenshotsShowBothOrientations) {
    EXPECT_TRUE(isLandscape(tabRoot(0)->interfaceOrientation()));
    saveScreenshot(QStringLiteral("shell-home-landscape"));
    tabs->setSelectedIndex(3);
    saveScreenshot(QStringLiteral("shell-settings-landscape"));

    // Taller than wide, which turns the shell to portrait; the tab view must then fill the
    // presentation area again.
    window.resize(768, 1024);
    EXPECT_TRUE(isPortrait(tabRoot(0)->interfaceOrientation()));
    EXPECT_EQ(tabs->view()->size(), window.presentationArea()->size());
    saveScreenshot(QStringLiteral("shell-settings-portrait"));
    tabs->setSelectedIndex(0);
    saveScreenshot(QStringLiteral("shell-home-portrait"));
    // The details screen is opened while the shell is already in portrait, so it is laid out for
    // that shape from the start.
    tabRoot(0)->performSegue(QStringLiteral("ShowDetails"), tabRoot(0));
    clock.advance(1.0);
    saveScreenshot(QStringLiteral("shell-details-portrait"));
}

// A form sheet leaves the presenting screen on view around it, unlike the splash, so home still
// counts as on screen. The sheet stays open during the turn and has to be centred anew.
TEST_F(Shell, AFormSheetOverTheShellInBothOrientations) {
    auto* sheet = new QVRPlaceholderViewController(QStringLiteral("Sheet"));
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    sheet->setPreferredContentSize(QSize(450, 332));
    tabRoot(0)->presentViewController(sheet, false);
    EXPECT_TRUE(tabRoot(0)->isOnScreen());
    saveScreenshot(QStringLiteral("shell-form-sheet-landscape"));
    window.resize(768, 1024);
    saveScreenshot(QStringLiteral("shell-form-sheet-portrait"));
    // The sheet's parent widget is the panel that gets placed. In an area 768 wide, a panel 450
    // wide at x 159 spans 159 to 608; its centre and the area's centre, (0 + 767) / 2, both round
    // down to 383.
    const QRect panel = sheet->view()->parentWidget()->geometry();
    EXPECT_EQ(panel.center().x(), window.presentationArea()->rect().center().x());
}

TEST_F(Shell, TheSplashCoversTheHomeScreenAtStartAndHandsOver) {
    // Start again, with an answer late enough to look at the splash.
    QVRSettingsManager::resetForTesting();
    // The login is reset with the configuration, so that the heartbeat timer checked below belongs
    // to the new start.
    QVRLoginManager::resetForTesting();
    FixtureServer::Response late = FixtureServer::Response::json(configuration());
    // Without the delay the configuration could arrive before the splash has been examined and
    // photographed.
    late.delayMs = 400;
    service.on("/urls.json", late);
    // Forgets the request made in SetUp, so the count at the end covers just the two starts in the
    // loop.
    service.clearRequests();
    for (const QSize size : {QSize(1024, 768), QSize(768, 1024)}) {
        const QString orientation =
            size.width() > size.height() ? QStringLiteral("landscape") : QStringLiteral("portrait");
        SCOPED_TRACE(orientation.toStdString());
        // The size is set before start(), because the splash picks its picture by orientation, as
        // in "Splash_7_portrait" for 768 by 1024.
        window.resize(size);
        start();
        auto* splash =
            qobject_cast<QVRSplashScreenViewController*>(tabRoot(0)->presentedViewController());
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->isOnScreen());
        EXPECT_FALSE(tabRoot(0)->isOnScreen()) << "covered";
        EXPECT_EQ(splash->backgroundImage()->imageName(),
                  QStringLiteral("Splash_7_") + orientation);
        saveScreenshot(QStringLiteral("shell-splash-") + orientation);

        ASSERT_TRUE(
            waitFor([&] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
        // The heartbeat has to be running by the time the configuration is loaded, even though the
        // splash may still be up.
        EXPECT_TRUE(QVRLoginManager::sharedInstance()->heartBeatTimer()->isValid());
        // It stays through the home screen's first batch, then fades out.
        EXPECT_TRUE(waitFor([&] {
            clock.followRealTime();
            return tabRoot(0)->presentedViewController() == nullptr;
        }));
        EXPECT_TRUE(tabRoot(0)->isOnScreen());
        saveScreenshot(QStringLiteral("shell-after-splash-") + orientation);
        // Makes the next round load the configuration again; the expected total of two requests
        // depends on it.
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
    }
    EXPECT_EQ(service.requestsTo("/urls.json").size(), 2) << "one fetch per start";
}

// Opens the form by mouse, turns the window with the form open and closes it by keyboard.
TEST_F(Shell, TheSettingsTabOpensTheLoginSheet) {
    tabs->setSelectedIndex(3);
    auto* split = qobject_cast<SplitViewController*>(tabs->selectedViewController());
    auto* detail = qobject_cast<NavigationController*>(split->detailViewController());
    ViewController* account = detail->topViewController();
    auto* logIn = account->view()->findChild<QAbstractButton*>(QStringLiteral("logInOutButton"));
    ASSERT_NE(logIn, nullptr);
    EXPECT_EQ(logIn->accessibleName(), LocalizedString(QStringLiteral("login_title")));
    saveScreenshot(QStringLiteral("shell-account-landscape"));
    QTest::mouseClick(logIn, Qt::LeftButton);
    auto* form = qobject_cast<QVRLoginView*>(account->presentedViewController());
    ASSERT_NE(form, nullptr);
    // The form shows the registration address from configuration() without its scheme.
    EXPECT_EQ(form->signUpLabel()->text(),
              formatString(LocalizedString(QStringLiteral("signup_message %@")),
                           {QStringLiteral("signup.example/register")}));
    saveScreenshot(QStringLiteral("shell-login-landscape"));
    window.resize(768, 1024);
    saveScreenshot(QStringLiteral("shell-login-portrait"));
    // Escape is sent to whatever has the focus in the form and must close it without a login.
    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(account->presentedViewController(), nullptr);
}
