/*
 * Plays episode, live and ad streams end to end and checks that position, load state, playback
 * state and notifications agree. A test first calls start(), which creates the service that url()
 * reads its base address from, then opens a player on one of those addresses. A NotificationLog
 * attached early records what the player posts, and waitFor holds the test until a condition on
 * the player or the log is met. Where one action is to be judged alone, the test notes the length
 * of the log before it and looks at the entries from there on.
 */
#include "platform/foundation/Clock.h"
#include "platform/media/StreamingMediaPlayerController.h"
#include "platform/media/VideoView.h"
#include "tools/demo-service/DemoService.h"
#include "tools/demo-service/MediaRoutes.h"

#include "tests/platform/media/NotificationLog.h"
#include "tests/platform/media/Streams.h"
#include "tests/support/DemoMedia.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"
#include "tests/support/Wait.h"

#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>

#include <mutex>

// The real layer playing the demo streams, served by the demo service in this process.

namespace {

// Text for a failed wait: the names of the notifications logged so far, in order, then the error
// carried by the last finish notification. It shows how far loading got before it stopped.
QString finishError(const NotificationLog& log) {
    const Error error = log.last(MPMoviePlayerPlaybackDidFinishNotification)
                            .value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey)
                            .value<Error>();
    return log.names.join(u' ') + u' ' + error.localizedDescription();
}

// The load states told from the nth notification on.
QList<unsigned> loadStatesFrom(const NotificationLog& log, int from) {
    // The index runs over names and loadStates alike, so entry i of both belongs to the same
    // notification. With from set to names.size() before an action, the result holds just the
    // changes that came after it.
    QList<unsigned> states;
    for (int i = from; i < log.names.size(); ++i) {
        if (log.names[i] == MPMoviePlayerLoadStateDidChangeNotification)
            states << log.loadStates[i];
    }
    return states;
}

bool isPlayable(const MediaPlayerController& player) {
    // The load state is a set of bits, so this tests one bit and ignores others set beside it. For
    // the same reason the tests compare a playable entry with player->loadState() and not with a
    // constant.
    return player.loadState() & MPMovieLoadStatePlayable;
}

// Looks at every fourth pixel of every fourth row, at most 80 x 45 = 3600 samples for a 320 x 180
// view, and stops at the first one brighter than 40 of 255. A black image gives false, and so does
// an empty one, as the loops don't run.
bool hasPicture(const QImage& image) {
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 40)
                return true;
        }
    }
    return false;
}

class DemoPlayback : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so with media missing a test
    // ends here with the message instead of running into timeouts.
    void SetUp() override {
        const QString missing = DemoMedia::missingMessage();
        if (!missing.isEmpty())
            GTEST_FAIL() << missing.toStdString();
    }

    // After any manual clock: the live channel's time line starts with the service.
    void start(double adSignalInterval = 180) {
        DemoService::Options options;
        options.mediaDir = DemoMedia::directory();
        // Counted in seconds, like the clock: the ad test passes 4 and gets one signal for each
        // advance of 4.0.
        options.adSignalInterval = adSignalInterval;
        service = std::make_unique<DemoService>(TestSettings::defaults(), options);
        ASSERT_TRUE(service->listen());
    }

    // Needs start() first, since service is null until then. The path is appended as it stands, so
    // it begins with a slash and may carry a query.
    QUrl url(const QString& path) const { return QUrl(service->baseURL() + path); }

    // Belongs to the fixture and so outlives the locals of a test body: the player is destroyed
    // while the service still exists.
    std::unique_ptr<DemoService> service;
};

} // namespace

