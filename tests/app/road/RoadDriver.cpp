/*
 * Plays one long session in the running application through pointer and keyboard input, checking
 * what appears and saving a screenshot at each stage. runApplication sets the driver up before
 * launch, drive starts from the event loop, and road runs the steps in a fixed order before the
 * window is closed. Later steps build on what earlier ones leave behind: the screens stacked on
 * the first tab, the player opened by the login step, the logged-in user, the selected settings
 * tab. Steps find screens through the lookups at the end, act through tap, press and type, and
 * poll with waitUntil, which gives up at once after a fatal failure.
 */
#include "tests/app/road/RoadDriver.h"

#include "tests/app/road/ScreenPicture.h"

#include "app/QVRLaunch.h"
#include "core/account/QVRLoginManager.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/media/MediaPlayerController.h"
#include "platform/media/StreamingMediaPlayerController.h"
#include "platform/media/VideoView.h"
#include "platform/net/HTTPCookieStorage.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CarouselView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SectionIndexView.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "playback/QVRPlayerLanguageList.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRPlayerViewController.h"
#include "screens/details/QVRDetailsViewController.h"
#include "screens/help/QVRHelpHeaderView.h"
#include "screens/help/QVRSettingsHelpTableViewController.h"
#include "screens/home/QVRHomeViewController.h"
#include "screens/listing/QVRProgramListingViewController.h"
#include "screens/live/QVRLiveView.h"
#include "screens/live/QVRLiveViewController.h"
#include "screens/login/QVRLoginView.h"
#include "screens/settings/QVRSettingsMenuCell.h"
#include "screens/settings/QVRSettingsMenuTableView.h"
#include "screens/settings/QVRSettingsMenuViewController.h"
#include "screens/settings/QVRSettingsViewController.h"
#include "screens/splash/QVRSplashScreenViewController.h"
#include "screens/terms/QVRTermsConditionsViewController.h"

#include "tests/support/PointerInput.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// The limits of the waits: loading over loopback takes well under a second, a stream's start a
// few seconds; an ad break starts 30 s after the signal it follows and lasts 10 s.
constexpr int kScreenMs = 20000;
constexpr int kPlaybackMs = 30000;
constexpr int kAdStartMs = 80000;
constexpr int kAdEndMs = 40000;

// qAddPreRoutine takes a plain function with no argument, so the driver is reached through this
// pointer. It is set only while runApplication runs.
RoadDriver* g_driver = nullptr;

// Runs as the application object is made: the road starts from its event loop.
void startRoadFromEventLoop() {
    // A pre-routine runs while the application object is being constructed, before there is a
    // window to drive. The zero timer puts the call off until events are processed, and the
    // pointer is tested again at that moment.
    QTimer::singleShot(0, [] {
        if (g_driver)
            g_driver->drive();
    });
}

// A load that ended without an image counts as not loaded, so a missing picture makes the caller's
// wait run out instead of passing.
bool pictureLoaded(const ImageView* view) {
    return !view->isLoading() && !view->image().isNull();
}

// Every picture the visible part of a screen loads from the service has arrived (and there are
// at least so many).
bool picturesLoaded(const QWidget* screen, int atLeast = 1) {
    // One visible picture still loading fails the whole check, whatever the count. With two
    // pictures loaded and none pending, atLeast 1 passes; with no picture at all, atLeast 1 fails
    // and atLeast 0 passes.
    int loaded = 0;
    for (const ImageView* view : screen->findChildren<ImageView*>()) {
        // Pictures on hidden pages, and those with no URL, load nothing a person would wait for
        // here, so they neither block nor count.
        if (!view->isVisible() || view->imageURL().isEmpty())
            continue;
        if (!pictureLoaded(view))
            return false;
        ++loaded;
    }
    return loaded >= atLeast;
}

// A screen's busy overlay (a sheet with a spinner over the whole window) is up.
bool overlayShown(const QWidget* window) {
    // The overlay is found by its object name anywhere below the window. A hidden one may stay in
    // the tree, so existence alone proves nothing.
    for (const QWidget* view :
         window->findChildren<QWidget*>(QStringLiteral("QVRRefreshOverlayView"))) {
        if (view->isVisible())
            return true;
    }
    return false;
}

// True once a decoded frame is really on show. The player may not exist yet, and its view may be
// of another type; both give false.
bool showsPicture(const QVRPlayerViewController* player) {
    auto* video = player->player() ? qobject_cast<VideoView*>(player->player()->view()) : nullptr;
    return video && video->isVisible() && video->hasFrame();
}

// The load state is a set of flags, hence the mask. The spinner is tested too, so a stream that
// reports playing while the screen still shows it as waiting does not pass.
bool playing(const QVRPlayerViewController* player) {
    return player->player() && (player->player()->loadState() & MPMovieLoadStatePlayable) &&
           player->player()->playbackState() == MPMoviePlaybackStatePlaying &&
           player->spinner()->isHidden();
}

