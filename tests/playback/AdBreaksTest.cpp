/*
 * Runs the ad scheduler inside a real player manager, with fake players, a recording delegate and
 * a clock moved by hand. A check compares each break's start time with the main player's time and
 * queues the ad start on the event loop; the start makes a player through the factory, stops the
 * main presentation and posts a status. When the ad ends or fails, the next due break starts or
 * the main presentation resumes. The second fixture feeds the same scheduler from a live
 * presentation's ad stream, whose fragments are fetched and turned into breaks.
 */
#include "playback/AdNotificationHandler.h"
#include "playback/QVRPlayerManager.h"

#include "core/model/QVRChannel.h"
#include "platform/foundation/NotificationCenter.h"

#include "tests/playback/PlayerTestSupport.h"
#include "tests/support/FakeMediaPlayerFactory.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

const QString kAd = QStringLiteral("http://media.test/ad/manifest.mpd");

class AdBreaksTest : public ::testing::Test {
protected:
    // The calls recorded while the main player is prepared are cleared last, so that each test
    // sees just what its own steps cause.
    void SetUp() override {
        auto channel = std::make_shared<QVRChannel>();
        channel->setChannelID("1");
        channel->setLiveStreamUrlPremium("http://media.test/live/1/manifest.mpd");
        manager.setResource(channel);
        manager.setDelegate(&delegate);
        main = std::make_shared<FakeMediaPlayerController>();
        main->setFollowsCommands(false);
        delegate.name(main, "M");
        manager.preparePlayer(main, QVRPlayerActionStart);
        NotificationCenter::defaultCenter().addObserver(
            &observer, AdNotificationHandlerDidChangeStatus, handler(),
            [this](const Notification& n) {
                statuses << n.userInfo.value(AdPlaybackStatusKey).toString();
            });
        delegate.calls.clear();
        main->clearCalls();
    }
    // The callback writes to statuses, which is declared after the manager and therefore destroyed
    // before it. Without the removal, a status posted while the manager goes away would be
    // appended to a dead list.
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(&observer); }

    AdNotificationHandler* handler() { return manager.adNotificationHandler(); }

    // One check period of the scheduler, with the queued ad starts run.
    void tick(double mainTime) {
        // The order matters. The time is set first because the check reads it, and the events run
        // last because the check does not start an ad itself but queues the start.
        main->setTime(mainTime);
        time.advance(0.5);
        QCoreApplication::processEvents();
    }

    // Ad players in the order the factory made them, so index 1 is the second ad started. Null
    // when that many have not been made. The main player is built by the fixture and is not among
    // them.
    std::shared_ptr<FakeMediaPlayerController> adPlayer(std::size_t i) const {
        return i < players.created().size() ? players.created()[i] : nullptr;
    }

    // Clock and factory come before the manager so that they exist when it is built and outlive
    // it.
    ManualTimeSource time{5000};
    FakeMediaPlayerFactory players;
    QVRPlayerManager manager;
    RecordingDelegate delegate;
    std::shared_ptr<FakeMediaPlayerController> main;
    QStringList statuses;
    QObject observer;
};

} // namespace

