/*
 * Puts a real player screen on the shared player manager into a window, with fake media players
 * and a clock moved by hand, so tests neither stream nor wait. The base fixture holds the window,
 * the plain screen underneath and the clean-up; the derived one adds the player factory and the
 * analytics set-up. A test goes through open(), describe(), load() and tick() in that order, and
 * openPlaying() runs all four. The manager, the error handler and the analytics outlive a test, so
 * their state is put back in SetUp, TearDown or both.
 */
#pragma once

#include "playback/QVRPlayerViewController.h"

#include "core/errors/QVRErrorHandler.h"
#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/HitBuilder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "playback/AdNotificationHandler.h"
#include "playback/QVRPlayerLanguageList.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRSlider.h"

#include "tests/playback/PlayerTestSupport.h"
#include "tests/support/FakeMediaPlayerFactory.h"
#include "tests/support/ManualTimeSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

// Where the player screen is shown: a window with a plain screen to present it over, on the
// shared player manager, which is reset afterwards. With the manual clock, or on the real one.
class PlayerScreenStage : public ::testing::Test {
protected:
    // A null clock stands for real time; letTransitionsEnd() chooses its way of waiting by that
    // pointer.
    explicit PlayerScreenStage(bool manualClock)
        : m_manualClock(manualClock ? std::make_unique<ManualTimeSource>() : nullptr) {}

    void SetUp() override {
        QVRErrorHandler::resetForTesting();
        AlertView::setHostWindow(&window);
        window.resize(1024, 768);
        host = new ViewController;
        window.setRootViewController(host);
        window.show();
    }

    // A test may have closed the screen itself, and the QPointer may already be null, so the
    // dismissal runs only while the screen is still presented. The manager is then emptied by
    // hand, since the next test gets the same shared instance.
    void TearDown() override {
        if (screen && screen->presentingViewController()) {
            host->dismissViewController(false);
            letTransitionsEnd();
        }
        manager().resetPlayer();
        manager().setDelegate(nullptr);
        manager().setResource(nullptr);
        manager().setLastSavedPlaybackTime(0);
        manager().setPlaybackResumeInProgress(false);
        QVRErrorHandler::resetForTesting();
        AlertView::setHostWindow(nullptr);
        // Objects given to deleteLater() go now, not in the middle of the next test; no event loop
        // runs here that would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void letTransitionsEnd() {
        // The manual clock jumps past the animation at once, while on the real one the event loop
        // has to run until it is over.
        if (m_manualClock)
            m_manualClock->advance(1);
        else
            spinEventLoop(600);
    }

    static QVRPlayerManager& manager() { return *QVRPlayerManager::sharedManager(); }

    // An empty result from the save counts as a failure of the test.
    void saveScreenshot(const QString& name) {
        EXPECT_FALSE(Screenshot::save(window, QStringLiteral("player/") + name).isEmpty());
    }

    // Made before the window and gone after it.
    std::unique_ptr<ManualTimeSource> m_manualClock;
    Window window;
    ViewController* host = nullptr;
    // Turns null by itself when the screen is destroyed, which TearDown relies on.
    QPointer<QVRPlayerViewController> screen;
};

// The player screen with test doubles for the media players and the manual clock.
class PlayerScreenTest : public PlayerScreenStage {
protected:
    static constexpr const char* kEpisodeURL = "http://media.test/episode/manifest.mpd";
    static constexpr const char* kChannelURL = "http://media.test/live/1/manifest.mpd";

    PlayerScreenTest()
        : PlayerScreenStage(true) {}

    // The analytics are ready before the stage is built, so hits from the first step on land in a
    // fresh queue. The collector is an address on the local machine, which keeps test hits off the
    // network.
    void SetUp() override {
        Analytics& analytics = Analytics::sharedInstance();
        analytics.resetForTesting();
        analytics.trackerWithTrackingId(QStringLiteral("UA-TEST-1"));
        analytics.setCollectorURL(QStringLiteral("http://127.0.0.1:9/collect"));
        analytics.setDispatchInterval(0);
        AudioSession::resetForTesting();
        PlayerScreenStage::SetUp();
    }

    // The stage goes first: closing the screen can still send hits, and the reset afterwards
    // clears those too.
    void TearDown() override {
        PlayerScreenStage::TearDown();
        Analytics::sharedInstance().resetForTesting();
    }

    static std::shared_ptr<QVREpisode> episode() {
        auto item = std::make_shared<QVREpisode>();
        item->setEpisodeID(7);
        item->setVideoStreamURL(QString::fromLatin1(kEpisodeURL));
        return item;
    }

    static std::shared_ptr<QVRChannel> channel() {
        auto item = std::make_shared<QVRChannel>();
        item->setChannelID(QStringLiteral("1"));
        item->setLiveStreamUrlPremium(QString::fromLatin1(kChannelURL));
        return item;
    }

    // As the live and details screens do: the item, play, then the presentation.
    void open(std::shared_ptr<MappedObject> item = episode()) {
        // Each call makes a new screen and overwrites the pointer, so a test that opens several
        // must dismiss the previous one first.
        screen = new QVRPlayerViewController;
        manager().setResource(std::move(item));
        screen->play();
        // Taken after play(), because that is the call that makes the manager ask the factory for
        // a player.
        fake = players.last();
        host->presentViewController(screen, false);
        clock.advance(1);
    }