// Without a player the time is -1, below any real position, so a check such as "later than 12.5 +
// 2" stays false if the player goes away.
double playbackTime(const QVRPlayerViewController* player) {
    return player->player() ? player->player()->currentPlaybackTime() : -1;
}

} // namespace

RoadDriver::RoadDriver(QString serviceURL, Account account)
    : m_serviceURL(std::move(serviceURL))
    , m_account(std::move(account)) {}

// Blocks until the application has ended. The driver must outlive the call, since the event loop
// calls back into it; clearing the pointer afterwards turns any later start into a no-op.
int RoadDriver::runApplication(int argc, char* argv[]) {
    g_driver = this;
    qAddPreRoutine(startRoadFromEventLoop);
    const int status = QVRLaunch::run(argc, argv);
    g_driver = nullptr;
    return status;
}

// The whole session runs inside this one timer callback, and the waits process events from within
// it. A fatal failure in road returns only from road, so the cookie is still noted and the window
// still closed afterwards.
void RoadDriver::drive() {
    const Application* application = Application::sharedApplication();
    m_window = application ? application->window() : nullptr;
    if (!m_window) {
        ADD_FAILURE() << "the application made no window";
        // With no window there is none whose closing could end the application, so the loop is
        // told to exit here.
        QCoreApplication::exit(3);
        return;
    }
    road();
    // Noted a second time, after the login step's call, to catch a session cookie that changed
    // later in the session.
    noteSessionCookie();
    // Closed as a person closes it: the application ends with its last window.
    if (m_window)
        m_window->close();
    // A watchdog: if the event loop ends within ten seconds of the close, the timer never fires.
    // The lambda captures nothing, so it does not depend on the driver.
    QTimer::singleShot(10000, [] {
        ADD_FAILURE() << "the application did not end when its window closed";
        QCoreApplication::exit(4);
    });
}

void RoadDriver::road() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window->windowHandle(), kScreenMs))
        << "the window never showed on the X server";
    // No window manager runs here to give the focus to a new window; a person's first click would.
    if (!m_window->isActiveWindow())
        m_window->windowHandle()->requestActivate();
    // Qt has no focus widget while the window is inactive, so without this the key presses and
    // focus checks of the steps would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window->windowHandle(), kScreenMs));

    // The order is part of the test. For example, live expects the user logged in by
    // episodeLogInAndPlay, and logOut expects the settings tab that settingsAndHelp opened.
    for (void (RoadDriver::*step)() :
         {&RoadDriver::firstStart, &RoadDriver::home, &RoadDriver::seriesAndSeasons,
          &RoadDriver::episodeLogInAndPlay, &RoadDriver::player, &RoadDriver::live,
          &RoadDriver::listing, &RoadDriver::settingsAndHelp, &RoadDriver::logOut}) {
        (this->*step)();
        // ASSERT macros leave only the function they stand in, so a failed step returns here
        // normally. Without this check the next step would run from a state it does not expect.
        if (::testing::Test::HasFatalFailure() || !m_window)
            return;
    }
}

// --- The steps

void RoadDriver::firstStart() {
    // The terms are presented over the home screen, not pushed on its stack, so they are looked
    // for through the first tab's presented controller.
    auto* terms = screenWhen<QVRTermsConditionsViewController>(
        [&] { return presentedOverHome(); },
        [](QVRTermsConditionsViewController& shown) { return shown.acceptButton()->isVisible(); });
    ASSERT_NE(terms, nullptr)
        << "a first start shows the terms, with their Accept once the page has loaded";
    EXPECT_TRUE(terms->webView()->isVisible());
    shoot(QStringLiteral("terms"));

    // Accepted by the keyboard: Tab comes to the button, Return presses it.
    ASSERT_TRUE(tabTo(terms->acceptButton())) << "Tab never reaches Accept on the terms screen";
    press(Qt::Key_Return);

    auto* splash = screenWhen<QVRSplashScreenViewController>(
        [&] { return presentedOverHome(); },
        [](QVRSplashScreenViewController& shown) {
            // The image view may not be there yet when the splash is first found, so the pointer
            // is tested before its visibility.
            return shown.backgroundImage() && shown.backgroundImage()->isVisible();
        });
    ASSERT_NE(splash, nullptr) << "the splash follows the terms";
    // Taken without settling: the splash goes away by itself once home has loaded, and a pause
    // could miss it.
    shoot(QStringLiteral("splash"));
}