TEST_F(AdBreaksTest, ABreakStartsAtTheFirstCheckAfterItsTime) {
    EXPECT_FALSE(handler()->hasCheckTimer());
    handler()->insertAdBreak(kAd, 131);
    EXPECT_TRUE(handler()->hasCheckTimer());
    // The loop steps by half a second from 100.5 and ends with the first status, so mainTime tells
    // which check started the ad: 131.0, where the time equals the start, and not 131.5. Halves
    // are exact in a double, so the sum can be compared for equality. The bound of 200 ends the
    // loop if no ad ever starts.
    double mainTime = 100;
    while (statuses.isEmpty() && mainTime < 200) {
        mainTime += 0.5;
        tick(mainTime);
    }
    EXPECT_EQ(mainTime, 131.0);
    EXPECT_EQ(statuses, QStringList({"Playing"}));
    ASSERT_EQ(players.created().size(), 1u);
    EXPECT_EQ(adPlayer(0)->contentURL(), QUrl(kAd));
    EXPECT_EQ(adPlayer(0)->calls(), QStringList({"play"}));
    EXPECT_EQ(handler()->adPresentationPlayer(), adPlayer(0));
    EXPECT_TRUE(handler()->isAdPlaying());
    // The position at which the main presentation was left is held for the length of the ad.
    // Afterwards it goes back to -1, which stands for no stored time.
    EXPECT_EQ(handler()->mainPresentationPlaybackTime(), 131.0);
    EXPECT_TRUE(handler()->adBreaks().empty());
    // The session stops the main presentation and tells its screen.
    EXPECT_EQ(main->calls(), QStringList({"stop"}));
    EXPECT_EQ(delegate.calls.filter("didChangeAd"),
              QStringList({"didChangeAdPlaybackStatus NO next null(M)"}));
    EXPECT_FALSE(manager.isProgressTimerRunning());

    // The ad ends: "Stop", the main presentation plays again, the stored time is cleared.
    main->clearCalls();
    delegate.calls.clear();
    adPlayer(0)->postFinished(MPMovieFinishReasonPlaybackEnded);
    EXPECT_EQ(statuses, QStringList({"Playing", "Stop"}));
    EXPECT_EQ(main->calls(), QStringList({"play"}));
    EXPECT_EQ(delegate.calls, QStringList({"didChangeAdPlaybackStatus YES next null(M)"}));
    EXPECT_FALSE(handler()->isAdPlaying());
    EXPECT_EQ(handler()->mainPresentationPlaybackTime(), -1.0);
    // The player of the finished ad stays in place, so its presence does not mean that an ad is
    // running; isAdPlaying tells that.
    EXPECT_EQ(handler()->adPresentationPlayer(), adPlayer(0));
}

TEST_F(AdBreaksTest, TwoDueBreaksPlayBackToBackWithOneStop) {
    handler()->insertAdBreak(kAd + "?first", 150);
    handler()->insertAdBreak(kAd + "?second", 160);
    // This one step passes both 150 and 160, and still a single player is made, for the break
    // inserted first.
    tick(200);
    ASSERT_EQ(players.created().size(), 1u);
    EXPECT_EQ(adPlayer(0)->contentURL(), QUrl(kAd + "?first"));

    // Nothing else starts while an ad plays, even a break that is long due.
    handler()->insertAdBreak(kAd + "?third", 0);
    tick(201);
    tick(202);
    EXPECT_EQ(players.created().size(), 1u);

    adPlayer(0)->postFinished(MPMovieFinishReasonPlaybackEnded);
    // The end of an ad only queues the next start, so the events have to run before the next
    // player exists.
    QCoreApplication::processEvents();
    ASSERT_EQ(players.created().size(), 2u);
    // The third break has start time 0 and so has been due for longer, but it was inserted later.
    // The second goes first, so here the order of insertion decides and not the start time.
    EXPECT_EQ(adPlayer(1)->contentURL(), QUrl(kAd + "?second"));
    EXPECT_EQ(adPlayer(0)->callCount("stop"), 2);

    // A failing ad ends like a finished one.
    adPlayer(1)->postFailure(Error("MediaPlayerErrorDomain", 4));
    QCoreApplication::processEvents();
    ASSERT_EQ(players.created().size(), 3u);
    adPlayer(2)->postFinished(MPMovieFinishReasonPlaybackError, Error("MediaPlayerErrorDomain", 3));
    QCoreApplication::processEvents();
    // Three starts and one Stop: the main presentation resumes only when no due break is left,
    // which is why it gets a single play.
    EXPECT_EQ(statuses, QStringList({"Playing", "Playing", "Playing", "Stop"}));
    EXPECT_EQ(main->callCount("play"), 1);
}

