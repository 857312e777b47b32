/*
 * Walks through the tabbed application against a demo service in the test's own process, from the
 * home screen to a series, an episode and the player, and from the live grid to a channel. The
 * fixture builds the window and its tabs, and PlayFlow handles login, alerts and the player. Waits
 * go through settle(), which moves the manual clock along with real time, so a step starts only
 * when the screen before it is complete. Screenshots are saved on the way.
 */
#include "app/QVRStoryboard.h"
#include "core/config/QVRSettingsManager.h"
#include "core/content/QVRContentManager.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "screens/details/QVRDetailsViewController.h"
#include "screens/home/QVRHomeViewController.h"
#include "screens/live/QVRLiveView.h"
#include "screens/live/QVRLiveViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"
#include "tools/demo-service/DemoService.h"

#include "tests/screens/PlayFlow.h"
#include "tests/support/DemoShellService.h"
#include "tests/support/PointerInput.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"

#include <QApplication>

namespace {

constexpr QSize kLandscape{1024, 768};
constexpr QSize kPortrait{768, 1024};

// The application's tabs over the demo service in this process, its catalogue, pictures and
// accounts; touched as a person would. The media players are test doubles.
class DemoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The service starts before the storyboard creates any screen, and the shared managers are
        // reset first too, so that no screen begins with the state of an earlier test.
        service = startDemoShellService();
        ASSERT_NE(service, nullptr);
        QVRSettingsManager::resetForTesting();
        QVRContentManager::resetForTesting();

        window.resize(kLandscape);
        window.setRootViewController(storyboard.instantiateInitialViewController());
        tabs = qobject_cast<TabBarController*>(window.rootViewController());
        ASSERT_NE(tabs, nullptr);
        window.show();
        QApplication::setActiveWindow(&window);
        // This constructor gives PlayFlow no fixture server, so begin() and expectOutcome() can't
        // be used here: begin() asserts a server, and checks() stays at 0. The tests use the login
        // form, waitForOutcome() and finish() instead.
        flow = std::make_unique<PlayFlow>(window, clock);
    }

    void TearDown() override {
        // PlayFlow goes first because its destructor dismisses alerts, resets the player and
        // clears the alerts' host window, all while the window and its screens still exist.
        flow.reset();
        window.setRootViewController(nullptr);
        // Deletions asked for with deleteLater() wait for the event loop. They are carried out
        // now, so that those objects are gone before the shared managers are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // User defaults are shared between tests, so an acceptance of the terms left here would
        // change what the next test sees at its start.
        UserDefaults::standardUserDefaults().removeObjectForKey(
            QVRTermsConditionsViewController::acceptedTermsKey);
        QVRContentManager::resetForTesting();
        QVRSettingsManager::resetForTesting();
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    ViewController* topOfTab(int index) const {
        auto* navigation = qobject_cast<NavigationController*>(tabs->viewControllers().at(index));
        return navigation ? navigation->topViewController() : nullptr;
    }

    // Until the condition holds and every picture on screen has arrived.
    bool settle(const std::function<bool()>& ready, int timeoutMs = 20000) {
        return waitFor(
            [&] {
                // Transitions run on the manual clock, so without this step on each poll they
                // would never end and the wait would time out.
                clock.followRealTime();
                if (!ready())
                    return false;
                // The pictures are looked up afresh on each poll, since a screen may add views
                // while it loads. Hidden ones are passed over, as they may still be loading
                // without showing in a screenshot.
                for (const ImageView* view : window.findChildren<ImageView*>()) {
                    if (view->isVisible() && view->isLoading())
                        return false;
                }
                return true;
            },
            timeoutMs);
    }

    // The window in both orientations, each once the screen has its pictures for it.
    void shoot(const QString& name, const std::function<bool()>& ready) {
        // The name and orientation make up the file name: "home" gives
        // "demo-screens/home-landscape" and "demo-screens/home-portrait".
        for (QSize size : {kLandscape, kPortrait}) {
            window.resize(size);
            EXPECT_TRUE(settle(ready)) << name.toStdString();
            const QString orientation = size == kLandscape ? "landscape" : "portrait";
            EXPECT_FALSE(
                Screenshot::save(window, "demo-screens/" + name + '-' + orientation).isEmpty());
        }
        // Back to landscape and settled, so that the caller's next tap meets the layout it had
        // before.
        window.resize(kLandscape);
        EXPECT_TRUE(settle(ready));
    }

    static void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        PointerInput::tap(widget, widget->rect().center());
    }

    // The details screen on top of the home tab once it has loaded, else null.
    QVRDetailsViewController* loadedDetails(const QVRDetailsViewController* other) const {
        // The parameter names a details screen that doesn't count. After a tap on an episode the
        // series is still on top for a while, and without it the series would be taken for the
        // episode. A screen still sliding in, without its episodes or with something presented
        // over it, counts as not loaded.
        auto* details = qobject_cast<QVRDetailsViewController*>(topOfTab(0));
        if (!details || details == other || !details->isOnScreen() || !details->episodes() ||
            details->presentedViewController())
            return nullptr;
        return details;
    }

    // A tap on play through the login form with a demo account, up to the check's outcome.
    void playAs(ViewController* screen, QWidget* playButton, const char* user, const char* password,
                Check outcome) {
        // The user must be logged out at this point, since the tap has to bring up the login form.
        // For a passing check the wait ends when the player is presented, for a refused one when
        // an alert is up and the form is gone.
        tap(playButton);
        ASSERT_TRUE(settle([&] { return screen->presentedViewController() != nullptr; }));
        flow->logInThroughForm(screen, QString::fromLatin1(user), QString::fromLatin1(password));
        ASSERT_TRUE(flow->waitForOutcome(screen, outcome)) << user;
    }

    ManualTimeSource clock;
    std::unique_ptr<DemoService> service;
    QVRStoryboard storyboard;
    Window window;
    TabBarController* tabs = nullptr;
    std::unique_ptr<PlayFlow> flow;
};

} // namespace

