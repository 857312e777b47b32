/*
 * Checks the splash screen, which loads the configuration when presented and then calls its block
 * once, whether the load succeeded or not. The fixture presents it on a plain root controller and
 * gives it a block that counts the calls and notes whether the heartbeat timer ran at that moment.
 * Tests first register the answer for the configuration, then present the screen and wait on the
 * counter. Delayed answers hold the load open while a test rotates or removes the screen.
 */
#include "screens/splash/QVRSplashScreenViewController.h"

#include "core/account/QVRLoginManager.h"
#include "core/config/QVRSettingsManager.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

#include "tests/support/FixtureServer.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using Response = FixtureServer::Response;

class Splash : public ::testing::Test {
protected:
    // Both managers are shared by the whole process, so a configuration or a running heartbeat
    // from an earlier test would falsify the checks. They are reset before the host is set and the
    // root is shown.
    void SetUp() override {
        QVRSettingsManager::resetForTesting();
        QVRLoginManager::resetForTesting();
        TestSettings::useServiceHost(server.baseURL());
        root = new ViewController;
        window.setRootViewController(root);
        window.show();
    }

    void TearDown() override {
        QVRLoginManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        BuildSettings::setCurrent(TestSettings::defaults());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The timer may be missing altogether or exist without being valid. Only a timer that exists
    // and is valid counts as armed.
    static bool heartbeatArmed() {
        const auto& timer = QVRLoginManager::sharedInstance()->heartBeatTimer();
        return timer && timer->isValid();
    }

    // Presented as the storyboard's segue does, with a block that notes each hand-over.
    QVRSplashScreenViewController* present() {
        auto* splash = new QVRSplashScreenViewController;
        // The heartbeat is read inside the block, because a look after the wait could not tell
        // whether it was armed before or after the hand-over. The count would reveal a second
        // call, which a plain flag would hide.
        splash->setLoadingFinishedBlock([this] {
            ++handOvers;
            armedAtHandOver = heartbeatArmed();
        });
        root->presentViewController(splash, false);
        return splash;
    }

    ManualTimeSource clock;
    FixtureServer server;
    Window window;
    ViewController* root = nullptr;
    int handOvers = 0;
    bool armedAtHandOver = false;
};

} // namespace

// The version is judged by its number and not as text: 10.0 gets the pictures of 7, although as
// text it would sort before 6. A third part, as in 6.1.3, changes nothing, and both upside-down
// portrait and either landscape side share one picture.
TEST(SplashPictures, ByVersionNumberAndOrientation) {
    const struct {
        const char* version;
        InterfaceOrientation orientation;
        const char* picture;
    } cases[] = {
        {"6.1", InterfaceOrientation::Portrait, "Splash_6_portrait"},
        {"6.1.3", InterfaceOrientation::LandscapeLeft, "Splash_6_landscape"},
        {"7.0", InterfaceOrientation::Portrait, "Splash_7_portrait"},
        {"7.0", InterfaceOrientation::PortraitUpsideDown, "Splash_7_portrait"},
        {"7.1", InterfaceOrientation::LandscapeRight, "Splash_7_landscape"},
        {"10.0", InterfaceOrientation::LandscapeLeft, "Splash_7_landscape"},
        {"10.0", InterfaceOrientation::Portrait, "Splash_7_portrait"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVRSplashScreenViewController::imageNameFor(QString::fromLatin1(c.version),
                                                              c.orientation),
                  QString::fromLatin1(c.picture))
            << c.version << " " << int(c.orientation);
    }
    // The tests below expect pictures named Splash_7, which holds only while the device reports
    // this version.
    EXPECT_EQ(Device::systemVersion(), QStringLiteral("7.0"));
}