TEST_F(AdBreaksTest, OneDueBreakNeverStartsTwoAds) {
    handler()->insertAdBreak(kAd, 10);
    handler()->insertAdBreak(kAd, 15);
    main->setTime(20);
    EXPECT_TRUE(handler()->checkAdBreakAvailability());
    // Queued, not started: the ad plays from its start on.
    EXPECT_FALSE(handler()->isAdPlaying());
    // At 20 the break at 15 is due as well. With a start already queued, the second check has to
    // decline, or both ads would start in the same run of the event loop.
    EXPECT_FALSE(handler()->checkAdBreakAvailability());
    QCoreApplication::processEvents();
    EXPECT_EQ(players.created().size(), 1u);
    EXPECT_EQ(statuses, QStringList({"Playing"}));
    EXPECT_TRUE(handler()->isAdPlaying());
}

TEST_F(AdBreaksTest, LaterBreaksPlayAfterTheFirstAdsEnded) {
    handler()->insertAdBreak(kAd, 100);
    tick(100);
    adPlayer(0)->postFinished(MPMovieFinishReasonPlaybackEnded);
    ASSERT_EQ(statuses, QStringList({"Playing", "Stop"}));

    // Placed after the time stored at the first ad: due once the playback gets there.
    handler()->insertAdBreak(kAd, 160);
    // Half a second before the start time the break is not due; at 160 exactly it is, so the
    // comparison includes equality.
    tick(159.5);
    EXPECT_EQ(players.created().size(), 1u);
    tick(160);
    EXPECT_EQ(players.created().size(), 2u);
}

TEST_F(AdBreaksTest, StopActionDuringAnAdResetsTheScheduler) {
    handler()->insertAdBreak(kAd, 10);
    // Stays in the list while the first ad plays, so that the empty list below shows that the stop
    // also drops breaks still waiting for their time.
    handler()->insertAdBreak(kAd, 900);
    tick(20);
    ASSERT_TRUE(handler()->isAdPlaying());
    main->clearCalls();

    // With a null player the action goes to what is playing now. That is the ad, which gets the
    // stop; the main player was already stopped when the ad started and must not be called again.
    manager.preparePlayer(nullptr, QVRPlayerActionStop);
    EXPECT_TRUE(main->calls().isEmpty());
    EXPECT_TRUE(manager.isPaused());
    EXPECT_TRUE(manager.isStopped());
    EXPECT_EQ(adPlayer(0)->callCount("stop"), 1);
    EXPECT_FALSE(handler()->isAdPlaying());
    EXPECT_FALSE(handler()->hasCheckTimer());
    EXPECT_TRUE(handler()->adBreaks().empty());
    EXPECT_EQ(handler()->mainPresentationPlaybackTime(), -1.0);

    // A late end of the stopped ad does not restart the stopped playback.
    adPlayer(0)->postFinished(MPMovieFinishReasonUserExited);
    // The action posts no Stop of its own. In the tests above Stop goes together with the main
    // presentation resuming, and here nothing resumes.
    EXPECT_EQ(statuses, QStringList({"Playing"}));
    EXPECT_EQ(main->callCount("play"), 0);

    // A later insert starts the checks anew.
    handler()->insertAdBreak(kAd, 30);
    EXPECT_TRUE(handler()->hasCheckTimer());
    tick(30);
    EXPECT_EQ(players.created().size(), 2u);
}

