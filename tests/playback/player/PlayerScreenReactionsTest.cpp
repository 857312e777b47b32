/*
 * Checks what a user would see on the player screen when the manager reports a change: labels,
 * slider, spinner, bars, icons, alerts and the analytics hits that go with them. The tests poke
 * the fake player, the manager or the notification centre, and the report then travels through the
 * real manager to the screen, its delegate. Two tests run a table of cases, each on a newly opened
 * screen but on the same shared manager, so they must close the screen before the next round.
 * Animations and timers move only when the clock is advanced, which is why many checks follow such
 * a step.
 */
#include "tests/playback/player/PlayerScreenFixture.h"

#include <functional>

// What the screen shows for each report of the manager, driven through the real manager by the
// player double.

namespace {

using Act = std::function<void()>;

} // namespace

// Goes through the steps of open() by hand, to look at the screen between play() and the
// presentation.
TEST_F(PlayerScreenTest, PlayBeforeTheViewLoadsLoadsItForThePicture) {
    screen = new QVRPlayerViewController;
    manager().setResource(episode());
    // Has to be asked before play(): the test is about play() being what loads the view.
    EXPECT_FALSE(screen->isViewLoaded());
    screen->play();
    fake = players.last();
    ASSERT_TRUE(fake);
    EXPECT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(manager().delegate(), screen.data());
    EXPECT_EQ(manager().mainPresentationPlayer(), fake);
    EXPECT_EQ(screen->screenName(), "Player Screen");
    // Still true here, as no subtitles have been found yet; it is used up once they are switched
    // on.
    EXPECT_TRUE(screen->shouldEnableCaptions());
    // The load steps ran before the picture went in: seek bar hidden, picture at the back.
    EXPECT_TRUE(screen->progressSlider()->isHidden());
    EXPECT_EQ(playerView()->parentWidget(), screen->view());
    // Qt keeps child widgets in stacking order, so the first direct child is the one at the very
    // back, below the controls.
    EXPECT_EQ(screen->view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(),
              playerView());
    EXPECT_TRUE(fake->calls().contains("setContentURL " + QString(kEpisodeURL)));

    const QList<QVariantMap> started = hits("VideoStarted");
    // An ASSERT, since the next lines index into the list.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].value(AnalyticsFields::EventCategory), "VideoPlayer");
    EXPECT_EQ(started[0].value(AnalyticsFields::EventLabel), manager().resourceDescription());

    host->presentViewController(screen, false);
    clock.advance(1);
    EXPECT_TRUE(screen->isOnScreen());
    EXPECT_EQ(playerView()->geometry(), screen->view()->rect());
    // Counted after the presentation, to show that the early loading of the view did not add a
    // second hit.
    EXPECT_EQ(hits("screenview").size(), 1);
}

