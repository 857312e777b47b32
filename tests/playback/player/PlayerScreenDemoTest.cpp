/*
 * Plays a demo service's streams through the whole player screen, from opening an item to its end
 * or closing, and saves screenshots on the way. The service has to start first, since the stream
 * addresses are built from its base URL; then the item is opened and the test waits in real time
 * for conditions such as loaded(). The long waits carry limits in milliseconds, and positions are
 * compared with a tolerance because playback runs on by itself.
 */
#include "tests/playback/player/PlayerScreenFixture.h"

#include "core/errors/QVRErrorHandler.h"
#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/media/MediaPlayerController.h"
#include "platform/media/StreamingMediaPlayerController.h"
#include "platform/media/VideoView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "playback/QVRPlayerLanguageList.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRSlider.h"
#include "tools/demo-service/DemoService.h"

#include "tests/playback/DemoSession.h"
#include "tests/support/DemoMedia.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// The player screen on the real media layer, playing the demo service's streams in this process.

namespace {

// `service` is a member of the fixture and so outlives TearDown: the screen is taken down while
// its streams can still be served.
class PlayerScreenDemo : public PlayerScreenStage {
protected:
    PlayerScreenDemo()
        : PlayerScreenStage(false) {}

    // GTEST_FAIL returns from here, so without the demo media the stage is not set up; gtest then
    // skips the test body but still calls TearDown.
    void SetUp() override {
        const QString missing = DemoMedia::missingMessage();
        if (!missing.isEmpty())
            GTEST_FAIL() << missing.toStdString();
        PlayerScreenStage::SetUp();
    }

    // Stage first, settings second: the defaults come back for the next test once the screen has
    // been taken down.
    void TearDown() override {
        PlayerScreenStage::TearDown();
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    void start(double adSignalInterval = 180) {
        service = startDemoSession(adSignalInterval);
        ASSERT_TRUE(service);
    }

    // The item has to be set before play(). The presentation is animated, so the wait keeps later
    // clicks from coming before the screen is up.
    void open(std::shared_ptr<MappedObject> item) {
        screen = new QVRPlayerViewController;
        manager().setResource(std::move(item));
        screen->play();
        host->presentViewController(screen, true);
        ASSERT_TRUE(waitFor([&] { return screen->isOnScreen(); }));
    }

    // Gives -1 without a player, so a wait for time() to pass some point goes on waiting.
    double time() const {
        const MediaPlayer& player = manager().mainPresentationPlayer();
        return player ? player->currentPlaybackTime() : -1;
    }

    // loadState() is a set of flags, hence the bit test. The spinner is asked as well, because the
    // screen may still be waiting while the player counts as playable.
    bool loaded() const {
        return screen->player() && (screen->player()->loadState() & MPMovieLoadStatePlayable) &&
               screen->spinner()->isHidden();
    }

    // Reads the player without a check, so wait for loaded() first. A visible view is not enough;
    // it must have a frame too.
    bool showsPicture() const {
        auto* video = qobject_cast<VideoView*>(screen->player()->view());
        return video && video->isVisible() && video->hasFrame();
    }

    // Waits until a subtitle of the language is on screen.
    bool subtitleShows(const QString& language) {
        // For "eng" this matches "Caption 12 (eng)" as the whole text, so a subtitle in another
        // language does not pass.
        const QRegularExpression pattern(QStringLiteral(R"(^Caption \d+ \(%1\)$)").arg(language));
        return waitFor(
            [&] {
                return screen->captionString()->isVisible() &&
                       pattern.match(screen->captionString()->text()).hasMatch();
            },
            20000);
    }

    static bool alertShows() {
        const std::shared_ptr<AlertView>& alert =
            QVRErrorHandler::sharedInstance()->errorAlertView();
        return alert && alert->isVisible();
    }

    void showControls() {
        screen->shouldHideControls(false);
        spinEventLoop(400);
    }

    void turnToPortrait() {
        window.resize(768, 1024);
        spinEventLoop(200);
    }

    std::unique_ptr<DemoService> service;
};

} // namespace

// One long run in which each step needs the state of the one before, so the order of the blocks
// matters.
TEST_F(PlayerScreenDemo, TheEpisodePlaysWithSubtitlesAnAudioChoiceSeekingAndAResume) {
    start();
    auto episode = std::make_shared<QVREpisode>();
    episode->setEpisodeID(1);
    episode->setVideoStreamURL(service->baseURL() + "/media/episode/manifest.mpd");
    open(episode);

    // Full window, subtitles on by themselves in the first language.
    ASSERT_TRUE(waitFor([&] { return loaded(); }, 30000));
    EXPECT_EQ(screen->player()->view()->geometry(), screen->view()->rect());
    EXPECT_EQ(screen->view()->size(), window.size()) << "the bars are gone, the picture fills";
    EXPECT_EQ(manager().captionLanguages(), QStringList({"eng", "deu"}));
    ASSERT_TRUE(subtitleShows("eng"));
    ASSERT_TRUE(waitFor([&] { return showsPicture(); }));
    showControls();
    ASSERT_TRUE(subtitleShows("eng"));
    saveScreenshot("episode-subtitle-landscape");

    // Two offered audio streams: the list, then the other language.
    ASSERT_TRUE(screen->audioTrackButton()->isEnabled());
    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    QVRPlayerLanguageList* audio = screen->audioTable();
    ASSERT_TRUE(audio->isVisible());
    EXPECT_EQ(audio->textOfRow(0), "English");
    EXPECT_EQ(audio->textOfRow(1), "Norsk");
    saveScreenshot("episode-audio-list-landscape");
    turnToPortrait();
    EXPECT_TRUE(audio->isVisible());
    saveScreenshot("episode-audio-list-portrait");
    QTest::mouseClick(audio->rowButton(1), Qt::LeftButton);
    const double switchedAt = time();
    // loaded() may still hold for the old stream, so the time also has to move two seconds past
    // the switch.
    ASSERT_TRUE(waitFor([&] { return loaded() && time() > switchedAt + 2; }, 20000));
    // Tracks count from 0, so the third stream is 2, although it is row 1 in the list: a row
    // number is not a track number.
    EXPECT_EQ(static_cast<StreamingMediaPlayerController&>(*screen->player()).decoderAudioTrack(),
              2)
        << "the Norwegian stream, the third of the manifest";
    showControls();
    ASSERT_TRUE(subtitleShows("eng"));
    saveScreenshot("episode-subtitle-portrait");

    // A touch on the slider at three quarters seeks there.
    QVRSlider* slider = screen->progressSlider();
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(slider->width() * 3 / 4, slider->height() / 2));
    // Three quarters of the slider is 108 seconds, which makes the whole 144.
    EXPECT_NEAR(slider->value(), 108, 2);
    ASSERT_TRUE(waitFor([&] { return loaded() && time() > 108; }, 20000));
    EXPECT_LT(time(), 120);