void RoadDriver::home() {
    // The home screen is already the top of the first tab while the splash covers it, so finding
    // it does not mean it can be used; the wait below is for the splash to be gone.
    auto* screen = qobject_cast<QVRHomeViewController*>(topOfTab(0));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !screen->presentedViewController(); }, kScreenMs))
        << "the splash fades out once the home screen has loaded";
    ASSERT_TRUE(waitUntil(
        [&] {
            // The counts are needed besides the pictures: picturesLoaded is content with a single
            // picture, which could come from the carousel while the slider is still empty.
            return screen->carousel()->numberOfItems() > 0 &&
                   screen->contentSlider()->numberOfItemsInSection(0) > 0 &&
                   picturesLoaded(screen->view()) && !overlayShown(m_window);
        },
        kScreenMs))
        << "the home screen fills with series, episodes and their pictures";
    settle();
    shoot(QStringLiteral("home"));
}

void RoadDriver::seriesAndSeasons() {
    auto* homeScreen = qobject_cast<QVRHomeViewController*>(topOfTab(0));
    ASSERT_NE(homeScreen, nullptr);
    // The carousel's current item is the one tapped, since others may lie partly outside the view
    // where a tap would not reach them.
    QWidget* current = homeScreen->carousel()->currentItemView();
    ASSERT_NE(current, nullptr);
    tap(current);
    auto* details = screenWhen<QVRDetailsViewController>(
        [&] { return topOfTab(0); },
        [&](QVRDetailsViewController& shown) {
            // One controller class shows both series and episodes; the name of the child view
            // tells which form this is. The episodes pointer is tested before it is followed, as
            // it can be null while loading.
            return shown.view()->findChild<QWidget*>(QStringLiteral("seriesDetails")) &&
                   !shown.seasons().isEmpty() && shown.episodes() && !shown.episodes()->isEmpty() &&
                   loaded(shown);
        });
    ASSERT_NE(details, nullptr)
        << "the carousel's series opens with its seasons, episodes and pictures";
    // The step goes on to tap the second season, so a series with one season cannot serve here.
    ASSERT_GE(details->seasons().size(), 2) << "the road wants a series with a season to switch to";
    settle();
    shoot(QStringLiteral("series"));

    // The season button is a view of its own in the bar.
    auto* seasonButton = qobject_cast<QAbstractButton*>(details->seasonButton()->customView());
    ASSERT_NE(seasonButton, nullptr);
    // Kept before the switch, to show later that the button's title followed the chosen season.
    const QString firstSeason = details->seasonButton()->title();
    tap(seasonButton);
    ASSERT_TRUE(waitUntil([&] { return details->seasonChooser()->isVisible(); }, kScreenMs));
    settle();
    shoot(QStringLiteral("season-chooser"));

    // A copy, not a reference: the controller changes its episodes on the switch, and the wait
    // below compares the new ones with these.
    const auto before = *details->episodes();
    // Rows count from zero, so row 1 is the second season.
    CollectionViewCell* otherSeason =
        details->seasonChooser()->cellForItemAtIndexPath(IndexPath::indexPathForRow(1, 0));
    ASSERT_NE(otherSeason, nullptr);
    tap(otherSeason);
    ASSERT_TRUE(waitUntil(
        [&] {
            // An emptied list also differs from the old one, so the list must be both filled and
            // different before the switch counts as done.
            return !details->seasonChooser()->isVisible() && details->episodes() &&
                   !details->episodes()->isEmpty() && *details->episodes() != before &&
                   picturesLoaded(details->view());
        },
        kScreenMs))
        << "the second season's episodes replace the first's";
    EXPECT_NE(details->seasonButton()->title(), firstSeason);
    settle();
    shoot(QStringLiteral("season-switched"));
}

