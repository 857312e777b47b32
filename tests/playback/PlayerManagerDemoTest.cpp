/*
 * Plays an episode and live channels from a demo service in this process and checks what the
 * session reports. A test starts the service, gives the manager a resource, starts a player and
 * then polls the recorded calls, times and statuses until a condition holds or its time runs out.
 * The fixture owns all of these, so the waiting lambdas read the same lists that the callbacks
 * fill. start() has to come first, because the stream URLs are built from the service's base URL.
 */
#include "playback/AdNotificationHandler.h"
#include "playback/CaptionEntry.h"
#include "playback/CaptionList.h"
#include "playback/QVRPlayerManager.h"

#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PresentationInfo.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/MediaRoutes.h"

#include "tests/playback/DemoSession.h"
#include "tests/playback/PlayerTestSupport.h"
#include "tests/support/DemoMedia.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// The session playing the demo streams through the real media layer, served in this process.

namespace {

class PlayerManagerDemo : public ::testing::Test {
protected:
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so without the demo media a
    // test fails at once with the reason instead of running into its long waits.
    void SetUp() override {
        const QString missing = DemoMedia::missingMessage();
        if (!missing.isEmpty())
            GTEST_FAIL() << missing.toStdString();
    }
    // Runs after a failed SetUp() too, when there is no player or service yet. The player is reset
    // while the service it streams from is still alive. The default settings come back because
    // startDemoSession() pointed the ad manifest URL at this test's service.
    void TearDown() override {
        manager.resetPlayer();
        NotificationCenter::defaultCenter().removeObserver(&observer);
        BuildSettings::setCurrent(TestSettings::defaults());
    }

    void start(double adSignalInterval = 180) {
        service = startDemoSession(adSignalInterval);
        ASSERT_TRUE(service);
        manager.setDelegate(&delegate);
    }

    // The player is named before it is prepared, because preparing already makes delegate calls
    // and an unnamed player would be recorded as "?".
    void play() {
        player = MediaPlayerController::init();
        delegate.name(player, "M");
        manager.preparePlayer(player, QVRPlayerActionStart);
    }

    // -1 stands for no report yet, so a wait for a time above 0 cannot pass before the first
    // report.
    double reportedTime() const {
        return delegate.times.isEmpty() ? -1 : delegate.times.last().value("cur").toDouble();
    }

    // Progress ticks arrive again (a seek's report has no "max") past the given time.
    bool ticksGoOnPast(double time) const {
        return !delegate.times.isEmpty() && delegate.times.last().contains("max") &&
               reportedTime() > time;
    }

    // Plays live channel `id` (the query follows its manifest's path); the ad statuses are
    // collected, `onStatus` runs after each.
    void playChannel(const QString& id, const QString& query = {},
                     std::function<void()> onStatus = {}) {
        auto channel = std::make_shared<QVRChannel>();
        channel->setChannelID(id);
        channel->setLiveStreamUrlPremium(service->baseURL() + "/media/live/" + id +
                                         "/manifest.mpd" + query);
        manager.setResource(channel);
        // Registered before play(), so that no status of this session is missed.
        NotificationCenter::defaultCenter().addObserver(
            &observer, AdNotificationHandlerDidChangeStatus, manager.adNotificationHandler(),
            [this, onStatus](const Notification& n) {
                // The status is added before onStatus runs, so the callback already counts it: the
                // ad test relies on a size of 2 when the second status arrives.
                statuses << n.userInfo.value(AdPlaybackStatusKey).toString();
                if (onStatus)
                    onStatus();
            });
        play();
    }

    // Counts the audio streams in the presentation's own order, offered or not, which is how a
    // test reaches the one that manager.audioStreams() leaves out. Null when there are not that
    // many. seen++ runs only for audio streams, because && stops at the type check.
    std::shared_ptr<PresentationStream> audio(int index) const {
        int seen = 0;
        for (const auto& stream : player->presentationInfo()->streams()) {
            if (stream->type() == MediaStreamTypeAudio && seen++ == index)
                return stream;
        }
        return nullptr;
    }