TEST_F(AdBreaksTest, AResetCancelsAnAdThatWasAboutToStart) {
    handler()->insertAdBreak(kAd, 10);
    main->setTime(20);
    ASSERT_TRUE(handler()->checkAdBreakAvailability());
    // The check has returned true, so a start is waiting on the event loop. After the reset that
    // start must come to nothing: no player is made and no status is posted.
    handler()->resetAdNotificationHandler();
    QCoreApplication::processEvents();
    EXPECT_TRUE(players.created().empty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(handler()->isAdPlaying());
}

TEST_F(AdBreaksTest, AStopBeforeTheQueuedAdStartStopsTheMainPresentation) {
    handler()->insertAdBreak(kAd, 10);
    main->setTime(20);
    ASSERT_TRUE(handler()->checkAdBreakAvailability());
    // Unlike in a stop during an ad, the main presentation is still running here, so the main
    // player is the one to be stopped, and the start already queued must then do nothing.
    manager.preparePlayer(nullptr, QVRPlayerActionStop);
    EXPECT_EQ(main->calls(), QStringList({"stop"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(players.created().empty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(handler()->isAdPlaying());
    EXPECT_TRUE(manager.isStopped());
}

TEST_F(AdBreaksTest, AStopAnsweringTheAdStartLeavesTheAdStopped) {
    // The stop arrives from inside the ad start, in the very delegate call that announces it. The
    // start has to take notice of it once the call returns and not go on to play the ad.
    delegate.onCall = [this](const QString& call) {
        if (call.startsWith("didChangeAdPlaybackStatus NO"))
            manager.preparePlayer(nullptr, QVRPlayerActionStop);
    };
    handler()->insertAdBreak(kAd, 10);
    tick(20);
    ASSERT_EQ(players.created().size(), 1u);
    EXPECT_EQ(adPlayer(0)->callCount("play"), 0);
    EXPECT_FALSE(handler()->isAdPlaying());
    EXPECT_FALSE(handler()->hasCheckTimer());
    // Its late end is not heard: nothing resumes the stopped playback.
    adPlayer(0)->postFinished(MPMovieFinishReasonUserExited);
    EXPECT_EQ(statuses, QStringList({"Playing"}));
    EXPECT_EQ(main->callCount("play"), 0);
    EXPECT_TRUE(manager.isStopped());
}

TEST_F(AdBreaksTest, AnAdThatFailsInsidePlayEndsAtOnce) {
    // The error is set as the factory makes the player, before the handler calls play, so the
    // failure comes while the handler is still starting the ad. Playing must still be reported
    // before Stop, and the main presentation resumed once.
    players.setOnCreate([](FakeMediaPlayerController& ad) {
        ad.setPlayFailsWith(Error(MediaPlayerErrorDomain, MediaPlayerErrorNoContent));
    });
    handler()->insertAdBreak(kAd, 10);
    tick(20);
    ASSERT_EQ(players.created().size(), 1u);
    EXPECT_EQ(statuses, QStringList({"Playing", "Stop"}));
    EXPECT_FALSE(handler()->isAdPlaying());
    EXPECT_EQ(main->callCount("play"), 1);

    // The scheduler goes on: the next break plays.
    players.setOnCreate({});
    handler()->insertAdBreak(kAd, 30);
    tick(30);
    ASSERT_EQ(players.created().size(), 2u);
    EXPECT_EQ(adPlayer(1)->callCount("play"), 1);
    EXPECT_TRUE(handler()->isAdPlaying());
}

TEST_F(AdBreaksTest, BreaksWithoutAnAdURLAreNotQueued) {
    // Refused at the insert itself, so not even the check timer is started.
    handler()->insertAdBreak(QString(), 10);
    EXPECT_TRUE(handler()->adBreaks().empty());
    EXPECT_FALSE(handler()->hasCheckTimer());
}

TEST_F(AdBreaksTest, InsertsFromAWorkerThreadReachTheListOnTheMainThread) {
    // The worker has finished when wait returns, yet the list is still empty: the insert is only
    // posted from there and is carried out when the main thread runs its events.
    std::unique_ptr<QThread> worker(QThread::create([this] { handler()->insertAdBreak(kAd, 42); }));
    worker->start();
    worker->wait();
    EXPECT_TRUE(handler()->adBreaks().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(handler()->adBreaks().size(), 1u);
    EXPECT_EQ(handler()->adBreaks()[0].startTime(), 42.0);
    EXPECT_EQ(handler()->adBreaks()[0].contentURL(), kAd);
    EXPECT_TRUE(handler()->hasCheckTimer());
}

namespace {

// Plays the part of a server. A test first describes the presentation, then signals fragments on
// its ad stream and delivers their fetches; what comes out is read as the start times of the
// breaks.
class AdSignalTest : public AdBreaksTest {
protected:
    // Has to run before signal, which appends to the stream made here. With live false the
    // presentation is on demand.
    void describe(bool live) {
        ads = stream(MediaStreamTypeText, "ads", {representation("ads", "", 0, 0, 30)});
        main->setPresentation(
            live, {stream(MediaStreamTypeVideo, "video", {representation("v", "")}), ads});
        main->postPresentationInfoReady();
    }
    // The address ends in the start time, so a test can name the one fetch it expects or wants to
    // fail.
    void signal(double start, double duration) {
        main->appendFragments(
            ads, {FragmentDescriptor(start, duration,
                                     QUrl(QStringLiteral("http://ads.test/%1").arg(start)))});
    }
    // Two steps: releasing the fetches runs their completions, and the events then carry the
    // results to the main thread, where the breaks are added.
    void deliver() {
        main->releaseFetches();
        QCoreApplication::processEvents();
    }
    std::vector<double> breakTimes() const {
        std::vector<double> times;
        for (const AdBreak& b : manager.adNotificationHandler()->adBreaks())
            times.push_back(b.startTime());
        return times;
    }
    std::shared_ptr<PresentationStream> ads;
};

} // namespace

TEST_F(AdSignalTest, AFragmentThatHasNotEndedSchedulesABreakThirtySecondsLater) {
    // The current settings are shared by the process, so the test puts the defaults back at its
    // end.
    BuildSettings settings = TestSettings::defaults();
    settings.adManifestURL = kAd;
    BuildSettings::setCurrent(settings);
    describe(true);
    main->setLoadState(MPMovieLoadStatePlayable, false);
    main->setTime(101);
    // The fragment lasts from 100 to 102 and has not ended at 101, so it gives a break at 101 + 30
    // = 131.
    signal(100, 2);
    EXPECT_EQ(main->pendingFetchURLs(), QList<QUrl>({QUrl("http://ads.test/100")}));
    deliver();
    EXPECT_EQ(breakTimes(), std::vector<double>({131.0}));
    EXPECT_EQ(handler()->adBreaks()[0].contentURL(), kAd);

    // The list changes again: the walk starts over, but a fragment schedules one break only.
    main->setTime(103);
    // This fragment lies ahead of the playback time 103 and gives 103 + 30 = 133. The break is
    // counted from the playback time and not from the fragment's start, so the two fragments
    // signalled next, still at 103, both give 133 again.
    signal(140, 30);
    deliver();
    EXPECT_EQ(breakTimes(), std::vector<double>({131.0, 133.0}));
    signal(200, 30);
    signal(230, 30);
    deliver();
    EXPECT_EQ(breakTimes(), std::vector<double>({131.0, 133.0, 133.0, 133.0}));
    BuildSettings::setCurrent(TestSettings::defaults());
}

TEST_F(AdSignalTest, EndedFragmentsFailedFetchesAndUnplayableTimes) {
    describe(true);
    main->setLoadState(MPMovieLoadStatePlayable, false);
    main->setTime(103);
    // Ended at 102, before the playback time 103, so it gives no break.
    signal(100, 2);
    deliver();
    EXPECT_TRUE(breakTimes().empty());

    // The fragment at 300 is still ahead of 103, so it is the failed fetch and not its time that
    // keeps the break away.
    main->setFragmentError(QUrl("http://ads.test/300"),
                           Error(NSURLErrorDomain, NSURLErrorTimedOut));
    signal(300, 30);
    deliver();
    EXPECT_TRUE(breakTimes().empty());

    // Not playable, there is no time to place a break after: the walk waits until the player
    // plays again, and the signal is placed after the time it plays at then.
    main->setLoadState(MPMovieLoadStateStalled, false);
    signal(400, 30);
    // While the player is stalled not even the fetch is sent, so the delivery below has nothing to
    // release.
    EXPECT_EQ(main->pendingFetchCount(), 0);
    deliver();
    EXPECT_TRUE(breakTimes().empty());
    // The fragment lasts from 400 to 430 and so has not ended at 410. The break is placed at 410 +
    // 30 = 440; counted from the time at which the signal arrived, it would have been 133.
    main->setTime(410);
    main->setLoadState(MPMovieLoadStatePlayable);
    deliver();
    EXPECT_EQ(breakTimes(), std::vector<double>({440.0}));
}

TEST_F(AdSignalTest, WithoutAnAdURLTheChannelPlaysOn) {
    BuildSettings settings = TestSettings::defaults();
    settings.adManifestURL.clear();
    BuildSettings::setCurrent(settings);
    describe(true);
    main->setLoadState(MPMovieLoadStatePlayable, false);
    main->setTime(101);
    signal(100, 30);
    deliver();
    EXPECT_TRUE(breakTimes().empty());
    EXPECT_FALSE(handler()->hasCheckTimer());
    // Well past 101 + 30 = 131, where a break would have been due.
    tick(200);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(main->calls().filter("stop").isEmpty());
    BuildSettings::setCurrent(TestSettings::defaults());
}

TEST_F(AdSignalTest, AFragmentThatArrivedBeforeAResetAddsNoBreakAfterIt) {
    // Two ways to end the playback; each must drop a result that is already on its way.
    const std::pair<const char*, std::function<void()>> resets[] = {
        {"Stop", [this] { manager.preparePlayer(nullptr, QVRPlayerActionStop); }},
        {"resetPlayer", [this] { manager.resetPlayer(); }},
    };
    for (const auto& [name, reset] : resets) {
        SCOPED_TRACE(name);
        // The round before has stopped or reset the playback, so each one begins with an emptied
        // manager and scheduler and a main player of its own.
        manager.resetPlayer();
        handler()->resetAdNotificationHandler();
        main = std::make_shared<FakeMediaPlayerController>();
        main->setFollowsCommands(false);
        manager.preparePlayer(main, QVRPlayerActionStart);
        describe(true);
        main->setLoadState(MPMovieLoadStatePlayable, false);
        main->setTime(101);
        signal(100, 30);
        // The completion has run on its worker, its result not yet on the main thread.
        ASSERT_EQ(main->releaseFetches(), 1);
        // The result now waits as an event, which the reset cannot rely on coming before it.
        // Handling it afterwards must neither add a break nor start the check timer.
        reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(breakTimes().empty());
        EXPECT_FALSE(handler()->hasCheckTimer());
    }
}

TEST_F(AdSignalTest, OnDemandAndResetPlayersAreNotWatched) {
    describe(false);
    signal(0, 30);
    // On demand, the fragment is not even fetched, although it has not ended.
    EXPECT_EQ(main->pendingFetchCount(), 0);

    manager.resetPlayer();
    main = std::make_shared<FakeMediaPlayerController>();
    main->setFollowsCommands(false);
    manager.preparePlayer(main, QVRPlayerActionStart);
    describe(true);
    main->setLoadState(MPMovieLoadStatePlayable, false);
    signal(10, 30);
    ASSERT_EQ(main->pendingFetchCount(), 1);
    // A completion after the reset schedules nothing.
    manager.resetPlayer();
    // Here the fetch is still pending at the reset and completes only now, one stage later than in
    // the test before.
    deliver();
    EXPECT_TRUE(breakTimes().empty());
}
