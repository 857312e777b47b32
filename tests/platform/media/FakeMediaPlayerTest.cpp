/*
 * Scripts a player double and compares what it hands out, records, delivers and posts with what a
 * client of the real player would see. The first test goes through the MediaPlayerController
 * creation functions, the other two build the double directly and set its data, errors and
 * failures before acting. Fetches pile up until releaseFetches lets them complete, so checks
 * placed before that call see no delivery. Notifications are read back from a NotificationLog by
 * position, which makes the order of calls in the last test part of its expectations.
 */
#include "platform/media/StreamingMediaPlayerController.h"

#include "tests/platform/media/NotificationLog.h"
#include "tests/support/FakeMediaPlayerFactory.h"
#include "tests/support/QtPrinters.h"

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

// The double that the player session's tests stand on: made by the factory, held fetches
// released on a worker, and notifications like the real player's.

TEST(FakeMediaPlayer, TheFactoryMakesDoublesWhileItLives) {
    {
        // The block bounds the factory's life. Inside it both init() and initWithContentURL() give
        // doubles, kept in created() in the order they were made: plain is entry 0 and ad is what
        // last() returns.
        FakeMediaPlayerFactory factory;
        const auto plain = MediaPlayerController::init();
        const auto ad =
            MediaPlayerController::initWithContentURL(QUrl(QStringLiteral("http://ad.test/a.mpd")));
        ASSERT_EQ(factory.created().size(), 2u);
        EXPECT_EQ(plain.get(), factory.created()[0].get());
        EXPECT_EQ(factory.last()->contentURL(), QUrl(QStringLiteral("http://ad.test/a.mpd")));
        ad->play();
        ad->setCurrentPlaybackTime(12.5);
        // The log holds the method name and, where there is one, its argument. The URL given at
        // creation does not count as a call, so two entries are all there are.
        EXPECT_EQ(
            factory.last()->calls(),
            (QStringList{QStringLiteral("play"), QStringLiteral("setCurrentPlaybackTime 12.5")}));
    }
    // With the factory gone, init() must make the streaming player again. A double left installed
    // would turn this cast into null and leak into later tests of the same process.
    EXPECT_TRUE(dynamic_cast<StreamingMediaPlayerController*>(MediaPlayerController::init().get()));
}

TEST(FakeMediaPlayer, FetchesWaitForTheTestAndCompleteOnAWorker) {
    FakeMediaPlayerController player;
    auto representation =
        std::make_shared<StreamRepresentation>(QStringLiteral("eng"), 0, QStringLiteral("t"));
    // The first fragment gets data and the second an error. The third gets neither, because the
    // walk below has to end before it is fetched.
    representation->setFragments({{0, 8, QUrl(QStringLiteral("http://f.test/1"))},
                                  {8, 8, QUrl(QStringLiteral("http://f.test/2"))},
                                  {16, 8, QUrl(QStringLiteral("http://f.test/3"))}});
    const auto stream = std::make_shared<PresentationStream>(
        MediaStreamTypeText, QStringLiteral("subs"),
        std::vector<std::shared_ptr<StreamRepresentation>>{representation});
    player.setPresentation(false, {stream});
    player.setFragmentData(QUrl(QStringLiteral("http://f.test/1")), "<tt>one</tt>");
    const Error gone(NSURLErrorDomain, NSURLErrorTimedOut);
    player.setFragmentError(QUrl(QStringLiteral("http://f.test/2")), gone);

    // Completions run on a worker, hence the lock. The checks after releaseFetches read the vector
    // without waiting, so they count on that call returning only once its completions have run.
    std::mutex mutex;
    std::vector<std::tuple<double, QByteArray, Error, bool>> arrived;
    const auto completion = [&](const std::shared_ptr<StreamRepresentation>&,
                                const FragmentDescriptor& descriptor, const QByteArray& data,
                                const Error& error) {
        const std::lock_guard lock(mutex);
        arrived.emplace_back(descriptor.startTime(), data, error,
                             QThread::currentThread() != QCoreApplication::instance()->thread());
    };
    // The walk stops at the first failing step, as a real walk may.
    const Error broken(MediaPlayerErrorDomain, MediaPlayerErrorEndOfFragments);
    player.setAdvanceFailsAfter(1, broken);
    Error error;
    const auto cursor = player.fragmentCursorForRepresentation(representation, 0, &error);
    ASSERT_TRUE(cursor);
    int steps = 0;
    // The fragment at 0 is fetched and the first advance works, making steps 1. The fragment at 8
    // is fetched and the second advance fails, so two fetches are pending and the one at 16 was
    // not reached.
    while (cursor->currentDescriptor()) {
        player.fetchFragmentDataAtCursor(cursor, completion);
        if (!cursor->advance(&error))
            break;
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(error, broken);
    EXPECT_EQ(player.pendingFetchCount(), 2);
    EXPECT_TRUE(arrived.empty());

    // An argument limits how many held fetches complete, oldest first; without one the rest go.
    // The result is the number released.
    EXPECT_EQ(player.releaseFetches(1), 1);
    EXPECT_EQ(player.releaseFetches(), 1);
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[0], std::make_tuple(0.0, QByteArray("<tt>one</tt>"), Error(), true));
    EXPECT_EQ(arrived[1], std::make_tuple(8.0, QByteArray(), gone, true));

    player.setCursorError(broken);
    EXPECT_EQ(player.fragmentCursorForRepresentation(representation, 0, &error), nullptr);
}