// One player goes through playing, seeking, switching audio, stopping and playing again, so a
// later stage depends on the state the earlier one left. The counts at the end cover the whole
// run.
TEST_F(DemoPlayback, PlaysTheEpisodeSeeksAndSwitchesToTheSecondAudioStream) {
    start();
    // The catalogue links episodes with their id; the stream is the same.
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/episode/manifest.mpd?id=42")));
    // Attached before play() and before the first wait, so that the counts and the order checked
    // below start with the first load.
    NotificationLog log(player.get(), player.get());
    auto* view = qobject_cast<VideoView*>(player->view());
    ASSERT_TRUE(view);
    view->resize(320, 180);
    view->show();
    player->play();

    ASSERT_TRUE(waitFor([&] { return log.firstPlayable() >= 0; }, 20000));
    EXPECT_EQ(log.count(PresentationInfoReadyNotification), 1);
    EXPECT_LT(log.indexOf(PresentationInfoReadyNotification), log.firstPlayable());
    // A moving position shows that the stream is really being played; the playable state alone
    // would not.
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > 1.0; }, 20000));
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);
    EXPECT_EQ(player->duration(), 144);
    // Buffered ahead of the position, never past the end.
    EXPECT_GT(player->playableDuration(), player->currentPlaybackTime());
    EXPECT_LE(player->playableDuration(), 144);
    ASSERT_TRUE(waitFor([&] { return view->hasFrame(); }));
    EXPECT_TRUE(hasPicture(view->grab().toImage()));

    player->setCurrentPlaybackTime(60);
    // Playing on from about 1 s could not reach 60.5 within the wait, so passing it proves the
    // seek. The bound of 70 below catches a landing too far on.
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() >= 60.5; }, 20000));
    EXPECT_LT(player->currentPlaybackTime(), 70);

    const auto english = streamOf(*player, MediaStreamTypeAudio, 0);
    const auto german = streamOf(*player, MediaStreamTypeAudio, 1);
    ASSERT_TRUE(english && german);
    // Checked before the switch, so that a changed order of streams in the manifest fails here and
    // not as a puzzling decoder error later.
    ASSERT_EQ(german->representations()[0]->codec(),
              StreamRepresentation::fourCharCode(QStringLiteral("ec-3")));
    // The flags only mark the choice; applyStreamSelection puts it into effect. Both are changed
    // before that call, so the switch costs one stall and not two.
    english->setSelected(false);
    german->setSelected(true);
    Error error;
    const int beforeSwitch = int(log.names.size());
    ASSERT_TRUE(player->applyStreamSelection(player->presentationInfo(), &error));
    // Playing stalls with the switch and is told to go on once the decoder does.
    EXPECT_EQ(player->loadState(), MPMovieLoadStateStalled);
    const double switchedAt = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 10000));
    // Exactly two changes are allowed: one stall and one return to playable. A repeated or
    // intermediate state would make the list longer and fail.
    EXPECT_EQ(loadStatesFrom(log, beforeSwitch),
              QList<unsigned>({MPMovieLoadStateStalled, player->loadState()}));
    // Measured from the position at the switch: switched at 61, it has to get past 63, so the new
    // track must keep playing and not just start.
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > switchedAt + 2; }, 20000));
    // The decoder's track is asked for through the concrete class. The cast is unchecked and
    // relies on initWithContentURL having made a streaming controller for this manifest. Tracks
    // count from 0, so 1 is the second audio stream.
    EXPECT_EQ(static_cast<StreamingMediaPlayerController&>(*player).decoderAudioTrack(), 1);
    EXPECT_TRUE(german->isSelected());
    EXPECT_FALSE(english->isSelected());
    EXPECT_TRUE(streamOf(*player, MediaStreamTypeVideo)->isSelected());
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePlaying);

    // Stopped, nothing is loaded to play; played again, it is told playable once more.
    const int beforeStop = int(log.names.size());
    player->stop();
    // Gives late notifications time to arrive. A stray load state after the stop would then show
    // up in the list compared below.
    spinEventLoop(200);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(player->loadState(), MPMovieLoadStateUnknown);
    EXPECT_EQ(loadStatesFrom(log, beforeStop), QList<unsigned>({MPMovieLoadStateUnknown}));
    // Its last picture stays, as a paused one does (a live channel stops for its ad breaks).
    EXPECT_TRUE(view->hasFrame());
    EXPECT_TRUE(hasPicture(view->grab().toImage()));
    player->play();
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 10000));
    // Still counted from before the stop: one entry for Unknown and one for playable again.
    // Starting anew must not add a stall or a second playable entry.
    EXPECT_EQ(loadStatesFrom(log, beforeStop).size(), 2);
    ASSERT_TRUE(
        waitFor([&] { return player->playbackState() == MPMoviePlaybackStatePlaying; }, 10000));
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
    EXPECT_EQ(log.count(PlayerFailureNotification), 0);
    // The waits read the log without a lock, which requires the notifications to come on the main
    // thread.
    EXPECT_EQ(log.offMainThread, 0);
}