void RoadDriver::episodeLogInAndPlay() {
    // The series screen is still on top of the first tab, left there by seriesAndSeasons.
    auto* series = qobject_cast<QVRDetailsViewController*>(topOfTab(0));
    ASSERT_NE(series, nullptr);
    CollectionViewCell* first =
        series->contentSlider()->cellForItemAtIndexPath(IndexPath::indexPathForRow(0, 0));
    ASSERT_NE(first, nullptr);
    tap(first);
    auto* episode = screenWhen<QVRDetailsViewController>(
        [&] { return topOfTab(0); },
        [&](QVRDetailsViewController& shown) {
            // Until the new screen is pushed, the series screen is on top and has the same class,
            // so the cast succeeds on it. Comparing addresses keeps it from being taken for the
            // episode.
            return &shown != series &&
                   shown.view()->findChild<QWidget*>(QStringLiteral("episodeDetails")) &&
                   shown.playButton()->isVisible() && picturesLoaded(shown.view()) && loaded(shown);
        });
    ASSERT_NE(episode, nullptr) << "an episode of the slider opens with its play button";
    settle();
    shoot(QStringLiteral("episode"));

    // A user already logged in would not be asked for the login, and the form awaited below would
    // not come.
    ASSERT_FALSE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    tap(episode->playButton());
    auto* form = screenWhen<QVRLoginView>(
        [&] { return episode->presentedViewController(); },
        [](QVRLoginView& shown) { return shown.usernameText()->isVisible(); });
    ASSERT_NE(form, nullptr) << "play while logged out asks for the login first";
    // type sends keys to the window, which passes them to the focused widget. Typing before the
    // field has the focus would lose the first characters.
    ASSERT_TRUE(waitUntil([&] { return form->usernameText()->hasFocus(); }, kScreenMs))
        << "the form opens with the keyboard in the e-mail field";
    type(m_account.user);
    press(Qt::Key_Tab);
    // Checked before typing, so that the password cannot end up in another field.
    ASSERT_TRUE(form->passwordText()->hasFocus());
    type(m_account.password);
    EXPECT_EQ(form->usernameText()->text(), m_account.user);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both values, and so the password,
    // in the test's output on a failure.
    EXPECT_TRUE(form->passwordText()->text() == m_account.password)
        << "the password field holds what was typed";
    settle();
    shoot(QStringLiteral("login"));
    press(Qt::Key_Return);

    // Waits for any message and compares it afterwards, so a different message fails at once and
    // is printed, instead of the wait running out.
    ASSERT_TRUE(waitUntil([&] { return !alertText("alertMessage").isEmpty(); }, kScreenMs));
    EXPECT_EQ(alertText("alertMessage"), LocalizedString(QStringLiteral("login_successful")));
    noteSessionCookie();
    EXPECT_FALSE(m_sessionCookies.isEmpty()) << "the service's session cookie is kept";
    shoot(QStringLiteral("logged-in"));
    // The alert must be answered before the player is awaited: it stands in front of the rest of
    // the flow.
    answerAlert();
    // The subscription check passes for the monthly account and the player opens.
    ASSERT_TRUE(waitUntil([&] { return playerOnScreen() != nullptr; }, kScreenMs))
        << "after the login and the subscription check the episode plays";
    EXPECT_TRUE(QVRLoginManager::sharedInstance()->isUserLoggedIn());
    EXPECT_EQ(QVRLoginManager::sharedInstance()->userSubscriptionType(), QVRSubscriptionTypeMonthly)
        << "the subscription check answered for the monthly account";
}

void RoadDriver::player() {
    // Opened by the login step; this step only picks it up.
    QVRPlayerViewController* screen = presentedPlayer();
    ASSERT_NE(screen, nullptr);
    // The anchors make the whole text count: "Caption 12 (eng)" matches, while the same caption
    // marked with another language, or with text around it, does not.
    const QRegularExpression english(QStringLiteral(R"(^Caption \d+ \(eng\)$)"));
    auto subtitleShows = [&] {
        return screen->captionString()->isVisible() &&
               english.match(screen->captionString()->text()).hasMatch();
    };
    // Both are needed, since the player can report playing before its view has a frame to show.
    ASSERT_TRUE(waitUntil([&] { return playing(screen) && showsPicture(screen); }, kPlaybackMs))
        << "the episode plays";
    ASSERT_TRUE(waitUntil(subtitleShows, kPlaybackMs)) << "with its English subtitles";
    // An EXPECT, as a fade that runs too long spoils the picture but does not stop the rest of the
    // step.
    EXPECT_TRUE(waitUntil([&] { return !screen->isAnimationInProgress(); }, kScreenMs));
    shoot(QStringLiteral("episode-playing"));

    // The audio button lists the languages.
    showBars(screen);
    ASSERT_TRUE(screen->audioTrackButton()->isEnabled()) << "the episode offers two languages";
    tap(screen->audioTrackButton());
    QVRPlayerLanguageList* audio = screen->audioTable();
    ASSERT_TRUE(waitUntil([&] { return audio->isVisible(); }, kScreenMs));
    ASSERT_EQ(audio->textOfRow(1), QStringLiteral("Norsk"));
    settle();
    shoot(QStringLiteral("audio-languages"));
    tap(audio->rowButton(1));
    // Read after the tap, so that progress is measured from the switch. Switched at 12.5 s, the
    // stream must get past 14.5 s, which a player stuck on its last position never does.
    const double switchedAt = playbackTime(screen);
    // The track being decoded can be asked only of the concrete streaming controller, so the
    // pointer is cast down to it.
    auto* real = dynamic_cast<StreamingMediaPlayerController*>(screen->player().get());
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The decoder's tracks are numbered from zero across the manifest, so 2 is the third
            // stream, although the language was row 1 of the list.
            return playing(screen) && playbackTime(screen) > switchedAt + 2 &&
                   real->decoderAudioTrack() == 2;
        },
        kPlaybackMs))
        << "the Norwegian stream (the manifest's third) plays on";
    ASSERT_TRUE(waitUntil(subtitleShows, kPlaybackMs)) << "the subtitles stay on";
    // The bars may have hidden while the new stream started; they have to be up for the picture
    // and for the tap on Done.
    showBars(screen);
    shoot(QStringLiteral("second-language"));

    QAbstractButton* done = shown<QAbstractButton>(QStringLiteral("doneButton"));
    ASSERT_NE(done, nullptr);
    tap(done);
    // From here on screen must not be used, since the closed player may be gone.
    ASSERT_TRUE(waitUntil([&] { return presentedPlayer() == nullptr; }, kScreenMs))
        << "Done closes the player";
    // Closing the screen is not enough: the manager must also have let go of its main player.
    EXPECT_FALSE(QVRPlayerManager::sharedManager()->mainPresentationPlayer());
}