TEST(FakeMediaPlayer, PostsLikeTheRealPlayer) {
    FakeMediaPlayerController player;
    NotificationLog log(&player, &player);
    const auto ads = std::make_shared<PresentationStream>(
        MediaStreamTypeText, QStringLiteral("ads"),
        std::vector<std::shared_ptr<StreamRepresentation>>{
            std::make_shared<StreamRepresentation>(QString(), 0)});
    player.setPresentation(true, {ads});
    // This log watches the stream, not the player, because a changed fragment list is posted with
    // the stream as its object. That is why it is missing from the player's list below.
    NotificationLog adsLog(ads.get());

    player.postPresentationInfoReady();
    player.setLoadState(MPMovieLoadStatePlayable | MPMovieLoadStateStalled);
    player.play();
    player.stop();
    player.postFailure(Error(MediaPlayerErrorDomain, MediaPlayerErrorDecodingFailed));
    player.postFinished(MPMovieFinishReasonPlaybackError,
                        Error(NSURLErrorDomain, NSURLErrorTimedOut));
    player.appendFragments(ads, {{100, 2}});

    // By position: 0 described, 1 load state set, 2 play, 3 and 4 stop, 5 failure, 6 finish. The
    // indexes in the checks below depend on stop posting two changes, playback state first and
    // load state second.
    EXPECT_EQ(
        log.names,
        (QStringList{PresentationInfoReadyNotification, MPMoviePlayerLoadStateDidChangeNotification,
                     MPMoviePlayerPlaybackStateDidChangeNotification,
                     MPMoviePlayerPlaybackStateDidChangeNotification,
                     MPMoviePlayerLoadStateDidChangeNotification, PlayerFailureNotification,
                     MPMoviePlayerPlaybackDidFinishNotification}));
    // Playable is 1 and stalled is 4, so both bits together read 5.
    EXPECT_EQ(log.loadStates[1], 5u);
    EXPECT_EQ(log.playbackStates[2], MPMoviePlaybackStatePlaying);
    EXPECT_EQ(log.playbackStates[3], MPMoviePlaybackStateStopped);
    // Stopped, nothing stays loaded.
    EXPECT_EQ(log.loadStates[4], MPMovieLoadStateUnknown);
    EXPECT_EQ(log.userInfos[6].value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt(), 1);
    EXPECT_EQ(log.userInfos[6]
                  .value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey)
                  .value<Error>()
                  .code(),
              NSURLErrorTimedOut);
    ASSERT_EQ(adsLog.count(FragmentListChangedNotification), 1);
    EXPECT_EQ(adsLog.userInfos[0]
                  .value(FragmentListChangedStreamKey)
                  .value<std::shared_ptr<PresentationStream>>(),
              ads);
    EXPECT_EQ(ads->representations()[0]->fragments()->size(), 1u);

    // A player that cannot start finishes inside play().
    log.names.clear();
    // Just the names were cleared, so the log's other lists no longer line up with them and must
    // not be indexed from here on. The finish comes without a playback state change before it.
    player.setPlayFailsWith(Error(MediaPlayerErrorDomain, MediaPlayerErrorNoContent));
    player.play();
    EXPECT_EQ(log.names, QStringList{MPMoviePlayerPlaybackDidFinishNotification});
}