    // Paused; in the background and back it stands paused at the same place, picture shown.
    showControls();
    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    ASSERT_TRUE(manager().isPaused());
    spinEventLoop(600);
    const float pausedAt = slider->value();
    const MediaPlayer before = screen->player();
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    ASSERT_NE(screen->player(), before);
    // Both conditions are needed: the new player can look loaded while the seek to the old place
    // is still to come.
    ASSERT_TRUE(
        waitFor([&] { return !manager().isPlaybackResumeInProgress() && loaded(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return showsPicture(); }, 10000));
    EXPECT_TRUE(manager().isPaused());
    EXPECT_NEAR(time(), pausedAt, 1.0);
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play");

    showControls();
    auto* done = screen->playerNavigationBar()->findChild<QAbstractButton*>("doneButton");
    ASSERT_TRUE(done);
    QTest::mouseClick(done, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !host->presentedViewController(); }));
    EXPECT_FALSE(manager().mainPresentationPlayer());
    EXPECT_FALSE(alertShows());
}

TEST_F(PlayerScreenDemo, TheLiveChannelPlaysItsAdBreakAndReturns) {
    // An ad signal every 20 s: the break starts 30 s after the live time it was seen at.
    start(20);
    auto channel = std::make_shared<QVRChannel>();
    channel->setChannelID(QStringLiteral("1"));
    channel->setLiveStreamUrlPremium(service->baseURL() + "/media/live/1/manifest.mpd");
    open(channel);
    ASSERT_TRUE(waitFor([&] { return loaded(); }, 30000));
    EXPECT_TRUE(screen->progressSlider()->isHidden());
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_stop");
    ASSERT_TRUE(waitFor([&] { return showsPicture(); }));

    // Up to 20 seconds until a signal and 30 more until its break make 50; the limit of 70 leaves
    // room.
    ASSERT_TRUE(
        waitFor([&] { return screen->statusLabel()->text() == "Playing Advertisement"; }, 70000));
    EXPECT_TRUE(screen->statusLabel()->isVisible());
    EXPECT_TRUE(screen->playerToolBar()->isHidden());
    EXPECT_TRUE(screen->playerNavigationBar()->isHidden());
    saveScreenshot("live-ad-landscape");
    turnToPortrait();
    saveScreenshot("live-ad-portrait");

    ASSERT_TRUE(waitFor([&] { return screen->statusLabel()->text().isEmpty(); }, 40000));
    EXPECT_TRUE(screen->playerToolBar()->isVisible());
    const double resumedFrom = time();
    // Two seconds of progress show that the channel really plays again and does not merely stand
    // loaded.
    ASSERT_TRUE(waitFor([&] { return loaded() && time() > resumedFrom + 2; }, 30000));
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_stop") << "loaded live once more";
    EXPECT_EQ(manager().mainPresentationPlayer()->playbackState(), MPMoviePlaybackStatePlaying);
    EXPECT_FALSE(alertShows());
}