void RoadDriver::live() {
    openTab(2);
    auto* screen = qobject_cast<QVRLiveViewController*>(topOfTab(2));
    ASSERT_NE(screen, nullptr);
    QVRLiveView* cell = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (screen->channels().isEmpty() || screen->presentedViewController())
                return false;
            // Fetched again on every poll, because the collection view may build or reuse cells as
            // the channels load. The last one found is the one tapped below.
            cell = qobject_cast<QVRLiveView*>(
                screen->collectionView()->cellForItemAtIndexPath(IndexPath::indexPathForRow(0, 0)));
            return cell && !cell->titleLabel()->text().isEmpty() &&
                   picturesLoaded(screen->view()) && !overlayShown(m_window);
        },
        kScreenMs))
        << "the live tab shows its channels with what each shows now";
    settle();
    shoot(QStringLiteral("live"));

    tap(cell->liveButton());
    QVRPlayerViewController* player = nullptr;
    // The assignment inside the condition keeps the player that ended the wait, for the rest of
    // the step.
    ASSERT_TRUE(waitUntil([&] { return (player = playerOnScreen()) != nullptr; }, kScreenMs))
        << "the logged-in user's channel opens after the subscription check";
    ASSERT_TRUE(waitUntil([&] { return playing(player) && showsPicture(player); }, kPlaybackMs))
        << "the channel plays";
    // On a channel this button carries the stop icon.
    EXPECT_EQ(player->pauseResumeIconName(), QStringLiteral("btn_player_stop"));
    EXPECT_TRUE(waitUntil([&] { return !player->isAnimationInProgress(); }, kScreenMs));
    shoot(QStringLiteral("channel-playing"));

    const QString advertisement = QStringLiteral("Playing Advertisement");
    // The longest wait of the session, as the ad comes on the stream's own schedule. The label is
    // compared with the exact text, so another status message does not count.
    ASSERT_TRUE(
        waitUntil([&] { return player->statusLabel()->text() == advertisement; }, kAdStartMs))
        << "the channel's ad signal brings its ad break";
    EXPECT_TRUE(player->statusLabel()->isVisible());
    settle();
    shoot(QStringLiteral("ad-break"));
    ASSERT_TRUE(waitUntil([&] { return player->statusLabel()->text().isEmpty(); }, kAdEndMs))
        << "the ad ends";
    // Taken as soon as the ad's text is gone. The channel must then advance by more than a second,
    // which rules out a still frame left on screen.
    const double resumedFrom = playbackTime(player);
    ASSERT_TRUE(waitUntil(
        [&] {
            return playing(player) && showsPicture(player) &&
                   playbackTime(player) > resumedFrom + 1;
        },
        kPlaybackMs))
        << "after the ad the channel plays again";
    EXPECT_TRUE(waitUntil([&] { return !player->isAnimationInProgress(); }, kScreenMs));
    shoot(QStringLiteral("channel-after-ad"));

    // Escape closes the player as Done does.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return presentedPlayer() == nullptr; }, kScreenMs))
        << "Escape closes the player";
}

void RoadDriver::listing() {
    openTab(1);
    auto* screen = qobject_cast<QVRProgramListingViewController*>(topOfTab(1));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !screen->sections().isEmpty() && !overlayShown(m_window); },
                          kScreenMs))
        << "A to Z lists every series under its letter";
    settle();
    shoot(QStringLiteral("a-to-z"));

    TableView* table = screen->programsListingTableView();
    SectionIndexView* index = table->sectionIndexView();
    ASSERT_TRUE(index && index->isVisible());
    const QString letter = QStringLiteral("M");
    // Two different numbers: section is the letter's place in the table, at its place in the index
    // strip. They need not agree, so each is looked up on its own.
    const int section = screen->sections().sectionForTitle(letter);
    const int at = int(index->titles().indexOf(letter));
    ASSERT_GE(section, 0) << "the demo catalogue has series under M";
    ASSERT_GE(at, 0);
    // The tap goes to the letter itself, as the middle of the strip would hit another one.
    tap(index, index->rectForTitleAtIndex(at).center().toPoint());
    ASSERT_TRUE(waitUntil(
        [&] {
            // The table has jumped when the header of the section is at its top edge. Offsets are
            // fractional, so with a header at 640 an offset of 639.4 passes and 638.9 does not.
            return std::abs(table->contentOffset().y() -
                            table->rectForHeaderInSection(section).top()) < 1.0;
        },
        kScreenMs))
        << "the index jumps to the letter's series";
    settle();
    shoot(QStringLiteral("a-to-z-letter"));
}