    // The media the fake describes: a video, the audio streams by name (an "ec-3" one is left
    // out of the list), and one caption representation per language with three 10 s fragments.
    void describe(bool live = false,
                  const QStringList& audio = {QStringLiteral("English"), QStringLiteral("Deutsch")},
                  const QStringList& captions = {QStringLiteral("eng"), QStringLiteral("deu")}) {
        std::vector<std::shared_ptr<PresentationStream>> streams;
        auto video = stream(MediaStreamTypeVideo, QStringLiteral("video"),
                            {representation(QStringLiteral("v"), {}, fourCC("avc1"))});
        video->setSelected(true);
        streams.push_back(video);
        for (int i = 0; i < audio.size(); ++i) {
            auto track =
                stream(MediaStreamTypeAudio, audio[i],
                       {representation(audio[i], QStringLiteral("x%1").arg(i), fourCC("mp4a"))});
            // Only the first audio stream starts out selected, so the default set plays "English".
            track->setSelected(i == 0);
            streams.push_back(track);
        }
        std::vector<std::shared_ptr<StreamRepresentation>> texts;
        for (const QString& language : captions)
            texts.push_back(representation(QStringLiteral("text-") + language, language, 0, 3));
        // With an empty caption list there is no text stream at all, rather than one without
        // representations.
        if (!texts.empty())
            streams.push_back(stream(MediaStreamTypeText, QStringLiteral("subtitles"), texts));
        // The streams must be in place before the notification, as its receivers read them from
        // the fake.
        fake->setPresentation(live, streams);
        fake->postPresentationInfoReady();
    }

    // The caption fragments arrive: "<language> n" from n*10+1 s to n*10+4 s.
    void deliverCaptions(const QStringList& languages = {QStringLiteral("eng"),
                                                         QStringLiteral("deu")}) {
        // The address repeats the representation's name from describe(), "text-" and the language,
        // then the fragment number. The times inside are relative to the fragment: number 1 says 1
        // to 4 s and shows as "eng 1" from 11 to 14 s.
        for (const QString& language : languages) {
            for (int n = 0; n < 3; ++n)
                fake->setFragmentData(
                    QUrl(QStringLiteral("http://fragments.test/text-%1/%2").arg(language).arg(n)),
                    QStringLiteral("<tt><body><div><p region=\"r\" begin=\"00:00:01\" "
                                   "end=\"00:00:04\">%1 %2</p></div></body></tt>")
                        .arg(language)
                        .arg(n)
                        .toUtf8());
        }
        // The data is registered first and the fetches let go after it; the event pass then
        // delivers what was queued.
        fake->releaseFetches();
        QCoreApplication::processEvents();
    }

    void load(unsigned state = MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK) {
        fake->setLoadState(state);
    }

    // Where the playback stands at the next progress tick.
    void tick(double current, double duration = 144, double playable = 0) {
        // All three numbers are set before the clock moves, so the progress timer reads them
        // together. Without a playable time the buffer ends at the current position, which means
        // nothing is buffered ahead.
        fake->setTime(current);
        fake->setDuration(duration);
        fake->setPlayableDuration(playable > 0 ? playable : current);
        clock.advance(0.5);
    }

    // Opened on an on-demand episode that has loaded and played to the given time.
    void openPlaying(double current = 30) {
        // With the default 30 the buffer reaches 50 of 144 s: a total of "02:24" and a buffered
        // share of 20/114, numbers the tests build on.
        open();
        describe();
        load();
        tick(current, 144, current + 20);
    }

    // The hits sent with the action (events) or of the kind ("exception", "screenview").
    QList<QVariantMap> hits(const QString& actionOrType) const {
        // One argument is compared with both fields, so a hit that matches either is taken, and
        // taken once.
        QList<QVariantMap> found;
        for (const QVariant& hit : Analytics::sharedInstance().pendingHits()) {
            const QVariantMap map = hit.toMap();
            if (map.value(AnalyticsFields::EventAction) == actionOrType ||
                map.value(AnalyticsFields::HitType) == actionOrType)
                found << map;
        }
        return found;
    }

    // Posted in the name of the manager's own ad handler, so the report takes the manager's normal
    // path to the screen.
    void postAdStatus(const QString& status) {
        NotificationCenter::defaultCenter().post(AdNotificationHandlerDidChangeStatus,
                                                 manager().adNotificationHandler(),
                                                 {{AdPlaybackStatusKey, status}});
    }

    // A bar that is visible but still fading does not count, hence the look at the toolbar's
    // alpha; let the animation end before asking.
    bool barsShown() const {
        return screen->playerToolBar()->isVisible() && screen->playerNavigationBar()->isVisible() &&
               View::alpha(screen->playerToolBar()) == 1.0;
    }

    QWidget* playerView() const { return fake ? fake->view() : nullptr; }

    // Bound once the base part is built. It dereferences the base's pointer, so this fixture has
    // to ask for the manual clock.
    ManualTimeSource& clock = *m_manualClock;
    FakeMediaPlayerFactory players;
    // The player opened last. A test that makes the manager start another one must fetch it again
    // from the factory, or it goes on steering the old one.
    std::shared_ptr<FakeMediaPlayerController> fake;
};