TEST_F(DemoScreens, HomeASeriesWithItsSeasonsAndAnEpisodeThatPlays) {
    auto* home = qobject_cast<QVRHomeViewController*>(topOfTab(0));
    ASSERT_NE(home, nullptr);
    // Captured by reference and polled again after each resize. An empty episode list also meets
    // has_value(); only the carousel must have items.
    auto homeReady = [&] {
        return !home->presentedViewController() && home->counter() == 0 &&
               home->carousel()->numberOfItems() > 0 && home->episodesArray().has_value();
    };
    ASSERT_TRUE(settle(homeReady, 30000)) << "the splash hands over to a filled home screen";
    shoot(QStringLiteral("home"), homeReady);
    for (QSize size : {kLandscape, kPortrait}) {
        window.resize(size);
        ASSERT_TRUE(settle(homeReady));
        EXPECT_LE(home->contentSlider()->geometry().bottom(), home->view()->rect().bottom())
            << "the slider's cells end above the tab bar at " << size.width();
    }
    window.resize(kLandscape);

    // The current carousel item opens its series.
    tap(home->carousel()->currentItemView());
    QVRDetailsViewController* series = nullptr;
    // The lambda stores the screen it finds, so the pointer is set once the wait succeeds. With
    // null no details screen is left out, as this is the first one opened.
    ASSERT_TRUE(settle([&] { return (series = loadedDetails(nullptr)) != nullptr; }));
    ASSERT_NE(std::dynamic_pointer_cast<QVRSeries>(series->data()), nullptr);
    ASSERT_FALSE(series->seasons().isEmpty());
    auto seriesReady = [&] { return loadedDetails(nullptr) == series; };
    shoot(QStringLiteral("details-series"), seriesReady);

    // The season button shows the chooser over the slider.
    QWidget* seasonButton = series->seasonButton()->customView();
    ASSERT_NE(seasonButton, nullptr);
    EXPECT_EQ(seasonButton->window(), &window) << "in the bar";
    tap(seasonButton);
    ASSERT_TRUE(series->isSeasonChooserShown());
    // The chooser has to stay open through both resizes, or these waits fail.
    auto chooserReady = [&] { return series->isSeasonChooserShown(); };
    Screenshot::save(window, QStringLiteral("demo-screens/details-seasons-landscape"));
    window.resize(kPortrait);
    ASSERT_TRUE(settle(chooserReady));
    Screenshot::save(window, QStringLiteral("demo-screens/details-seasons-portrait"));
    window.resize(kLandscape);
    ASSERT_TRUE(settle(chooserReady));

    // A slider cell opens its episode.
    QWidget* cell = series->contentSlider()->cellForItemAtIndexPath({0, 0});
    // The chooser lies over the slider, so it is closed before the tap to let the tap reach the
    // cell.
    series->showSeasonChooser(false);
    tap(cell);
    QVRDetailsViewController* episode = nullptr;
    ASSERT_TRUE(settle([&] { return (episode = loadedDetails(series)) != nullptr; }))
        << topOfTab(0)->metaObject()->className() << " "
        << (topOfTab(0)->presentedViewController()
                ? topOfTab(0)->presentedViewController()->metaObject()->className()
                : "-");
    ASSERT_NE(std::dynamic_pointer_cast<QVREpisode>(episode->data()), nullptr);
    auto episodeReady = [&] { return loadedDetails(series) == episode; };
    shoot(QStringLiteral("details-episode"), episodeReady);

    // An account without a subscription is told so; one with a subscription gets the player.
    playAs(episode, episode->playButton(), "dan.nosubscription@example.com", "demo-none-4",
           Check::Refused);
    EXPECT_EQ(Alerts::message(), LocalizedString(QStringLiteral("no_valid_subscription")));
    Screenshot::save(window, QStringLiteral("demo-screens/details-no-subscription"));
    Alerts::dismissAll();
    // The login is dropped together with its cookies, so that the second tap on play asks for the
    // login form again, as playAs() needs.
    QVRLoginManager::resetForTesting();
    HTTPCookieStorage::sharedStorage().deleteAllCookies();
    playAs(episode, episode->playButton(), "anna.monthly@example.com", "demo-monthly-1",
           Check::Passes);
    EXPECT_TRUE(QVRPlayerManager::sharedManager()->resourceURL().startsWith(service->baseURL()))
        << "the demo episode's own stream";
    flow->finish(episode);
}

