/*
 * Drives the session with a fake player that records its commands and a clock the test moves by
 * hand, so state changes, fetches and timer ticks happen when a test asks for them. Many tests
 * adopt the main player, describe its streams, then push a state or call the manager, and compare
 * the player's calls and the delegate's calls with expected lists. make() tells the fake not to
 * follow commands, so a play or stop alone reports no state. forget() drops what the preparation
 * recorded.
 */
#include "playback/QVRPlayerManager.h"

#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "platform/media/AudioSession.h"
#include "playback/AdNotificationHandler.h"
#include "playback/CaptionEntry.h"
#include "playback/CaptionList.h"

#include "tests/playback/PlayerTestSupport.h"
#include "tests/support/FakeMediaPlayerController.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Wait.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kEpisodeURL = QStringLiteral("http://media.test/episode/manifest.mpd");

// Wraps the paragraphs in a minimal TTML document. Only the default namespace is declared, so
// element names in the paragraphs need no prefix.
QByteArray ttml(const QString& paragraphs) {
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tt xmlns=\"http://www.w3.org/ns/ttml\">"
                "<body><div>") +
            paragraphs + QStringLiteral("</div></body></tt>"))
        .toUtf8();
}

class PlayerManagerTest : public ::testing::Test {
protected:
    // The audio session is shared by the whole process, so it is reset for each test to begin with
    // the same category.
    void SetUp() override {
        AudioSession::resetForTesting();
        auto episode = std::make_shared<QVREpisode>();
        episode->setVideoStreamURL(kEpisodeURL);
        manager.setResource(episode);
        manager.setDelegate(&delegate);
    }

    // A player that takes commands without changing its state, which leaves it to the test when a
    // state is reported. It is named at once, so that its first delegate call already carries the
    // tag.
    std::shared_ptr<FakeMediaPlayerController> make(const QString& tag) {
        auto player = std::make_shared<FakeMediaPlayerController>();
        player->setFollowsCommands(false);
        delegate.name(player, tag);
        return player;
    }

    // Makes main the session's player and forgets the calls this causes, so a test sees only what
    // it brings about itself.
    void adopt() {
        manager.preparePlayer(main, QVRPlayerActionStart);
        forget();
    }

    // Caption texts and errors are left alone: a test that compares those clears them itself.
    void forget() {
        delegate.calls.clear();
        delegate.times.clear();
        main->clearCalls();
    }

    // Video, audio A (mp4a), B (ec-3) and C (mp4a), text with English, no language and German.
    void describe(bool live = false, bool withAds = false) {
        // The ec-3 audio and the text without a language are there to be left out by the sort. The
        // fragment counts 3 for English and 2 for German make the five fetches that the tests
        // expect; the 3 fragments without a language must not be requested.
        std::vector<std::shared_ptr<PresentationStream>> streams{
            stream(MediaStreamTypeVideo, "video", {representation("v", "", fourCC("avc1"))}),
            stream(MediaStreamTypeAudio, "A", {representation("a", "eng", fourCC("mp4a"))}),
            stream(MediaStreamTypeAudio, "B", {representation("b", "deu", fourCC("ec-3"))}),
            stream(MediaStreamTypeAudio, "C", {representation("c", "nor", fourCC("mp4a"))}),
            stream(MediaStreamTypeText, "subtitles",
                   {representation("en", "eng", fourCC("stpp"), 3),
                    representation("none", "", 0, 3),
                    representation("de", "deu", fourCC("stpp"), 2)}),
        };
        if (withAds)
            streams.push_back(
                stream(MediaStreamTypeText, "ads", {representation("ads", "", 0, 0, 30)}));
        // One video and one audio stream start out selected. The background test depends on the
        // first flag and the audio selection test on both.
        streams[0]->setSelected(true);
        streams[1]->setSelected(true);
        main->setPresentation(live, streams);
        // Posted last, because this is what makes the manager read the streams, and they have to
        // be in place by then.
        main->postPresentationInfoReady();
    }

    // Returns the presentation's own stream object, so a flag changed through it is the flag the
    // manager sees. Null when no stream has the name.
    std::shared_ptr<PresentationStream> streamNamed(const QString& name) const {
        for (const auto& s : main->presentationInfo()->streams()) {
            if (s->name() == name)
                return s;
        }
        return nullptr;
    }

    // Declared before the manager, so the manual clock is in place before the manager exists and
    // is still there when it is destroyed.
    ManualTimeSource time{1000};
    QVRPlayerManager manager;
    RecordingDelegate delegate;
    // Has to come after delegate, because make() names the new player in it and members are
    // initialized in the order of their declaration.
    std::shared_ptr<FakeMediaPlayerController> main = make("M");
};

} // namespace

// A new manager counts as paused but not as stopped, although it has no player. The next test uses
// this as its PausedWithoutMain setup.
TEST_F(PlayerManagerTest, InitialState) {
    EXPECT_TRUE(manager.isPaused());
    EXPECT_FALSE(manager.isStopped());
    EXPECT_FALSE(manager.isCaptionEnabled());
    EXPECT_FALSE(manager.isCaptionRetrived());
    EXPECT_FALSE(manager.mainPresentationPlayer());
    EXPECT_FALSE(manager.isProgressTimerRunning());
    EXPECT_FALSE(manager.isCaptionTimerRunning());
    ASSERT_NE(manager.adNotificationHandler(), nullptr);
    EXPECT_EQ(manager.adNotificationHandler()->adPlaybackState(), AdPlaybackStateIdle);
}