TEST_F(PlayerScreenTest, EachReportOfTheManagerChangesTheControls) {
    // The report names the failing row, act causes the change and check looks at the screen
    // afterwards. Both are lambdas over the fixture, so they see whatever screen and player the
    // loop has just opened.
    struct Case {
        const char* report;
        Act act;
        Act check;
    };
    const Case cases[] = {
        {"didResetPlayer: passed time back to 00:00, the total kept",
         [this] { screen->performAction(QVRPlayerActionStart, true); },
         [this] {
             // 144 s make "02:24"; the reset clears the passed time and leaves this total
             // standing.
             EXPECT_EQ(screen->passedTimeLabel()->text(), "00:00");
             EXPECT_EQ(screen->totalTimeLabel()->text(), "02:24");
         }},
        {"didStartPreparingPlayer: the new picture behind the controls, spinner, bars untouchable",
         [this] {
             screen->performAction(QVRPlayerActionStart, true);
             // The restart makes a second player, so the fake is fetched again before the picture
             // is checked.
             fake = players.last();
         },
         [this] {
             EXPECT_EQ(playerView()->parentWidget(), screen->view());
             EXPECT_FALSE(playerView()->isHidden());
             // The last but one player is the one that was replaced; its picture must have left
             // the screen, or two would lie on top of each other.
             EXPECT_EQ(players.created()[players.created().size() - 2]->view()->parentWidget(),
                       nullptr);
             EXPECT_TRUE(screen->spinner()->isVisible());
             EXPECT_FALSE(screen->playerToolBar()->isEnabled());
             EXPECT_FALSE(screen->playerNavigationBar()->isEnabled());
             // A new item starts on the first audio row and with no subtitle row chosen.
             EXPECT_EQ(screen->audioPickerLastIndex(), IndexPath::indexPathForRow(0, 0));
             EXPECT_FALSE(screen->subtitlesPickerLastIndex());
         }},
        {"didPausePlayer: the play image",
         [this] { manager().preparePlayer(nullptr, QVRPlayerActionPause); },
         [this] { EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play"); }},
        {"willStartPlaybackInPlayer, on demand: the pause image",
         [this] {
             // Paused first, so that the toggle resumes and the pause image can come only from the
             // new start.
             manager().preparePlayer(nullptr, QVRPlayerActionPause);
             manager().preparePlayer(nullptr, QVRPlayerActionToggle);
         },
         [this] {
             EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_pause");
             EXPECT_EQ(screen->playPauseButton()->accessibleName(), "Pause");
         }},
        {"playbackTimeChanged: slider, both times and the buffered share",
         [this] { tick(60, 144, 102); },
         [this] {
             // The share is the buffered part of what is left: (102 - 60) / (144 - 60) = 42 / 84 =
             // 0.5.
             EXPECT_FLOAT_EQ(screen->progressSlider()->maximumValue(), 144);
             EXPECT_FLOAT_EQ(screen->progressSlider()->value(), 60);
             EXPECT_FLOAT_EQ(screen->progressSlider()->progress(), 0.5f);
             EXPECT_EQ(screen->passedTimeLabel()->text(), "01:00");
             EXPECT_EQ(screen->totalTimeLabel()->text(), "02:24");
         }},
        {"playbackTimeChanged after a seek: value and passed time only",
         [this] { manager().setPlaybackTime(100, true); },
         [this] {
             // The seek carries no new duration or buffer, so the maximum and the share are still
             // those of openPlaying(): (50 - 30) / (144 - 30) = 20 / 114.
             EXPECT_FLOAT_EQ(screen->progressSlider()->value(), 100);
             EXPECT_FLOAT_EQ(screen->progressSlider()->maximumValue(), 144);
             EXPECT_FLOAT_EQ(screen->progressSlider()->progress(), 20.0f / 114);
             EXPECT_EQ(screen->passedTimeLabel()->text(), "01:40");
             EXPECT_EQ(screen->totalTimeLabel()->text(), "02:24");
         }},
        {"playbackTimeChanged while loading (00:00, zeros): the total and the slider stay",
         [this] {
             fake->setLoadState(MPMovieLoadStateUnknown, false);
             clock.advance(0.5);
         },
         [this] {
             // Zeros reported during loading must not wipe out a known length or throw the slider
             // back to the start; only the passed time follows them.
             EXPECT_EQ(screen->totalTimeLabel()->text(), "02:24");
             EXPECT_EQ(screen->passedTimeLabel()->text(), "00:00");
             EXPECT_FLOAT_EQ(screen->progressSlider()->value(), 30);
         }},
        {"playbackDidStallInPlayer: the spinner", [this] { load(MPMovieLoadStateStalled); },
         [this] { EXPECT_TRUE(screen->spinner()->isAnimating()); }},
        {"didDisableTrackSelectionInPlayer: the spinner stops",
         [this] {
             // Started by hand, since after loading it is already still and the check would prove
             // nothing.
             screen->startSpinner();
             manager().selectTracksFromArray({IndexPath::indexPathForRow(1, 0)});
         },
         [this] {
             EXPECT_FALSE(screen->spinner()->isVisible());
             // Exactly one call since the player was made: the opening applies no selection of its
             // own, and the choice is not applied twice.
             EXPECT_EQ(fake->callCount("applyStreamSelection"), 1);
         }},
        {"didChangeAdPlaybackStatus, an ad starts: the status in front, no bars, no subtitle",
         [this] { postAdStatus("Playing"); },
         [this] {
             // The text comes from the ad status, while the bars and the subtitle give way to it.
             EXPECT_EQ(screen->statusLabel()->text(), "Playing Advertisement");
             EXPECT_TRUE(screen->statusLabel()->isVisible());
             EXPECT_TRUE(screen->playerToolBar()->isHidden());
             EXPECT_TRUE(screen->playerNavigationBar()->isHidden());
             EXPECT_TRUE(screen->captionString()->isHidden());
             EXPECT_EQ(playerView()->parentWidget(), screen->view()) << "no view switched";
             // The veil has no accessor used here and is found by its object name, so renaming
             // that object breaks this line.
             EXPECT_TRUE(screen->view()->findChild<QWidget*>("adVeil")->isVisible());
         }},
        {"didChangeAdPlaybackStatus, the ads end: the ad-end image, no status, bars back",
         [this] {
             // The ad has to start first, otherwise there would be no status and no hidden bars
             // for "Stop" to undo.
             postAdStatus("Playing");
             postAdStatus("Stop");
         },
         [this] {
             EXPECT_EQ(screen->pauseResumeIconName(), "pauseicon.png");
             EXPECT_EQ(screen->statusLabel()->text(), "");
             EXPECT_TRUE(barsShown());
             EXPECT_TRUE(screen->view()->findChild<QWidget*>("adVeil")->isHidden());
         }},
        {"playbackDidResumeInPlayer: the slider's drag actions, once",
         [this] {
             // Reported twice on purpose: a screen that added its actions at each report would
             // list them twice, and a drag would then be handled twice.
             fake->setPlaybackState(MPMoviePlaybackStatePlaying);
             fake->setPlaybackState(MPMoviePlaybackStatePlaying);
         },
         [this] {
             QVRSlider* slider = screen->progressSlider();
             EXPECT_EQ(slider->actionsForTarget(screen, ControlEvent::TouchDown),
                       QStringList({"sliderStartedDragging"}));
             // A touch can end in three ways, and each must stop the drag, or the slider would
             // stay in its dragging state.
             for (ControlEvent end : {ControlEvent::TouchUpInside, ControlEvent::TouchUpOutside,
                                      ControlEvent::TouchCancel})
                 EXPECT_EQ(slider->actionsForTarget(screen, end),
                           QStringList({"sliderStoppedDragging"}));
         }},
        {"playbackFinishedInPlayer: the finished image, controls, VideoStopped",
         [this] {
             // The bars are hidden first and the clock lets them fade out, so that seeing them at
             // the end proves the finish brought them back.
             screen->shouldHideControls(true);
             clock.advance(1);
             fake->postFinished(MPMovieFinishReasonPlaybackEnded);
             clock.advance(1);
         },
         [this] {
             EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play.png");
             EXPECT_FALSE(screen->spinner()->isVisible());
             EXPECT_TRUE(barsShown());
             EXPECT_TRUE(screen->playerToolBar()->isEnabled());
             const QList<QVariantMap> stopped = hits("VideoStopped");
             // Inside a lambda an ASSERT leaves only the lambda; the loop goes on with its
             // clean-up and the next case.
             ASSERT_EQ(stopped.size(), 1);
             EXPECT_EQ(stopped[0].value(AnalyticsFields::EventLabel),
                       manager().resourceDescription());
         }},
    };
    // Every round opens a new screen and ends by undoing what it left: the screen is dismissed,
    // the transition finished and the deferred deletions are carried out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        openPlaying();
        // Makes sure the start state is there; several cases check that this very total is kept.
        ASSERT_EQ(screen->totalTimeLabel()->text(), "02:24");
        c.act();
        c.check();
        host->dismissViewController(false);
        clock.advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hits are counted per case, so the queue is emptied. The reset makes it necessary to set
        // the tracker, the collector and the interval again, as in SetUp.
        Analytics::sharedInstance().resetForTesting();
        Analytics::sharedInstance().trackerWithTrackingId(QStringLiteral("UA-TEST-1"));
        Analytics::sharedInstance().setCollectorURL(QStringLiteral("http://127.0.0.1:9/collect"));
        Analytics::sharedInstance().setDispatchInterval(0);
    }
}

// Covers which controls suit the loaded item, and the subtitles that switch themselves on.
TEST_F(PlayerScreenTest, LoadingFinishedShowsTheItemAsItIs) {
    struct Case {
        const char* item;
        bool live;
        QStringList audio;
        QStringList captions;
        bool audioButton;
        bool captionButton;
        bool seekBar;
        const char* image;
    };
    // A choice button is enabled only where there is something to choose: two audio languages, or
    // a subtitle language. Live has no seek bar and no times, and its button stops instead of
    // pausing.
    const Case cases[] = {
        {"on demand, two languages",
         false,
         {"English", "Deutsch"},
         {"eng"},
         true,
         true,
         true,
         "btn_player_pause"},
        {"on demand, one language", false, {"English"}, {}, false, false, true, "btn_player_pause"},
        {"live", true, {"English"}, {}, false, false, false, "btn_player_stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The cast gives both branches one type; pointers to a channel and to an episode do not
        // convert into each other.
        open(c.live ? std::shared_ptr<MappedObject>(channel()) : episode());
        describe(c.live, c.audio, c.captions);
        // Between the description and the load state the spinner must still turn, so its end is
        // tied to load().
        EXPECT_TRUE(screen->spinner()->isVisible());
        load();
        EXPECT_FALSE(screen->spinner()->isVisible());
        EXPECT_EQ(screen->audioTrackButton()->isEnabled(), c.audioButton);
        EXPECT_EQ(screen->captionButton()->isEnabled(), c.captionButton);
        EXPECT_EQ(screen->progressSlider()->isVisible(), c.seekBar);
        EXPECT_EQ(screen->passedTimeLabel()->isVisible(), c.seekBar);
        EXPECT_EQ(screen->totalTimeLabel()->isVisible(), c.seekBar);
        EXPECT_EQ(screen->pauseResumeIconName(), c.image);
        EXPECT_TRUE(screen->playerToolBar()->isEnabled());
        // The bars go once loaded; no list stays open.
        clock.advance(1);
        EXPECT_TRUE(screen->playerToolBar()->isHidden());
        EXPECT_TRUE(screen->subtitlesTable()->isHidden());
        EXPECT_TRUE(screen->audioTable()->isHidden());
        // Subtitles come on by themselves, in the first language.
        EXPECT_EQ(manager().isCaptionEnabled(), !c.captions.isEmpty());
        if (!c.captions.isEmpty()) {
            // Compares with the first entry of the manager's list, so the choice is by position
            // and not by name.
            EXPECT_EQ(manager().curCaption(), manager().captionLists()[0]);
            EXPECT_TRUE(manager().isCaptionTimerRunning());
        }
        // Used up only where there were subtitles to switch on.
        EXPECT_EQ(screen->shouldEnableCaptions(), c.captions.isEmpty());
        host->dismissViewController(false);
        clock.advance(1);
    }
}

// Starts at 0.5 s, before the first subtitle, and then steps into and out of the second one.
TEST_F(PlayerScreenTest, ASubtitleShowsInABoxSizedToItsText) {
    openPlaying(0.5);
    deliverCaptions();
    // 11.5 s lies in fragment 1, which shows from 11 to 14 s. The extra 0.1 on the clock gives the
    // caption timer its turn after the new time is known.
    tick(11.5);
    clock.advance(0.1);
    Label* caption = screen->captionString();
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), "eng 1");
    const QFontMetrics metrics(caption->font());
    // Measured as the screen should do it: the view's width limits the line, and the huge height
    // keeps the text from being cut. The box adds 15 to the width and nothing to the height.
    const QRect measured = metrics.boundingRect(QRect(0, 0, screen->view()->width(), 1 << 20),
                                                Qt::TextWordWrap | Qt::AlignHCenter, "eng 1");
    EXPECT_EQ(screen->subtitlesWidht()->constant(), measured.width() + 15);
    EXPECT_EQ(screen->subtitlesHeight()->constant(), measured.height());
    EXPECT_EQ(caption->cornerRadius(), 5);

    // Between two subtitles the box goes.
    tick(15);
    clock.advance(0.1);
    EXPECT_TRUE(caption->isHidden());
}