void RoadDriver::settingsAndHelp() {
    openTab(3);
    // This tab holds a split view, so its screens are reached through that: the menu is the
    // master, and the second controller is the navigation that shows the chosen item.
    auto* split = qobject_cast<SplitViewController*>(tabs()->selectedViewController());
    ASSERT_NE(split, nullptr);
    auto* menu = qobject_cast<QVRSettingsMenuViewController*>(split->masterViewController());
    ASSERT_NE(menu, nullptr);
    auto* state = shown<Label>(QStringLiteral("lblLogInOutState"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->text().contains(m_account.user)) << "the account screen names the user";
    settle();
    shoot(QStringLiteral("settings"));

    // Row 1 is Help; logOut uses row 0, the account.
    QWidget* helpRow =
        menu->menuTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(1, 0));
    ASSERT_NE(helpRow, nullptr);
    tap(helpRow);
    auto* help = screenWhen<QVRSettingsHelpTableViewController>(
        [&] {
            return qobject_cast<NavigationController*>(split->viewControllers().value(1))
                ->topViewController();
        },
        [&](QVRSettingsHelpTableViewController& shown) {
            // More than one section is required because the first question is the header of
            // section 1, used below.
            return shown.tableView()->numberOfSections() > 1 && loaded(shown);
        });
    ASSERT_NE(help, nullptr) << "Help shows the questions";
    settle();

    // Opened by the keyboard: Tab comes to the first question, Space opens it.
    auto* question = qobject_cast<QVRHelpHeaderView*>(help->tableView()->headerViewForSection(1));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(tabTo(question)) << "Tab never reaches the first question";
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The answer's row exists as soon as the section opens, so the end of the table's
            // animation is awaited too, or the picture would show it half open.
            return help->openSectionIndex() == 1 &&
                   help->tableView()->numberOfRowsInSection(1) > 0 &&
                   !help->tableView()->isAnimatingUpdate();
        },
        kScreenMs))
        << "a tapped question opens with its answer";
    settle();
    shoot(QStringLiteral("help-question"));
}