// Seeks three times, to 60 playing, to 100 with a pause right behind it and to 30 while paused.
// Each must log one stall and then one playable state, whatever the player was doing.
TEST_F(DemoPlayback, ASeekLoadsOnceMorePlayingAndPaused) {
    start();
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/episode/manifest.mpd")));
    NotificationLog log(player.get(), player.get());
    player->play();
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 20000));
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > 0.5; }, 20000));

    // Playing: stalled at the seek, never told loaded inside it, playable once it plays on there.
    int before = int(log.names.size());
    player->setCurrentPlaybackTime(60);
    // Read without a wait in between: the seek has to set the stall before it returns. Otherwise
    // the old playable state would satisfy the next wait at once, before anything was loaded at
    // 60.
    EXPECT_EQ(player->loadState(), MPMovieLoadStateStalled);
    EXPECT_EQ(loadStatesFrom(log, before), QList<unsigned>({MPMovieLoadStateStalled}));
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 10000));
    EXPECT_EQ(loadStatesFrom(log, before),
              QList<unsigned>({MPMovieLoadStateStalled, player->loadState()}));
    EXPECT_GE(player->currentPlaybackTime(), 60);

    // A seek and a pause at once, as a resume does: loaded at the new place, paused.
    before = int(log.names.size());
    player->setCurrentPlaybackTime(100);
    // The pause comes while the seek is still loading and must not cancel it. As the position then
    // stands still, it can be held to 99.5 to 100.5.
    player->pause();
    EXPECT_EQ(player->loadState(), MPMovieLoadStateStalled);
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 10000));
    EXPECT_EQ(loadStatesFrom(log, before),
              QList<unsigned>({MPMovieLoadStateStalled, player->loadState()}));
    EXPECT_NEAR(player->currentPlaybackTime(), 100, 0.5);

    // Paused already: the same.
    before = int(log.names.size());
    player->setCurrentPlaybackTime(30);
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 10000));
    EXPECT_EQ(loadStatesFrom(log, before),
              QList<unsigned>({MPMovieLoadStateStalled, player->loadState()}));
    // Loading at the new place must not set a paused player playing.
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStatePaused);
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
}