// Follows one decoding error from the player to the alert, the analytics and the closing of the
// screen.
TEST_F(PlayerScreenTest, APlayerErrorAlertsWithoutRetryAndItsCancelClosesTheScreen) {
    openPlaying();
    const Error error(MediaPlayerErrorDomain, MediaPlayerErrorDecodingFailed);
    fake->postFinished(MPMovieFinishReasonPlaybackError, error);
    const std::shared_ptr<AlertView> alert = QVRErrorHandler::sharedInstance()->errorAlertView();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    // One button that is also the cancel button means that no retry is offered.
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    const QList<QVariantMap> exceptions = hits("exception");
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_EQ(exceptions[0].value(AnalyticsFields::ExceptionDescription),
              manager().resourceDescription());
    // The field for "fatal" carries the error's code, not a yes or no, hence the number.
    EXPECT_EQ(exceptions[0].value(AnalyticsFields::ExceptionFatal).toLongLong(),
              MediaPlayerErrorDecodingFailed);
    // The end follows the error.
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play.png");
    EXPECT_EQ(hits("VideoStopped").size(), 1);

    // A real click on the button, so the way from the alert back to the screen is tested too; the
    // clock then ends the dismissal.
    QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);
    clock.advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_FALSE(manager().mainPresentationPlayer()) << "closing stops and resets the session";
    EXPECT_TRUE(manager().isStopped());
}

// A live channel without subtitles: the search comes up empty and leaves the status label hidden.
// An ad that starts later must still be able to show its text there.
TEST_F(PlayerScreenTest, TheAdStatusShowsAlsoAfterASearchForSubtitlesFoundNone) {
    open(channel());
    describe(true, {"English"}, {});
    load();
    manager().toggleCaption();
    EXPECT_TRUE(screen->statusLabel()->isHidden());
    postAdStatus("Playing");
    EXPECT_TRUE(screen->statusLabel()->isVisible());
    EXPECT_EQ(screen->statusLabel()->text(), "Playing Advertisement");
}