    // Declared first and so destroyed last: the service outlives the manager and the player that
    // stream from it.
    std::unique_ptr<DemoService> service;
    QVRPlayerManager manager;
    RecordingDelegate delegate;
    MediaPlayer player;
    QObject observer;
    QStringList statuses;
};

} // namespace

TEST_F(PlayerManagerDemo, AnEpisodePlaysWithItsCaptionsAndAudioSwitches) {
    start();
    auto episode = std::make_shared<QVREpisode>();
    episode->setVideoStreamURL(service->baseURL() + "/media/episode/manifest.mpd?id=42");
    manager.setResource(episode);
    play();

    ASSERT_TRUE(
        waitFor([&] { return delegate.calls.contains("didFinishLoadingPlayer(M)"); }, 30000));
    ASSERT_TRUE(waitFor([&] { return reportedTime() > 1.0; }, 30000));
    EXPECT_EQ(delegate.times.last().value("max").toString(), "144.000000");
    EXPECT_FALSE(manager.isPaused());

    // The streams are sorted: the E-AC-3 stream is not offered; both languages have captions.
    ASSERT_EQ(manager.audioStreams().size(), 2u);
    EXPECT_EQ(manager.captionLanguages(), QStringList({"eng", "deu"}));
    const QString known = MediaRoutes::captionText("eng", 12);
    // Caption fragments arrive in the background, so the lookup is repeated until the first
    // language has its caption for 24.5 s. The entry is null until then, hence the check before
    // text().
    ASSERT_TRUE(waitFor(
        [&] {
            const auto entry = manager.captionLists()[0]->getCaptionForCurrentPlaybackTime(24.5);
            return entry && entry->text() == known;
        },
        20000));
    const auto german = manager.captionLists()[1]->getCaptionForCurrentPlaybackTime(24.5);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->text(), MediaRoutes::captionText("deu", 12));

    // Captions on, the first language, and a seek to where a known caption shows.
    manager.toggleCaption();
    manager.enableCaptionAtIndex(0);
    manager.setPlaybackTime(24.1, true);
    ASSERT_TRUE(waitFor([&] { return delegate.captionTexts.contains(known); }, 20000))
        << delegate.captionTexts.join(" | ").toStdString();

    // Playing the E-AC-3 stream through the layer, then back to the offered one through the
    // session: playback goes on.
    const auto english = audio(0);
    const auto deutsch = audio(1);
    // The manager does not offer this stream, so the test sets the flags itself and then calls the
    // player, which leaves exactly one of the two audio streams selected.
    english->setSelected(false);
    deutsch->setSelected(true);
    ASSERT_TRUE(player->applyStreamSelection(player->presentationInfo(), nullptr));
    // Row 0 is the first offered stream, English. The manager also has to clear the flag of a
    // stream it does not offer, or both would stay selected.
    manager.selectTracksFromArray({IndexPath::indexPathForRow(0, 0)});
    EXPECT_TRUE(english->isSelected());
    EXPECT_FALSE(deutsch->isSelected());
    const double switchedAt = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > switchedAt + 2; }, 20000));
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
    // The progress ticks that the switch held back go on.
    ASSERT_TRUE(waitFor([&] { return ticksGoOnPast(switchedAt + 1); }, 10000));
    EXPECT_TRUE(manager.isProgressTimerRunning());
    EXPECT_TRUE(delegate.errors.isEmpty());
    EXPECT_FALSE(delegate.calls.contains("playbackFinishedInPlayer(M)"));
}

TEST_F(PlayerManagerDemo, AnItemWithoutAStreamURLFinishesWithAnError) {
    start();
    manager.setResource(std::make_shared<QVREpisode>());
    play();
    // The error is not reported from inside preparePlayer(): right after play() the session does
    // not count as stopped yet, so the calls are waited for.
    EXPECT_FALSE(manager.isStopped());
    ASSERT_TRUE(
        waitFor([&] { return delegate.calls.contains("playbackFinishedInPlayer(M)"); }, 5000));
    // Takes the last two calls: the error comes directly before the finish, and nothing has
    // followed them.
    EXPECT_EQ(delegate.calls.mid(delegate.calls.size() - 2),
              QStringList({"didReceiveError(M)", "playbackFinishedInPlayer(M)"}));
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0].domain(), MediaPlayerErrorDomain);
    EXPECT_EQ(delegate.errors[0].code(), MediaPlayerErrorNoContent);
    EXPECT_TRUE(manager.isStopped());
}