TEST_F(DemoPlayback, ATextFragmentCarriesTheKnownCaptions) {
    start();
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/episode/manifest.mpd")));
    // The streams come from the manifest alone; play() is not called in this test.
    ASSERT_TRUE(waitFor([&] { return !player->presentationInfo()->streams().empty(); }, 10000));
    std::vector<std::shared_ptr<PresentationStream>> text;
    for (const auto& stream : player->presentationInfo()->streams()) {
        if (stream->type() == MediaStreamTypeText)
            text.push_back(stream);
    }
    // The order matters as well as the number, since the cursor below is made from text[0], the
    // English one.
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0]->representations()[0]->language(), QStringLiteral("eng"));
    EXPECT_EQ(text[1]->representations()[0]->language(), QStringLiteral("deu"));

    Error error;
    const auto cursor =
        player->fragmentCursorForRepresentation(text[0]->representations()[0], 0, &error);
    ASSERT_TRUE(cursor);
    // The cursor starts at the fragment for time 0. With fragments of 8 s, three steps lead over 8
    // and 16 to 24 s.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cursor->advance(&error));
    std::mutex mutex;
    std::optional<FragmentDescriptor> arrived;
    QByteArray document;
    ASSERT_TRUE(player->fetchFragmentDataAtCursor(
        cursor,
        [&](const std::shared_ptr<StreamRepresentation>&, const FragmentDescriptor& descriptor,
            const QByteArray& data, const Error& fetchError) {
            // Descriptor and data are written under one lock, and the wait looks under the same
            // lock. Once arrived is seen to be set, document is filled too.
            const std::lock_guard lock(mutex);
            EXPECT_TRUE(fetchError.isNull());
            arrived = descriptor;
            document = data;
        }));
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard lock(mutex);
        return arrived.has_value();
    }));
    // Caption 12 shows at 24 s: the first of the fourth fragment, timed from the fragment's start.
    EXPECT_EQ(arrived->startTime(), 24);
    EXPECT_EQ(arrived->duration(), 8);
    // A caption lasts 2 s, so 12 x 2 = 24 s is where number 12 begins. The 8 s fragment holds
    // numbers 12 to 15, and 16 already belongs to the next one, which the last two checks pin
    // down.
    const int at = document.indexOf(MediaRoutes::captionText(QStringLiteral("eng"), 12).toUtf8());
    ASSERT_GE(at, 0) << document.toStdString();
    // Searches backwards from the caption's text, because the begin attribute stands before the
    // text it times.
    EXPECT_TRUE(document.lastIndexOf(R"(begin="00:00:00.000")", at) >= 0);
    EXPECT_TRUE(document.contains(MediaRoutes::captionText(QStringLiteral("eng"), 15).toUtf8()));
    EXPECT_FALSE(document.contains(MediaRoutes::captionText(QStringLiteral("eng"), 16).toUtf8()));
}

TEST_F(DemoPlayback, TheLiveChannelSignalsAnAdByAGrowingList) {
    // Starts at the present time, with milliseconds divided into the seconds that advance() counts
    // in.
    ManualTimeSource time(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    start(4);
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/live/ch-one/manifest.mpd")));
    NotificationLog log(player.get(), player.get());
    ASSERT_TRUE(waitFor([&] { return log.count(PresentationInfoReadyNotification) == 1; }, 10000))
        << finishError(log).toStdString();
    ASSERT_TRUE(player->presentationInfo()->isLive());
    std::shared_ptr<PresentationStream> ads;
    for (const auto& stream : player->presentationInfo()->streams()) {
        // Subtitles are text streams too, so the type alone would not tell the ad list apart; the
        // name decides.
        if (stream->type() == MediaStreamTypeText && stream->name() == QLatin1String("ads"))
            ads = stream;
    }
    ASSERT_TRUE(ads);
    EXPECT_TRUE(ads->representations()[0]->fragments()->empty());
    // Listens to the stream itself and not to the player, as a change of the fragment list is
    // posted by the stream it happened to.
    NotificationLog adsLog(ads.get());

    time.advance(4.0);
    ASSERT_TRUE(waitFor([&] { return adsLog.count(FragmentListChangedNotification) == 1; }, 10000));
    EXPECT_EQ(adsLog.userInfos[0]
                  .value(FragmentListChangedStreamKey)
                  .value<std::shared_ptr<PresentationStream>>(),
              ads);
    const auto fragments = ads->representations()[0]->fragments();
    ASSERT_EQ(fragments->size(), 1u);
    EXPECT_EQ(fragments->front().duration(), MediaRoutes::kAdSignalDuration);
    // The signal lies at the live edge of the channel's time line, the one the subtitles are on.
    const auto subtitles =
        streamOf(*player, MediaStreamTypeText, 0)->representations()[0]->fragments();
    ASSERT_FALSE(subtitles->empty());
    // The edge is the end of the last subtitle fragment. If that one starts at 16 and lasts 8, the
    // edge is 24 and the signal may start between 14 and 34.
    EXPECT_NEAR(fragments->front().startTime(),
                subtitles->back().startTime() + subtitles->back().duration(), 10);

    // One signal per interval.
    time.advance(4.0);
    ASSERT_TRUE(waitFor([&] { return adsLog.count(FragmentListChangedNotification) == 2; }, 10000));
    EXPECT_EQ(ads->representations()[0]->fragments()->size(), 2u);
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
}

TEST_F(DemoPlayback, TheLiveChannelPlaysOnItsTimeLine) {
    start();
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/live/ch-two/manifest.mpd")));
    NotificationLog log(player.get(), player.get());
    player->play();
    ASSERT_TRUE(waitFor([&] { return log.firstPlayable() >= 0; }, 30000))
        << finishError(log).toStdString();
    EXPECT_LT(log.indexOf(PresentationInfoReadyNotification), log.firstPlayable());
    // A live channel has no known end, which is told as a duration of 0.
    EXPECT_EQ(player->duration(), 0);
    ASSERT_TRUE(
        waitFor([&] { return player->playbackState() == MPMoviePlaybackStatePlaying; }, 20000));
    // The channel's time line need not begin at 0 for the player, so progress is measured from the
    // first position read.
    const double first = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > first + 1; }, 20000));
    const auto subtitles =
        streamOf(*player, MediaStreamTypeText, 0)->representations()[0]->fragments();
    ASSERT_FALSE(subtitles->empty());
    const double edge = subtitles->back().startTime() + subtitles->back().duration();
    // The player may lag behind the newest fragment by what it buffers, hence the wide margin:
    // with the edge at 120, from 75 on is accepted.
    EXPECT_NEAR(player->currentPlaybackTime(), edge, 45);
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
    EXPECT_EQ(log.count(PlayerFailureNotification), 0);
}