void RoadDriver::logOut() {
    // Relies on the settings tab still being selected from the previous step.
    auto* split = qobject_cast<SplitViewController*>(tabs()->selectedViewController());
    ASSERT_NE(split, nullptr);
    auto* menu = qobject_cast<QVRSettingsMenuViewController*>(split->masterViewController());
    QWidget* accountRow =
        menu->menuTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0));
    ASSERT_NE(accountRow, nullptr);
    // The previous step left Help in the detail side, so the account screen has to be brought back
    // before its button can be found.
    tap(accountRow);
    Button* button = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (button = shown<Button>(QStringLiteral("logInOutButton"))) != nullptr; },
        kScreenMs));
    // The same button logs in and out, and only its name tells which. Checked before the tap, so a
    // session already lost fails here and not as a puzzling timeout.
    ASSERT_EQ(button->accessibleName(), LocalizedString(QStringLiteral("logout_title")));
    tap(button);
    ASSERT_TRUE(waitUntil(
        [&] {
            // All three must hold together: the session is over, the button works again, and it
            // now offers the login.
            return !QVRLoginManager::sharedInstance()->isUserLoggedIn() && button->isEnabled() &&
                   button->accessibleName() == LocalizedString(QStringLiteral("login_title"));
        },
        kScreenMs))
        << "logout ends the session";
    auto* state = shown<Label>(QStringLiteral("lblLogInOutState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), LocalizedString(QStringLiteral("login_message")));
    settle();
    shoot(QStringLiteral("logged-out"));
}

// A tap on the picture brings hidden bars back (and hides shown ones).
void RoadDriver::showBars(QVRPlayerViewController* player) {
    // The bars hide with a fade once the stream is playable.
    ASSERT_TRUE(waitUntil([&] { return !player->isAnimationInProgress(); }, kScreenMs));
    // A tap toggles the bars, so it is made only when they are hidden; with the bars shown it
    // would hide them. The state is read after the fade has ended, as it could change during one.
    if (player->playerToolBar()->isHidden()) {
        QWidget* picture = shown(QStringLiteral("playerView"));
        ASSERT_NE(picture, nullptr);
        tap(picture);
    }
    ASSERT_TRUE(waitUntil(
        [&] { return player->playerToolBar()->isVisible() && !player->isAnimationInProgress(); },
        kScreenMs));
}

// --- Controls

template <typename T>
T* RoadDriver::screenWhen(const std::function<ViewController*()>& where,
                          const std::function<bool(T&)>& ready) {
    // The place is asked again on every poll, since the screen there changes as others are pushed
    // or presented. A null or a screen of another type just means not yet.
    T* screen = nullptr;
    waitUntil(
        [&] {
            screen = qobject_cast<T*>(where());
            return screen && ready(*screen);
        },
        kScreenMs);
    // After a timeout the last screen found may be of the right type but not ready, so it is asked
    // once more. Callers get either a ready screen or null.
    return screen && ready(*screen) ? screen : nullptr;
}

// On screen with its pictures (if it shows any), its busy overlay gone.
bool RoadDriver::loaded(ViewController& screen) const {
    // Zero pictures are enough here, so screens made of text alone can pass.
    return screen.view()->isVisible() && picturesLoaded(screen.view(), 0) &&
           !overlayShown(m_window);
}

// Tab moves the focus along until it comes to the widget (a bounded number of presses).
bool RoadDriver::tabTo(QWidget* target) {
    // The focus is tested before each press, so a widget that already has it costs none. After 30
    // presses the search ends and the result is false.
    for (int presses = 0; presses < 30 && QApplication::focusWidget() != target; ++presses)
        press(Qt::Key_Tab);
    return QApplication::focusWidget() == target;
}

// Several widgets can share a name, for instance on screens stacked behind one another. The first
// whose centre can be tapped is returned, or null if there is none.
template <typename T> T* RoadDriver::shown(const QString& name) const {
    if (!m_window)
        return nullptr;
    for (T* widget : m_window->findChildren<T*>(name)) {
        if (widget->isVisible() && reachable(widget, widget->rect().center()))
            return widget;
    }
    return nullptr;
}

// Nothing else covers the point: a tap there reaches the widget.
bool RoadDriver::reachable(QWidget* widget, QPoint at) const {
    // Mapping the point below works only for a widget inside this window, so the window is
    // compared first.
    if (!widget->isVisible() || widget->window() != m_window)
        return false;
    QWidget* under = m_window->childAt(widget->mapTo(m_window, at));
    // childAt gives the innermost widget at the point. A label inside a cell counts as the cell,
    // since it is a descendant; a sheet lying over the cell does not.
    return under && (under == widget || widget->isAncestorOf(under));
}

// Used for tap's failure message. It lists the widgets from the innermost at the point out to the
// window, joined by " < ", so the one in the way can be recognised. A point with nothing under it
// leaves the list empty.
QString RoadDriver::whatIsAt(QWidget* widget, QPoint at) const {
    if (!widget->isVisible())
        return QStringLiteral("hidden");
    QStringList chain;
    for (QWidget* under = m_window->childAt(widget->mapTo(m_window, at)); under;
         under = under->parentWidget())
        chain.append(QStringLiteral("%1 %2").arg(
            QString::fromLatin1(under->metaObject()->className()), under->objectName()));
    return QStringLiteral("under the pointer: ") + chain.join(QStringLiteral(" < "));
}

// The null check is repeated here because the centre is taken from the widget before the other
// overload can test it.
void RoadDriver::tap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    tap(widget, widget->rect().center());
}

// The point is in the widget's own coordinates. If it is covered, the failure is fatal and no tap
// is sent; the caller runs on until its next check, where waitUntil refuses to wait.
void RoadDriver::tap(QWidget* widget, QPoint at) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(reachable(widget, at))
        << qPrintable(widget->objectName()) << " (" << widget->metaObject()->className()
        << ") is covered or hidden where a person would tap it: "
        << qPrintable(whatIsAt(widget, at));
    PointerInput::tap(widget, at);
    // Lets the queued effects of the tap run before the caller looks at the result.
    QCoreApplication::processEvents();
}

void RoadDriver::press(Qt::Key key) {
    // Sent to the window and not to a widget, so that Qt routes the key by focus as it does for a
    // real keyboard.
    QTest::keyClick(m_window->windowHandle(), key);
}

void RoadDriver::type(const QString& text) {
    for (const QChar character : text) {
        // The text must fit Latin-1: toLatin1 gives 0 for any other character, and the field would
        // not receive it.
        const char ascii = character.toLatin1();
        QTest::keyClick(m_window->windowHandle(), ascii);
    }
}