// The table holds these rules: pause, stop and toggle act on the main player even when another is
// passed, which is then only named to the delegate. A start with a player adopts that player in
// either state. Starting while playing or pausing while paused does nothing. A stop works while
// paused too and makes no delegate call of its own.
TEST_F(PlayerManagerTest, ActionsByStateAndPlayer) {
    // The setups are reached through the manager's own calls. PausedWithoutMain is simply a new
    // manager; PlayingWithoutMain is a playing one that was reset, since a reset drops the player
    // but keeps the flags.
    enum Setup { PlayingWithMain, PausedWithMain, PlayingWithoutMain, PausedWithoutMain };
    struct Case {
        const char* name;
        // An int, so that rows can also pass numbers such as 7 and -1, which act as a toggle.
        int action;
        Setup setup;
        bool passPlayer;
        bool paused, stopped;
        QStringList mainCalls;
        QStringList delegateCalls;
    };
    const QStringList none;
    // What an adoption reports, with the new player in all three calls. The rows that expect it
    // also expect no command to the old main player, not even a stop.
    const QStringList adoption{"didResetPlayer(P)", "didStartPreparingPlayer(P)",
                               "willStartPlaybackInPlayer(P)"};
    // clang-format off
    const Case cases[] = {
        {"start resumes when paused", QVRPlayerActionStart, PausedWithMain, false, false, false, {"play"}, {"willStartPlaybackInPlayer(null)"}},
        {"start while playing", QVRPlayerActionStart, PlayingWithMain, false, false, false, none, none},
        {"start without a main player", QVRPlayerActionStart, PausedWithoutMain, false, false, false, none, {"willStartPlaybackInPlayer(null)"}},
        {"start with a player adopts it", QVRPlayerActionStart, PlayingWithMain, true, false, false, none, adoption},
        {"start with a player while paused", QVRPlayerActionStart, PausedWithMain, true, false, false, none, adoption},
        {"pause while playing", QVRPlayerActionPause, PlayingWithMain, false, true, false, {"pause"}, {"didPausePlayer(null)"}},
        {"pause names the given player", QVRPlayerActionPause, PlayingWithMain, true, true, false, {"pause"}, {"didPausePlayer(P)"}},
        {"pause while paused", QVRPlayerActionPause, PausedWithMain, false, true, false, none, none},
        {"pause without a main player", QVRPlayerActionPause, PlayingWithoutMain, false, true, false, none, {"didPausePlayer(null)"}},
        {"stop while playing", QVRPlayerActionStop, PlayingWithMain, false, true, true, {"stop"}, none},
        {"stop while paused", QVRPlayerActionStop, PausedWithMain, false, true, true, {"stop"}, none},
        {"stop without a main player", QVRPlayerActionStop, PlayingWithoutMain, false, true, true, none, none},
        {"start hidden adopts", QVRPlayerActionStartHidden, PausedWithMain, true, false, false, none, adoption},
        {"start hidden without a player", QVRPlayerActionStartHidden, PausedWithMain, false, true, false, none, none},
        {"toggle pauses", QVRPlayerActionToggle, PlayingWithMain, false, true, false, {"pause"}, {"didPausePlayer(null)"}},
        {"toggle resumes", QVRPlayerActionToggle, PausedWithMain, false, false, false, {"play"}, {"willStartPlaybackInPlayer(null)"}},
        {"toggle resumes naming the player", QVRPlayerActionToggle, PausedWithMain, true, false, false, {"play"}, {"willStartPlaybackInPlayer(P)"}},
        {"7 toggles", 7, PlayingWithMain, false, true, false, {"pause"}, {"didPausePlayer(null)"}},
        {"-1 toggles", -1, PausedWithMain, false, false, false, {"play"}, {"willStartPlaybackInPlayer(null)"}},
        {"toggle without a main player", 4, PausedWithoutMain, false, false, false, none, {"willStartPlaybackInPlayer(null)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own manager and recorder, so no flag or player carries over from the
        // row before. Only the fixture's resource is shared.
        QVRPlayerManager fresh;
        RecordingDelegate recorder;
        fresh.setDelegate(&recorder);
        fresh.setResource(manager.resource());
        const auto mainPlayer = make("M");
        recorder.name(mainPlayer, "M");
        // The player is adopted in every setup but one; pausing and resetting then build on the
        // playing state this leaves.
        if (c.setup != PausedWithoutMain)
            fresh.preparePlayer(mainPlayer, QVRPlayerActionStart);
        if (c.setup == PausedWithMain)
            fresh.preparePlayer(nullptr, QVRPlayerActionPause);
        if (c.setup == PlayingWithoutMain)
            fresh.resetPlayer();
        const auto given = make("P");
        recorder.name(given, "P");
        // Cleared after the setup, so that the comparison covers only the action under test.
        recorder.calls.clear();
        mainPlayer->clearCalls();

        fresh.preparePlayer(c.passPlayer ? given : nullptr, c.action);

        EXPECT_EQ(fresh.isPaused(), c.paused);
        EXPECT_EQ(fresh.isStopped(), c.stopped);
        EXPECT_EQ(mainPlayer->calls(), c.mainCalls);
        EXPECT_EQ(recorder.calls, c.delegateCalls);
    }
}

// The hook takes a snapshot at each delegate call: what the player had been told by then, the
// audio category and whether the progress timer was on. This fixes the order of the steps and not
// just that they happened.
TEST_F(PlayerManagerTest, AdoptingAPlayerFollowsItsSteps) {
    QStringList seen;
    delegate.onCall = [&](const QString& call) {
        seen << call + " after [" + main->calls().join(", ") + "]" + " category " +
                    AudioSession::sharedInstance().category() + " progress " +
                    (manager.isProgressTimerRunning() ? "on" : "off");
    };
    manager.preparePlayer(main, QVRPlayerActionStartHidden);
    // These three commands reach the player after didResetPlayer and before
    // didStartPreparingPlayer, and by then the category has changed to playback. play follows only
    // after that, and the progress timer is on before willStartPlaybackInPlayer goes out.
    const QString set = "setShouldAutoplay 1, setScalingMode 1, setContentURL " + kEpisodeURL;
    EXPECT_EQ(seen, QStringList({
                        "didResetPlayer(M) after [] category " + AVAudioSessionCategorySoloAmbient +
                            " progress off",
                        "didStartPreparingPlayer(M) after [" + set + "] category " +
                            AVAudioSessionCategoryPlayback + " progress off",
                        "willStartPlaybackInPlayer(M) after [" + set + ", play] category " +
                            AVAudioSessionCategoryPlayback + " progress on",
                    }));
    EXPECT_EQ(manager.mainPresentationPlayer(), main);
    // The hidden start takes the same steps as a plain one and in addition hides the player's
    // view.
    EXPECT_TRUE(main->view()->isHidden());
    EXPECT_FALSE(manager.isPaused());
    EXPECT_FALSE(manager.isStopped());
}

TEST_F(PlayerManagerTest, ResetDropsThePlayerAndItsListsAndASecondResetDoesNothing) {
    adopt();
    describe();
    manager.toggleCaption();
    manager.enableCaptionAtIndex(0);
    ASSERT_TRUE(manager.isCaptionTimerRunning());
    // Kept for the comparison after the reset: the chosen captions stay although captionLists() is
    // emptied.
    const auto chosen = manager.curCaption();
    forget();
    // The stop's state change reaches nobody.
    main->setFollowsCommands(true);

    manager.resetPlayer();
    EXPECT_EQ(main->calls(), QStringList({"stop"}));
    EXPECT_FALSE(manager.mainPresentationPlayer());
    EXPECT_FALSE(manager.isCaptionEnabled());
    EXPECT_FALSE(manager.isCaptionRetrived());
    EXPECT_FALSE(manager.isCaptionTimerRunning());
    EXPECT_FALSE(manager.isProgressTimerRunning());
    EXPECT_TRUE(manager.captionLanguages().isEmpty());
    EXPECT_TRUE(manager.captionLists().empty());
    EXPECT_TRUE(manager.audioStreams().empty());
    EXPECT_TRUE(manager.videoStreams().empty());
    // Kept: the resource, the flags, the chosen captions.
    EXPECT_TRUE(manager.resource());
    // This would be true if the manager had still heard the player stop, because a reported
    // Stopped state sets both the paused and the stopped flag.
    EXPECT_FALSE(manager.isPaused());
    EXPECT_EQ(manager.curCaption(), chosen);
    EXPECT_TRUE(delegate.calls.isEmpty());

    // The old player is no longer heard.
    main->setLoadState(MPMovieLoadStatePlayable);
    main->postFinished(MPMovieFinishReasonPlaybackEnded);
    EXPECT_TRUE(delegate.calls.isEmpty());

    // There is no main player left, so the old one gets no second stop.
    manager.resetPlayer();
    EXPECT_EQ(main->calls(), QStringList({"stop"}));
}

// Adopting a second player does not stop the first; only the listening moves over. Both then
// report a playable load state, and only the new player's report reaches the delegate.
TEST_F(PlayerManagerTest, APlayerReplacedWithoutAResetIsNoLongerHeard) {
    adopt();
    const auto next = make("N");
    manager.preparePlayer(next, QVRPlayerActionStart);
    EXPECT_TRUE(main->calls().isEmpty());
    delegate.calls.clear();
    main->setLoadState(MPMovieLoadStatePlayable);
    next->setLoadState(MPMovieLoadStatePlayable);
    EXPECT_EQ(delegate.calls, QStringList({"didFinishLoadingPlayer(N)"}));
}

// The episode ID 5000000001 does not fit in 32 bits, so a narrower type on the way would change
// the text. IDs that were not set print as "(null)". The channel has two URLs and the premium one
// is used. Other resources, and none at all, give null strings and not an error.
TEST_F(PlayerManagerTest, ResourceURLAndDescription) {
    auto episode = std::make_shared<QVREpisode>();
    episode->setVideoStreamURL("http://media.test/e.mpd");
    episode->setEpisodeID(5000000001LL);
    episode->setSeasonID(7);
    auto channel = std::make_shared<QVRChannel>();
    channel->setChannelID("3");
    channel->setLiveStreamURL("http://media.test/plain.mpd");
    channel->setLiveStreamUrlPremium("http://media.test/live/3.mpd");
    struct Case {
        const char* name;
        std::shared_ptr<MappedObject> resource;
        QString url;
        QString description;
    };
    const Case cases[] = {
        {"episode", episode, "http://media.test/e.mpd",
         "EpisodeID:5000000001 SeasonID:7 SeriesID:(null) ChannelID:(null)"},
        {"channel", channel, "http://media.test/live/3.mpd", "ChannelID:3"},
        {"something else", std::make_shared<MappedObject>(), QString(), QString()},
        {"nothing", nullptr, QString(), QString()},
    };
    for (const Case& c : cases) {
        manager.setResource(c.resource);
        EXPECT_EQ(manager.resourceURL(), c.url) << c.name;
        EXPECT_EQ(manager.resourceDescription(), c.description) << c.name;
        // A null QString equals an empty one, so the comparison above cannot tell them apart and
        // null is checked on its own.
        EXPECT_EQ(manager.resourceURL().isNull(), c.url.isNull()) << c.name;
    }
}

TEST_F(PlayerManagerTest, SortingTheStreams) {
    adopt();
    describe();
    ASSERT_EQ(manager.videoStreams().size(), 1u);
    ASSERT_EQ(manager.audioStreams().size(), 2u);
    // B is left out because of its ec-3 codec, so the positions in this list differ from those in
    // the presentation: C is the third audio stream but has row 1.
    EXPECT_EQ(manager.audioStreams()[0]->name(), "A");
    EXPECT_EQ(manager.audioStreams()[1]->name(), "C");
    EXPECT_EQ(manager.captionLanguages(), QStringList({"eng", "deu"}));
    // Three text representations give two lists, because the one without a language gets none.
    EXPECT_EQ(manager.captionLists().size(), 2u);
    EXPECT_TRUE(manager.isCaptionRetrived());
    // Each language is read from its own representation, every fragment requested at once.
    EXPECT_EQ(main->pendingFetchURLs(),
              QList<QUrl>({QUrl("http://fragments.test/en/0"), QUrl("http://fragments.test/en/1"),
                           QUrl("http://fragments.test/en/2"), QUrl("http://fragments.test/de/0"),
                           QUrl("http://fragments.test/de/1")}));

    // Sorted once per player.
    main->postPresentationInfoReady();
    // The count is still 3 + 2. Reading the streams again would have requested the same fragments
    // a second time.
    EXPECT_EQ(main->pendingFetchCount(), 5);
    EXPECT_EQ(manager.audioStreams().size(), 2u);
}

// The fragments end differently: en/1 and de/0 hold a caption, en/2 holds bytes that are not
// UTF-8, en/0 fails with a timeout and de/1 has no answer set. A bad fragment adds no caption and
// does not keep the others of its language from being read.
TEST_F(PlayerManagerTest, CaptionFragmentsFillTheirOwnLanguage) {
    main->setFragmentData(
        QUrl("http://fragments.test/en/1"),
        ttml(R"(<p region="r" begin="00:00:01" end="00:00:03">One<br />two</p>)"));
    main->setFragmentData(QUrl("http://fragments.test/de/0"),
                          ttml(R"(<p region="r" begin="0.5s" end="2s">Eins</p>)"));
    main->setFragmentData(QUrl("http://fragments.test/en/2"), QByteArray("\xff\xfe<tt>", 6));
    main->setFragmentError(QUrl("http://fragments.test/en/0"),
                           Error(NSURLErrorDomain, NSURLErrorTimedOut));
    adopt();
    describe();
    // Nothing is delivered before this call. It completes the waiting fetches and returns how many
    // there were.
    EXPECT_EQ(main->releaseFetches(), 5);

    const auto english = manager.captionLists()[0]->captions();
    ASSERT_EQ(english.size(), 1u);
    // Caption times count from the start of their fragment: en/1 starts at 10 s, so a begin of 1 s
    // becomes 11 and an end of 3 s becomes 13. The German fragment starts at 0, so its 0.5 s stays
    // as it is.
    EXPECT_DOUBLE_EQ(english[0]->startTime(), 11.0);
    EXPECT_DOUBLE_EQ(english[0]->endTime(), 13.0);
    EXPECT_EQ(english[0]->text(), "One\ntwo");
    const auto german = manager.captionLists()[1]->captions();
    ASSERT_EQ(german.size(), 1u);
    EXPECT_EQ(german[0]->text(), "Eins");
    EXPECT_DOUBLE_EQ(german[0]->startTime(), 0.5);
}

// A break gives exactly one newline whether it closes itself, has an end tag, carries an attribute
// or has a prefix. The element <brand/> only begins with the same letters, so it adds nothing and
// the text around it joins up as "Brandnew".
TEST_F(PlayerManagerTest, EveryFormOfTheLineBreakIsANewline) {
    main->setFragmentData(QUrl("http://fragments.test/en/0"),
                          ttml(R"(<p region="r" begin="1s" end="2s">One<br/>two</p>
                                  <p region="r" begin="2s" end="3s">One<br></br>two</p>
                                  <p region="r" begin="3s" end="4s">One<br xml:id="b1" />two</p>
                                  <p region="r" begin="4s" end="5s">One<tt:br/>two</p>
                                  <p region="r" begin="5s" end="6s">Brand<brand/>new</p>)"));
    adopt();
    describe();
    main->releaseFetches();
    const auto english = manager.captionLists()[0]->captions();
    ASSERT_EQ(english.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(english[i]->text(), "One\ntwo") << i;
    EXPECT_EQ(english[4]->text(), "Brandnew");
}

// The five fetches are still waiting when their player is dropped and complete only when the next
// player has lists of its own. The new list has the same language and position as the old one, so
// a completion that looked up its list by either would put the old caption there.
TEST_F(PlayerManagerTest, LateCompletionsNeverReachTheNextPlayersLists) {
    main->setFragmentData(QUrl("http://fragments.test/en/0"),
                          ttml(R"(<p region="r" begin="1s" end="2s">Old player</p>)"));
    adopt();
    describe();
    ASSERT_EQ(main->pendingFetchCount(), 5);
    manager.resetPlayer();

    const auto next = make("N");
    manager.preparePlayer(next, QVRPlayerActionStart);
    // This representation has no fragments, so a caption that turns up in its list could only come
    // from the old player.
    next->setPresentation(
        false, {stream(MediaStreamTypeText, "subtitles", {representation("x", "eng", 0, 0)})});
    next->postPresentationInfoReady();
    ASSERT_EQ(manager.captionLists().size(), 1u);

    EXPECT_EQ(main->releaseFetches(), 5);
    EXPECT_TRUE(manager.captionLists()[0]->captions().empty());
}

// Position and duration are reported only when the load state has the playable or the playthrough
// bit; otherwise both are zero, while playTime still gives the playable duration. An infinite
// duration gives a max of 0 and lets the position go on. In the playable row 75.5 s reads "01:15"
// and 3725.25 s reads "01:02:05".
TEST_F(PlayerManagerTest, ProgressTickDictionary) {
    adopt();
    main->setTime(75.5);
    main->setDuration(3725.25);
    main->setPlayableDuration(90);
    struct Case {
        unsigned loadState;
        double duration;
        QVariantMap expected;
    };
    const Case cases[] = {
        {MPMovieLoadStateUnknown,
         3725.25,
         {{"min", "0.000000"},
          {"max", "0.000000"},
          {"cur", "0.000000"},
          {"passedTime", "00:00"},
          {"totalTime", "00:00"},
          {"playTime", "90.000000"}}},
        {MPMovieLoadStateStalled,
         3725.25,
         {{"min", "0.000000"},
          {"max", "0.000000"},
          {"cur", "0.000000"},
          {"passedTime", "00:00"},
          {"totalTime", "00:00"},
          {"playTime", "90.000000"}}},
        {MPMovieLoadStatePlayable,
         3725.25,
         {{"min", "0.000000"},
          {"max", "3725.250000"},
          {"cur", "75.500000"},
          {"passedTime", "01:15"},
          {"totalTime", "01:02:05"},
          {"playTime", "90.000000"}}},
        {MPMovieLoadStatePlaythroughOK,
         std::numeric_limits<double>::infinity(),
         {{"min", "0.000000"},
          {"max", "0.000000"},
          {"cur", "75.500000"},
          {"passedTime", "01:15"},
          {"totalTime", "00:00"},
          {"playTime", "90.000000"}}},
    };
    for (const Case& c : cases) {
        // With false the fake takes the state without announcing it, so the one report counted
        // below comes from handleUpdateUITimer() alone.
        main->setLoadState(c.loadState, false);
        main->setDuration(c.duration);
        delegate.times.clear();
        manager.handleUpdateUITimer();
        ASSERT_EQ(delegate.times.size(), 1);
        EXPECT_EQ(delegate.times[0], c.expected) << "load state " << c.loadState;
    }
}

TEST_F(PlayerManagerTest, ProgressTimerTicksEveryHalfSecond) {
    adopt();
    EXPECT_TRUE(manager.isProgressTimerRunning());
    // The adoption has already started the timer. Switching it on again must not add a second one:
    // 2 s at half a second each give 4 ticks and not 8.
    manager.setProgressTimerTo(true);
    time.advance(2.0);
    EXPECT_EQ(delegate.times.size(), 4);
    manager.setProgressTimerTo(false);
    // Switching off twice is allowed, and no tick is left over for the next 2 s.
    manager.setProgressTimerTo(false);
    time.advance(2.0);
    EXPECT_EQ(delegate.times.size(), 4);
    manager.setCaptionTimerTo(true);
    manager.setCaptionTimerTo(true);
    time.advance(1.0);
    // The caption timer runs every tenth of a second, so 1 s gives 10 updates even though it was
    // switched on twice. No captions are chosen, so each update carries a null text.
    EXPECT_EQ(delegate.calls.count("didUpdateCaptionsInPlayer nil(M)"), 10);
}

// Seconds are cut and not rounded, so 59.9 gives "00:59". Hours appear from 3600 s on and do not
// wrap at a day: 25 * 3600 + 61 is 25 hours, 1 minute and 1 second. Negative, NaN and infinite
// values give "00:00", which also covers a duration that is not known.
TEST(QVRPlayerManagerText, TimeFormat) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {59.9, "00:59"},
        {60, "01:00"},
        {3599, "59:59"},
        {3600, "01:00:00"},
        {25 * 3600 + 61, "25:01:01"},
        {-5, "00:00"},
        {std::nan(""), "00:00"},
        {std::numeric_limits<double>::infinity(), "00:00"},
        {360000, "100:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QVRPlayerManager::stringFromNSTimeInterval(c.seconds), c.text) << c.seconds;
}

TEST_F(PlayerManagerTest, LoadStateNotifications) {
    adopt();
    // Switched off by hand, to show that the playthrough state leaves the timer off and the
    // playable one turns it on again.
    manager.setProgressTimerTo(false);
    main->setLoadState(MPMovieLoadStatePlaythroughOK);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(manager.isProgressTimerRunning());

    main->setLoadState(MPMovieLoadStatePlayable);
    EXPECT_EQ(delegate.calls, QStringList({"didFinishLoadingPlayer(M)"}));
    EXPECT_TRUE(manager.isProgressTimerRunning());

    delegate.calls.clear();
    // With both bits set the two reports go out in this order, and the stall has the last word on
    // the timer, which ends up off.
    main->setLoadState(MPMovieLoadStatePlayable | MPMovieLoadStateStalled);
    EXPECT_EQ(delegate.calls,
              QStringList({"didFinishLoadingPlayer(M)", "playbackDidStallInPlayer(M)"}));
    EXPECT_FALSE(manager.isProgressTimerRunning());
}

// Of the states in the table only Playing is passed on to the delegate. Stopped sets both flags,
// Paused and Interrupted set the paused one, and seeking or an unknown number such as 9 leaves
// both as they were.
TEST_F(PlayerManagerTest, PlaybackStateNotifications) {
    adopt();
    struct Case {
        int state;
        // Playing starts out paused to show that it clears the flag, and seeking forward does so
        // to show that the flag stays set.
        bool startPaused;
        bool paused, stopped;
        QStringList calls;
    };
    const Case cases[] = {
        {MPMoviePlaybackStateStopped, false, true, true, {}},
        {MPMoviePlaybackStatePlaying, true, false, false, {"playbackDidResumeInPlayer(M)"}},
        {MPMoviePlaybackStatePaused, false, true, false, {}},
        {MPMoviePlaybackStateInterrupted, false, true, false, {}},
        {MPMoviePlaybackStateSeekingForward, true, true, false, {}},
        {MPMoviePlaybackStateSeekingBackward, false, false, false, {}},
        {9, false, false, false, {}},
    };
    for (const Case& c : cases) {
        // Start from a known state: playing, or paused by the user.
        main->setPlaybackState(MPMoviePlaybackStatePlaying);
        // The pause goes through the manager, so its flag changes while the fake, which does not
        // follow commands, still has its Playing state.
        if (c.startPaused)
            manager.preparePlayer(nullptr, QVRPlayerActionPause);
        delegate.calls.clear();
        main->setPlaybackState(c.state);
        EXPECT_EQ(manager.isPaused(), c.paused) << c.state;
        EXPECT_EQ(manager.isStopped(), c.stopped) << c.state;
        EXPECT_EQ(delegate.calls, c.calls) << c.state;
    }
}

// Both a finish and a failure stop the session, but only the finish ends the listening to the
// player. For a finish with an error the delegate gets the error first and the finish after it,
// and an error without details is replaced by a general one.
TEST_F(PlayerManagerTest, FinishAndFailure) {
    struct Case {
        const char* name;
        int reason;
        Error error;
        QStringList calls;
        // Left null where no error is expected; the check of the recorded error is skipped for
        // those rows.
        QString domain;
        qint64 code;
    };
    const Error decoding = mediaPlayerError(MediaPlayerErrorDecodingFailed, "bad media");
    const Case cases[] = {
        {"ended", MPMovieFinishReasonPlaybackEnded, {}, {"playbackFinishedInPlayer(M)"}, {}, 0},
        {"user exited", MPMovieFinishReasonUserExited, {}, {"playbackFinishedInPlayer(M)"}, {}, 0},
        {"error",
         MPMovieFinishReasonPlaybackError,
         decoding,
         {"didReceiveError(M)", "playbackFinishedInPlayer(M)"},
         MediaPlayerErrorDomain,
         MediaPlayerErrorDecodingFailed},
        // An error finish without its error still reports one.
        {"error without details",
         MPMovieFinishReasonPlaybackError,
         {},
         {"didReceiveError(M)", "playbackFinishedInPlayer(M)"},
         MediaPlayerErrorDomain,
         MediaPlayerErrorResourceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's player is no longer heard after its finish, so each row adopts a new
        // one. adopt() works on the main member, which is why that is replaced and not a local
        // variable used.
        manager.resetPlayer();
        main = make("M");
        adopt();
        delegate.errors.clear();
        main->postFinished(c.reason, c.error);
        EXPECT_TRUE(manager.isStopped());
        EXPECT_EQ(delegate.calls, c.calls);
        if (!c.domain.isNull()) {
            ASSERT_EQ(delegate.errors.size(), 1);
            EXPECT_EQ(delegate.errors[0].domain(), c.domain);
            EXPECT_EQ(delegate.errors[0].code(), c.code);
        }
        // Nothing more is heard of this player.
        delegate.calls.clear();
        main->setLoadState(MPMovieLoadStatePlayable);
        main->postFailure(decoding);
        EXPECT_TRUE(delegate.calls.isEmpty());
    }

    manager.resetPlayer();
    main = make("M");
    adopt();
    delegate.errors.clear();
    const Error live = mediaPlayerError(MediaPlayerErrorOperationNotValidInState, "live");
    main->postFailure(live);
    EXPECT_TRUE(manager.isStopped());
    ASSERT_EQ(delegate.errors.size(), 1);
    EXPECT_EQ(delegate.errors[0], live);
    // A failure keeps the registrations.
    main->setLoadState(MPMovieLoadStatePlayable);
    // Only the last call is compared, because the list still holds what the failure itself
    // reported.
    EXPECT_EQ(delegate.calls.last(), "didFinishLoadingPlayer(M)");
}

// The switch and the chosen language are separate. A language can be chosen only while the switch
// is on, and the caption timer runs only when both are in place. Turning the switch on before the
// languages are known still works but reports that none were found.
TEST_F(PlayerManagerTest, CaptionSwitchAndLanguages) {
    adopt();
    // No languages yet: the switch flips and says so.
    manager.toggleCaption();
    EXPECT_TRUE(manager.isCaptionEnabled());
    EXPECT_EQ(delegate.calls, QStringList({"didFailToFindCaptionsForPlayer(M)"}));
    manager.toggleCaption();
    EXPECT_FALSE(manager.isCaptionEnabled());

    main->setFragmentData(QUrl("http://fragments.test/de/0"),
                          ttml(R"(<p region="r" begin="1s" end="3s">Hallo</p>)"));
    describe();
    main->releaseFetches();
    delegate.calls.clear();

    // Captions are off at this point, so the choice is ignored and not kept for later.
    manager.enableCaptionAtIndex(1);
    EXPECT_FALSE(manager.curCaption());
    manager.toggleCaption();
    // Both calls go out although no language is chosen yet. The timer stays off until
    // enableCaptionAtIndex() picks one.
    EXPECT_EQ(delegate.calls, QStringList({"willEnableCaptionsTimerInPlayer(M)",
                                           "readyToShowCaptionsInPlayer(M)"}));
    EXPECT_TRUE(manager.isCaptionEnabled());
    EXPECT_FALSE(manager.isCaptionTimerRunning());

    delegate.calls.clear();
    // There are two languages, so 2 is the first index past the end. An index out of range changes
    // nothing and makes no delegate call.
    manager.enableCaptionAtIndex(2);
    manager.enableCaptionAtIndex(-1);
    EXPECT_TRUE(delegate.calls.isEmpty());
    manager.enableCaptionAtIndex(1);
    EXPECT_EQ(manager.curCaption(), manager.captionLists()[1]);
    EXPECT_TRUE(manager.isCaptionTimerRunning());
    EXPECT_EQ(delegate.calls, QStringList({"didEnableCaptionsForPlayer(M)"}));

    // The caption runs from 1 s to 3 s. The tick at 2.0 reports it and the tick at exactly 3.0
    // reports a null text, so the end time no longer belongs to the caption. Each advance of 0.1 s
    // gives one tick.
    main->setTime(2.0);
    delegate.captionTexts.clear();
    time.advance(0.1);
    main->setTime(3.0);
    time.advance(0.1);
    EXPECT_EQ(delegate.captionTexts, QStringList({"Hallo", QString()}));

    delegate.calls.clear();
    // Turning the captions off stops the timer and sends one null text, without which the last
    // caption would stay on screen.
    manager.toggleCaption();
    EXPECT_FALSE(manager.isCaptionEnabled());
    EXPECT_FALSE(manager.isCaptionTimerRunning());
    EXPECT_EQ(delegate.calls, QStringList({"willEnableCaptionsTimerInPlayer(M)",
                                           "didUpdateCaptionsInPlayer nil(M)"}));
}

TEST_F(PlayerManagerTest, AudioSelection) {
    adopt();
    describe();
    const auto a = streamNamed("A");
    const auto b = streamNamed("B");
    const auto c = streamNamed("C");
    // B cannot be chosen through the manager but may be selected in the player, so a switch has to
    // clear its flag as well.
    b->setSelected(true);
    ASSERT_TRUE(manager.isProgressTimerRunning());

    // Rows count the offered streams A and C, so row 1 is C. The second path lies in section 1 and
    // does not count as an audio choice, or A would have been selected.
    manager.selectTracksFromArray(
        {IndexPath::indexPathForRow(1, 0), IndexPath::indexPathForRow(0, 1)});
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(c->isSelected());
    EXPECT_TRUE(streamNamed("video")->isSelected());
    EXPECT_EQ(main->callCount("applyStreamSelection"), 1);
    // The delegate hears of the switch once, and the ticks are held back until the player reports
    // a playable load state.
    EXPECT_EQ(delegate.calls, QStringList({"didDisableTrackSelectionInPlayer(M)"}));
    EXPECT_FALSE(manager.isProgressTimerRunning());

    // The same choice again changes no flag and applies nothing.
    manager.selectTracksFromArray({IndexPath::indexPathForRow(1, 0)});
    EXPECT_EQ(main->callCount("applyStreamSelection"), 1);
    // With nothing switched the player reports no new load state: a playable one keeps ticking.
    main->setLoadState(MPMovieLoadStatePlayable, false);
    manager.selectTracksFromArray({IndexPath::indexPathForRow(1, 0)});
    EXPECT_TRUE(manager.isProgressTimerRunning());
    // A switch the player refuses leaves it playable too.
    main->setStreamSelectionResult(false, Error(MediaPlayerErrorDomain, 7));
    manager.selectTracksFromArray({IndexPath::indexPathForRow(0, 0)});
    // The refused switch was still tried, so the count goes from 1 to 2.
    EXPECT_EQ(main->callCount("applyStreamSelection"), 2);
    EXPECT_TRUE(manager.isProgressTimerRunning());
    // One it takes stalls it (as the real player does) and the ticks wait for it to go on.
    main->setStreamSelectionResult(true);
    // Set without an announcement, so that the timer is stopped by the selection itself, which
    // finds the player stalled, and not by a stall report.
    main->setLoadState(MPMovieLoadStateStalled, false);
    manager.selectTracksFromArray({IndexPath::indexPathForRow(1, 0)});
    EXPECT_FALSE(manager.isProgressTimerRunning());
    main->setLoadState(MPMovieLoadStatePlayable);
    EXPECT_TRUE(manager.isProgressTimerRunning());

    // A row past the list does nothing at all.
    delegate.calls.clear();
    manager.setProgressTimerTo(true);
    // Two streams are offered, so 2 is the first row past the end. It leaves the current choice,
    // the timer and the delegate untouched.
    manager.selectTracksFromArray({IndexPath::indexPathForRow(2, 0)});
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(manager.isProgressTimerRunning());
    EXPECT_TRUE(c->isSelected());
}

TEST_F(PlayerManagerTest, SeekingAndBackground) {
    adopt();
    describe();
    forget();
    // The timer is switched off and the load state is set without an announcement, so the timer
    // can only be running later because the seek started it.
    manager.setProgressTimerTo(false);
    main->setLoadState(MPMovieLoadStatePlayable, false);
    manager.setPlaybackTime(3725.5, true);
    EXPECT_EQ(main->calls(), QStringList({"setCurrentPlaybackTime 3725.5"}));
    EXPECT_TRUE(manager.isProgressTimerRunning());
    ASSERT_EQ(delegate.times.size(), 1);
    // A seek with true reports at once and gives only the new position: 3725.5 s is 1 hour, 2
    // minutes and 5 seconds. It has no "max", which tells it apart from a tick.
    EXPECT_EQ(delegate.times[0], QVariantMap({{"cur", "3725.500000"}, {"passedTime", "01:02:05"}}));

    manager.setPlaybackTime(10, false);
    // Still the one report from the first seek: with false none is sent.
    EXPECT_EQ(delegate.times.size(), 1);

    // On demand with a selected video stream, the background pauses.
    manager.appDidEnterBackground();
    EXPECT_TRUE(manager.isPaused());
    EXPECT_EQ(main->callCount("pause"), 1);

    // Without a selected video stream it does not.
    manager.preparePlayer(nullptr, QVRPlayerActionStart);
    // The session was started again just above, so isPaused() below shows whether going to the
    // background paused it a second time.
    streamNamed("video")->setSelected(false);
    manager.appDidEnterBackground();
    EXPECT_FALSE(manager.isPaused());

    // No main player: the time callback still goes out.
    manager.resetPlayer();
    delegate.times.clear();
    manager.setPlaybackTime(5, true);
    EXPECT_EQ(delegate.times.size(), 1);
}

TEST_F(PlayerManagerTest, LivePresentationsIgnoreSeeksAndTheBackground) {
    adopt();
    // The video stream is selected here as well, so it is being live, and not a missing video,
    // that keeps the background from pausing.
    describe(true);
    forget();
    // The report is asked for with true, yet for a live presentation neither the seek nor the
    // report goes out.
    manager.setPlaybackTime(30, true);
    manager.appDidEnterBackground();
    EXPECT_TRUE(main->calls().isEmpty());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_FALSE(manager.isPaused());
}

TEST_F(PlayerManagerTest, ADestroyedDelegateIsNeverCalled) {
    {
        // Destroyed at the end of the block while the manager still has it set. Nobody calls
        // setDelegate(nullptr), so the manager has to notice this by itself.
        RecordingDelegate shortLived;
        manager.setDelegate(&shortLived);
        EXPECT_EQ(manager.delegate(), &shortLived);
    }
    EXPECT_EQ(manager.delegate(), nullptr);
    // The adoption, the load state and the tick would each make a delegate call. They have to run
    // through without one.
    adopt();
    main->setLoadState(MPMovieLoadStatePlayable);
    manager.handleUpdateUITimer();
    // There is no result to compare: getting here without a crash is what the test asks for.
    SUCCEED();
}