TEST_F(DemoPlayback, TheLiveChannelResumesAtTheLiveEdgeAfterAStop) {
    start();
    const QUrl manifest = url(QStringLiteral("/media/live/ch-three/manifest.mpd"));
    auto player = MediaPlayerController::initWithContentURL(manifest);
    NotificationLog log(player.get(), player.get());
    player->play();
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 30000))
        << finishError(log).toStdString();
    ASSERT_TRUE(
        waitFor([&] { return player->playbackState() == MPMoviePlaybackStatePlaying; }, 20000));
    const double first = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > first + 1; }, 20000));

    const double stoppedAt = player->currentPlaybackTime();
    const double stoppedClock = Clock::now();
    // Taken before stop(), so that the Unknown state it causes is the first entry looked at below.
    const int beforeStop = int(log.names.size());
    player->stop();
    EXPECT_EQ(player->loadState(), MPMovieLoadStateUnknown);
    // As after an ad: the channel went on meanwhile.
    waitFor([&] { return Clock::now() > stoppedClock + 5; }, 10000);
    // Resuming must join the channel where it is now. Stopped at 100 with 5 s gone by, going on
    // from 100 would fail the check that resumed lies beyond 102.
    player->play();
    ASSERT_TRUE(waitFor([&] { return isPlayable(*player); }, 20000));
    ASSERT_TRUE(
        waitFor([&] { return player->playbackState() == MPMoviePlaybackStatePlaying; }, 20000));
    const double resumed = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > resumed + 0.5; }, 20000));
    // Asked for after the player has moved on, so that the position is compared with the edge of
    // that moment and not with the one before the stop.
    const double edge = DemoMedia::liveEdge(manifest);
    // Within one fragment (8 s) of the live edge, and nothing shown twice.
    EXPECT_NEAR(player->currentPlaybackTime(), edge, 8);
    EXPECT_GT(resumed, stoppedAt + 2);
    // The 99 stands in when the list is empty. Without it the default of 0 would pass for Unknown
    // though no change was logged.
    EXPECT_EQ(loadStatesFrom(log, beforeStop).value(0, 99u), MPMovieLoadStateUnknown);
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
    EXPECT_EQ(log.count(PlayerFailureNotification), 0);
}