TEST_F(PlayerManagerDemo, TheLiveAdSignalPlaysTheAdAndTheChannelResumes) {
    // Signals further apart than an ad lasts, so the channel plays between the breaks.
    start(20);
    // Clears the calls once the second status is in, so that a resume recorded before or during
    // the ad cannot satisfy the wait for playbackDidResumeInPlayer further down.
    playChannel("1", {}, [&] {
        if (statuses.size() == 2)
            delegate.calls.clear();
    });

    ASSERT_TRUE(
        waitFor([&] { return delegate.calls.contains("didFinishLoadingPlayer(M)"); }, 30000));
    ASSERT_TRUE(player->presentationInfo()->isLive());
    // Its break starts 30 s after the live time the signal was seen at.
    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }, 70000));
    EXPECT_EQ(statuses.first(), "Playing");
    // Held until the end of the test, so that the ad player's position can still be read after the
    // ad has stopped.
    const MediaPlayer ad = manager.adNotificationHandler()->adPresentationPlayer();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->contentURL(), QUrl(service->baseURL() + "/media/ad/manifest.mpd"));
    EXPECT_TRUE(manager.isStopped());

    ASSERT_TRUE(waitFor([&] { return statuses.size() >= 2; }, 40000));
    EXPECT_EQ(statuses.mid(0, 2), QStringList({"Playing", "Stop"}));
    // A position past 9 s shows that the ad really played before the second status and was not
    // just skipped.
    EXPECT_GT(ad->currentPlaybackTime(), 9);
    ASSERT_TRUE(
        waitFor([&] { return delegate.calls.contains("playbackDidResumeInPlayer(M)"); }, 30000));
    EXPECT_TRUE(delegate.errors.isEmpty());

    // The ticks go on from the live edge, within one fragment (8 s) of it.
    delegate.times.clear();
    // The reports were cleared just above, so this needs a tick made after the resume. Any
    // position above 0 will do here; the comparison with the edge follows.
    ASSERT_TRUE(waitFor([&] { return ticksGoOnPast(0); }, 20000));
    EXPECT_TRUE(manager.isProgressTimerRunning());
    // Asked for after the wait, because the live edge moves on and the two values have to belong
    // to about the same moment.
    const double edge = DemoMedia::liveEdge(player->contentURL());
    EXPECT_NEAR(reportedTime(), edge, 8);
}

TEST_F(PlayerManagerDemo, AChannelOnAirForAYearPlaysWithItsCaptionsAndAdSignal) {
    start(2);
    // 365 * 86400 is 31536000 seconds, so the query reads "?age=31536000" and the session has to
    // handle captions and ad signals at positions that large.
    playChannel("2", QStringLiteral("?age=%1").arg(365 * 86400));

    ASSERT_TRUE(
        waitFor([&] { return delegate.calls.contains("didFinishLoadingPlayer(M)"); }, 30000));
    ASSERT_TRUE(player->presentationInfo()->isLive());
    // Playback begins near the live edge, past a full year of stream time, and not at zero.
    EXPECT_GT(player->currentPlaybackTime(), 365 * 86400.0);
    EXPECT_EQ(manager.captionLanguages(), QStringList({"eng", "deu"}));
    manager.toggleCaption();
    manager.enableCaptionAtIndex(0);
    // Matches a whole caption such as "Caption 5 (eng)". Which number shows depends on where the
    // live edge is, so the test accepts any.
    static const QRegularExpression english(QStringLiteral(R"(^Caption \d+ \(eng\)$)"));
    ASSERT_TRUE(waitFor([&] { return !delegate.captionTexts.filter(english).isEmpty(); }, 20000))
        << delegate.captionTexts.join(" | ").toStdString();

    ASSERT_TRUE(waitFor([&] { return !statuses.isEmpty(); }, 60000));
    EXPECT_EQ(statuses.first(), "Playing");
    EXPECT_TRUE(delegate.errors.isEmpty());
}