TEST_F(DemoScreens, TheLiveGridShowsWhatRunsNowAndPlaysAChannel) {
    auto* home = qobject_cast<QVRHomeViewController*>(topOfTab(0));
    // The home screen has to be free of anything presented over it before the tab changes. The
    // null test is part of the condition, so a wrong screen type ends in a failed wait and not a
    // crash.
    ASSERT_TRUE(settle([&] { return home && !home->presentedViewController(); }, 30000));
    tabs->setSelectedIndex(2);
    auto* live = qobject_cast<QVRLiveViewController*>(topOfTab(2));
    ASSERT_NE(live, nullptr);
    auto liveReady = [&] {
        return live->isUpdating() && live->counter() == 0 && !live->presentedViewController();
    };
    ASSERT_TRUE(settle(liveReady));
    EXPECT_EQ(live->channels().size(), 6);
    shoot(QStringLiteral("live"), liveReady);

    // Item 2 of section 0 is the third channel, which is why the player's resource is compared
    // with channels().at(2) below.
    auto* cell = qobject_cast<QVRLiveView*>(live->collectionView()->cellForItemAtIndexPath({0, 2}));
    ASSERT_NE(cell, nullptr);
    playAs(live, cell->liveButton(), "anna.monthly@example.com", "demo-monthly-1", Check::Passes);
    EXPECT_EQ(QVRPlayerManager::sharedManager()->resource(), live->channels().at(2));
    flow->finish(live);
}