// An age of 365 x 86400 = 31,536,000 s makes the times on the channel large. A single-precision
// float steps by 2 s there, and a 32-bit count of milliseconds overflows, so positions and
// subtitles would drift apart.
TEST_F(DemoPlayback, AYearOldChannelPlaysWithItsSubtitles) {
    start();
    auto player = MediaPlayerController::initWithContentURL(
        url(QStringLiteral("/media/live/ch-three/manifest.mpd?age=%1").arg(365 * 86400)));
    NotificationLog log(player.get(), player.get());
    player->play();
    ASSERT_TRUE(waitFor([&] { return log.firstPlayable() >= 0; }, 30000))
        << finishError(log).toStdString();
    ASSERT_TRUE(
        waitFor([&] { return player->playbackState() == MPMoviePlaybackStatePlaying; }, 20000));
    const double first = player->currentPlaybackTime();
    ASSERT_TRUE(waitFor([&] { return player->currentPlaybackTime() > first + 1; }, 20000));
    const auto text = streamOf(*player, MediaStreamTypeText, 0)->representations()[0];
    const auto subtitles = text->fragments();
    ASSERT_FALSE(subtitles->empty());
    const double edge = subtitles->back().startTime() + subtitles->back().duration();
    // Shows that the age in the address really reached the time line; otherwise the test would
    // pass on a young channel.
    EXPECT_GT(edge, 365 * 86400.0);
    EXPECT_NEAR(player->currentPlaybackTime(), edge, 45);

    // The subtitles of the time being played are there.
    Error error;
    const auto cursor =
        player->fragmentCursorForRepresentation(text, player->currentPlaybackTime(), &error);
    // A cursor alone is not enough: it must also stand on a fragment, or there would be nothing to
    // fetch.
    ASSERT_TRUE(cursor && cursor->currentDescriptor());
    std::mutex mutex;
    QByteArray document;
    ASSERT_TRUE(player->fetchFragmentDataAtCursor(
        cursor, [&](const std::shared_ptr<StreamRepresentation>&, const FragmentDescriptor&,
                    const QByteArray& data, const Error& fetchError) {
            const std::lock_guard lock(mutex);
            EXPECT_TRUE(fetchError.isNull());
            document = data;
        }));
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard lock(mutex);
        // Waits for content and not just for the reply, so an empty document runs into the timeout
        // and fails.
        return !document.isEmpty();
    }));
    EXPECT_TRUE(document.contains("Caption ")) << document.toStdString();
    EXPECT_EQ(log.count(MPMoviePlayerPlaybackDidFinishNotification), 0);
    EXPECT_EQ(log.count(PlayerFailureNotification), 0);
}

TEST_F(DemoPlayback, TheAdClipPlaysToItsEnd) {
    start();
    auto player =
        MediaPlayerController::initWithContentURL(url(QStringLiteral("/media/ad/manifest.mpd")));
    NotificationLog log(player.get(), player.get());
    player->play();
    ASSERT_TRUE(
        waitFor([&] { return log.count(MPMoviePlayerPlaybackDidFinishNotification) == 1; }, 40000));
    EXPECT_EQ(log.last(MPMoviePlayerPlaybackDidFinishNotification)
                  .value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey)
                  .toInt(),
              MPMovieFinishReasonPlaybackEnded);
    EXPECT_EQ(player->duration(), 10);
    // After the end the position stays near 10 and does not fall back to 0, even though the state
    // is Stopped.
    EXPECT_GT(player->currentPlaybackTime(), 9);
    EXPECT_EQ(player->playbackState(), MPMoviePlaybackStateStopped);
    EXPECT_EQ(log.count(PlayerFailureNotification), 0);
}