TEST_F(Splash, HandsOverOnceAfterEachOutcomeAndArmsTheHeartbeatOnSuccessOnly) {
    const struct {
        const char* name;
        Response response;
        bool succeeds;
    } cases[] = {
        {"document", Response::json(R"({"authenticationURL":"http://127.0.0.1:9/"})"), true},
        {"server error", Response::text("busy", 503), false},
        {"not JSON", Response::text("<html>"), false},
        {"connection closed",
         [] {
             Response closed;
             closed.closeAtOnce = true;
             return closed;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful round leaves the heartbeat armed. Without the reset the failing rounds
        // after it would find it running.
        QVRLoginManager::resetForTesting();
        handOvers = 0;
        server.on("/urls.json", c.response);
        QPointer<QVRSplashScreenViewController> splash = present();
        ASSERT_TRUE(waitFor([&] { return handOvers > 0; }));
        // Goes on a little after the first hand-over, so that a second one arriving late would
        // still be counted.
        spinEventLoop(30);
        EXPECT_EQ(handOvers, 1);
        EXPECT_EQ(armedAtHandOver, c.succeeds) << "armed before the hand-over, on success only";
        EXPECT_EQ(heartbeatArmed(), c.succeeds);
        EXPECT_EQ(QVRSettingsManager::sharedInstance()->isConfigLoaded(), c.succeeds);
        EXPECT_EQ(root->presentedViewController(), splash) << "it never dismisses itself";
        // The root must be free before the next round presents a new screen, and the settings are
        // reset so that isConfigLoaded() reports only what that round achieved.
        root->dismissViewController(false);
        QVRSettingsManager::resetForTesting();
    }
}

TEST_F(Splash, FetchesAnewAlsoWhenAConfigurationIsLoaded) {
    server.on("/urls.json", Response::json("{}"));
    bool loaded = false;
    QVRSettingsManager::sharedInstance()->loadSettingsOnSuccess([&] { loaded = true; }, {});
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    // The request made by the test itself is the baseline. The count of 2 at the end shows that
    // the splash screen asked the server again and did not settle for what was loaded.
    ASSERT_EQ(server.requestsTo("/urls.json").size(), 1);

    present();
    ASSERT_TRUE(waitFor([&] { return handOvers == 1; }));
    EXPECT_EQ(server.requestsTo("/urls.json").size(), 2);
}

TEST_F(Splash, RotatingWhileTheFetchRunsSwitchesThePictureAndTheFetchGoesOn) {
    Response late = Response::json("{}");
    // The delay keeps the load running during both pictures and the resize, so the count of 0
    // further down is a real check and not a matter of luck.
    late.delayMs = 300;
    server.on("/urls.json", late);
    QVRSplashScreenViewController* splash = present();
    ASSERT_NE(splash->backgroundImage(), nullptr);
    EXPECT_EQ(splash->backgroundImage()->imageName(), QStringLiteral("Splash_7_landscape"));
    EXPECT_FALSE(splash->backgroundImage()->image().isNull());
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("splash/splash-landscape")).isEmpty());

    // The picture name is checked right after the resize, without turning the event loop in
    // between by hand.
    window.resize(768, 1024);
    EXPECT_EQ(splash->backgroundImage()->imageName(), QStringLiteral("Splash_7_portrait"));
    EXPECT_FALSE(Screenshot::save(window, QStringLiteral("splash/splash-portrait")).isEmpty());
    EXPECT_EQ(handOvers, 0);
    ASSERT_TRUE(waitFor([&] { return handOvers == 1; }));
    EXPECT_TRUE(armedAtHandOver);
}

TEST_F(Splash, AppearingInPortraitShowsThePortraitPicture) {
    // The window is turned before the screen exists, so the portrait picture has to be chosen when
    // the screen appears and not by a later rotation.
    window.resize(768, 1024);
    server.on("/urls.json", Response::json("{}"));
    QVRSplashScreenViewController* splash = present();
    EXPECT_EQ(splash->backgroundImage()->imageName(), QStringLiteral("Splash_7_portrait"));
    ASSERT_TRUE(waitFor([&] { return handOvers == 1; }));
}

TEST_F(Splash, AScreenGoneBeforeTheFetchEndsHandsNothingOver) {
    Response late = Response::json("{}");
    late.delayMs = 100;
    server.on("/urls.json", late);
    QPointer<QVRSplashScreenViewController> splash = present();
    root->dismissViewController(false);
    // The dismissed screen is removed by a deferred deletion. Running it here makes sure the
    // screen is destroyed before the answer comes, which the null QPointer confirms.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(splash);
    // The load belongs to the settings manager and ends successfully without the screen. Only
    // after that does a count of 0 prove that the block was dropped.
    ASSERT_TRUE(waitFor([&] { return QVRSettingsManager::sharedInstance()->isConfigLoaded(); }));
    spinEventLoop(30);
    EXPECT_EQ(handOvers, 0);
}