// After a fatal failure nothing is waited for: the step ends at its next check.
bool RoadDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (::testing::Test::HasFatalFailure())
        return false;
    // The window is tested before every call of the condition, since many conditions look inside
    // it. If it closes meanwhile, the wait runs to its limit and returns false.
    return waitFor([&] { return m_window && condition(); }, timeoutMs);
}

// Lets animations (slides, fades: a few tenths of a second) end before a picture.
void RoadDriver::settle(int ms) {
    spinEventLoop(ms);
}

void RoadDriver::shoot(const QString& step) {
    if (!m_window)
        return;
    // The number makes the files sort in the order of the session: the fourth picture of a full
    // run is "road/04-series". Padding to two digits keeps 10 after 09.
    const QString name =
        QStringLiteral("road/%1-%2").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step);
    const ScreenPicture picture = ScreenPicture::ofWindow(*m_window);
    const QString file = picture.save(name);
    EXPECT_FALSE(file.isEmpty()) << "no screenshot " << qPrintable(name);
    // A blank or unsaved picture is recorded as a failure, but the session goes on.
    EXPECT_TRUE(picture.showsSomething())
        << qPrintable(name) << " is blank: " << qPrintable(picture.describe());
}

void RoadDriver::noteSessionCookie() {
    // Keeps the values of the session cookie and ignores the service's other cookies.
    for (const QNetworkCookie& cookie : HTTPCookieStorage::sharedStorage().cookies()) {
        if (cookie.name() == QVRLoginManager::sessionCookieName)
            m_sessionCookies.insert(cookie.value());
    }
}

// Gives the text of the first visible label of that name. Empty means that no such alert is up,
// which callers use to see both its coming and its going.
QString RoadDriver::alertText(const char* name) const {
    for (QLabel* label : m_window->findChildren<QLabel*>(QString::fromLatin1(name))) {
        if (label->isVisible())
            return label->text();
    }
    return {};
}

// Return answers an alert with its default button.
void RoadDriver::answerAlert() {
    press(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return alertText("alertMessage").isEmpty(); }, kScreenMs))
        << "Return answers the alert";
}

// --- Screens

ViewController* RoadDriver::presentedOverHome() const {
    // Null covers both a home screen with nothing over it and tabs that are not there yet, so it
    // can be polled from the start.
    ViewController* home = topOfTab(0);
    return home ? home->presentedViewController() : nullptr;
}

TabBarController* RoadDriver::tabs() const {
    return m_window ? qobject_cast<TabBarController*>(m_window->rootViewController()) : nullptr;
}

ViewController* RoadDriver::topOfTab(int index) const {
    TabBarController* bar = tabs();
    if (!bar)
        return nullptr;
    // value gives null for an index out of range, and the cast passes null on. A tab whose
    // controller is not a navigation controller also gives null.
    auto* navigation = qobject_cast<NavigationController*>(bar->viewControllers().value(index));
    return navigation ? navigation->topViewController() : nullptr;
}

// The player screen once its presentation has ended (it slides in from below).
QVRPlayerViewController* RoadDriver::playerOnScreen() const {
    // For steps that go on to use the player; presentedPlayer already finds it while it is still
    // sliding in.
    QVRPlayerViewController* player = presentedPlayer();
    return player && player->isOnScreen() ? player : nullptr;
}

// Looks in both places a player can be presented from: over the tab bar controller, and over the
// top screen of each tab. Null after both searches is what the steps take as the player being
// closed.
QVRPlayerViewController* RoadDriver::presentedPlayer() const {
    TabBarController* bar = tabs();
    if (!bar)
        return nullptr;
    // Follows the chain to its end, as the player may be presented over another presented screen.
    for (ViewController* shown = bar->presentedViewController(); shown;
         shown = shown->presentedViewController()) {
        if (auto* player = qobject_cast<QVRPlayerViewController*>(shown))
            return player;
    }
    for (ViewController* tab : bar->viewControllers()) {
        auto* navigation = qobject_cast<NavigationController*>(tab);
        // A tab without a navigation stack is itself its top screen.
        ViewController* top = navigation ? navigation->topViewController() : tab;
        for (ViewController* shown = top ? top->presentedViewController() : nullptr; shown;
             shown = shown->presentedViewController()) {
            if (auto* player = qobject_cast<QVRPlayerViewController*>(shown))
                return player;
        }
    }
    return nullptr;
}

// Tabs count from zero, so openTab(2) taps "tabBarButton2". The button must be uncovered, so a
// player or sheet still over the tabs fails here.
void RoadDriver::openTab(int index) {
    QWidget* button = shown(QStringLiteral("tabBarButton%1").arg(index));
    ASSERT_NE(button, nullptr) << "tab " << index << " is not on screen";
    tap(button);
    ASSERT_TRUE(waitUntil([&] { return tabs()->selectedIndex() == index; }, kScreenMs));
    settle();
}
