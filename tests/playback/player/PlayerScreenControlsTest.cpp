/*
 * Drives the player screen with clicks, keys and window state changes and checks what the screen,
 * the manager and a recording fake player make of them. A test opens an item, lets it load, moves
 * the clock on by hand and reads the state back. Starting an item anew gives a new player, so a
 * test that goes on with it points `fake` at players.last() before it describes and loads it. Some
 * results, such as the caption timer after a seek, come with the next loading and not with the
 * action itself.
 */
#include "tests/playback/player/PlayerScreenFixture.h"

#include "platform/foundation/Application.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/MPRISService.h"
#include "platform/ui/RemoteControlCenter.h"

#include "tests/support/Wait.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QKeyEvent>

// The controls of the player screen: play/pause/stop, remote control and keys, bars, lists,
// seeking, background and foreground.

namespace {

// Delivers press and release straight to the widget, whether or not it has the focus. Both halves
// are needed, since a Qt button clicks on the release of Space. sendEvent returns once the event
// is handled, so callers can check the result at once and the events can live on the stack.
void sendKey(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? " " : QString());
    QCoreApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

// The slider itself gives the geometry: its bounds give the track, track and current value give
// the thumb. The point holds for the value at the time of the call, so take it right before the
// press.
QPoint thumbCentre(QVRSlider* slider) {
    const QRectF bounds(slider->rect());
    return slider->thumbRectForBounds(bounds, slider->trackRectForBounds(bounds), slider->value())
        .center()
        .toPoint();
}

} // namespace

// The caption timer follows the playback, stopping with the pause and running again with the
// resume, while the icon shows what the next press will do.
TEST_F(PlayerScreenTest, PlayPauseTogglesAnEpisodeAndItsSubtitleTicks) {
    openPlaying();
    ASSERT_TRUE(manager().isCaptionTimerRunning());
    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(manager().isPaused());
    EXPECT_EQ(fake->callCount("pause"), 1);
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play");
    EXPECT_EQ(screen->playPauseButton()->accessibleName(), "Play");
    EXPECT_FALSE(manager().isCaptionTimerRunning());

    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    EXPECT_FALSE(manager().isPaused());
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_pause");
    EXPECT_TRUE(manager().isCaptionTimerRunning());
}

// Subtitle ticks can rest for two reasons, a pause or the viewer's switch, and resuming may lift
// the first but not the second.
TEST_F(PlayerScreenTest, SubtitlesSwitchedOffStayOffThroughPauseAndResume) {
    openPlaying(0.5);
    deliverCaptions();
    tick(11.5);
    clock.advance(0.1);
    ASSERT_TRUE(screen->captionString()->isVisible());

    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    EXPECT_FALSE(manager().isCaptionEnabled());
    EXPECT_TRUE(screen->captionString()->isHidden());
    EXPECT_FALSE(screen->captionButton()->isSelected());
    // One press pauses and the next resumes, so the playback runs again and the resting caption
    // timer is down to the switch alone.
    for (int press = 0; press < 2; ++press)
        QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    EXPECT_FALSE(manager().isPaused());
    EXPECT_FALSE(manager().isCaptionTimerRunning());
    // Nor does an ad's end bring the old subtitle back.
    postAdStatus("Playing");
    postAdStatus("Stop");
    clock.advance(1);
    EXPECT_TRUE(screen->captionString()->isHidden());
}

TEST_F(PlayerScreenTest, ANewItemNeverShowsThePreviousSubtitle) {
    openPlaying(0.5);
    deliverCaptions();
    tick(11.5);
    clock.advance(0.1);
    ASSERT_EQ(screen->captionString()->text(), "eng 1");

    // The next item, without subtitles of its own; an ad ends before any subtitle came.
    screen->performAction(QVRPlayerActionStart, true);
    // The new player is the one to describe and load, so `fake` has to follow before those calls.
    fake = players.last();
    describe(false, {"English"}, {});
    load();
    postAdStatus("Playing");
    postAdStatus("Stop");
    clock.advance(1);
    EXPECT_TRUE(screen->captionString()->isHidden());
    EXPECT_TRUE(screen->captionString()->text().isEmpty());
}

// A finished player is replaced, not rewound: the press sets the slider's value and progress to 0,
// reports a second start and makes the newest player the main one.
TEST_F(PlayerScreenTest, AFinishedItemStartsAnewOnAPress) {
    openPlaying(140);
    fake->postFinished(MPMovieFinishReasonPlaybackEnded);
    ASSERT_TRUE(manager().isStopped());
    const auto finished = fake;
    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    EXPECT_EQ(screen->progressSlider()->value(), 0);
    EXPECT_EQ(screen->progressSlider()->progress(), 0);
    EXPECT_TRUE(screen->shouldEnableCaptions());
    EXPECT_EQ(hits("VideoStarted").size(), 2);
    ASSERT_NE(players.last(), finished);
    EXPECT_EQ(manager().mainPresentationPlayer(), players.last());
    EXPECT_FALSE(players.last()->view()->isHidden());

    // Its subtitles come on by themselves once it has loaded.
    fake = players.last();
    describe();
    load();
    EXPECT_TRUE(manager().isCaptionEnabled());
}

// For a live channel the button that pauses an episode stops instead: one stop and no pause reach
// the player. The second press has nothing to resume and opens the channel's address in a new
// player.
TEST_F(PlayerScreenTest, ALiveChannelStopsAndThenStartsAnew) {
    open(channel());
    describe(true, {"English"}, {});
    load();
    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    EXPECT_TRUE(manager().isStopped());
    EXPECT_EQ(fake->callCount("stop"), 1);
    EXPECT_EQ(fake->callCount("pause"), 0);
    const auto stopped = fake;

    QTest::mouseClick(screen->playPauseButton(), Qt::LeftButton);
    ASSERT_NE(players.last(), stopped);
    EXPECT_FALSE(manager().isStopped());
    EXPECT_EQ(players.last()->contentURL(), QUrl(kChannelURL));
}

// The remote's toggle, the media key and Space act in turn on one running episode, so each
// expectation rests on the state the step before left: paused, playing, paused, playing.
TEST_F(PlayerScreenTest, TheRemoteToggleMediaKeyAndSpaceActAsTheButton) {
    openPlaying();
    RemoteControlCenter& remote = RemoteControlCenter::sharedCenter();
    EXPECT_TRUE(remote.isReceivingRemoteControlEvents());
    EXPECT_EQ(remote.firstResponder(), screen.data());

    EXPECT_EQ(remote.playbackStatus(), "Playing");
    remote.deliver({UIEventTypeRemoteControl, UIEventSubtypeRemoteControlTogglePlayPause});
    EXPECT_TRUE(manager().isPaused());
    EXPECT_EQ(remote.playbackStatus(), "Paused") << "as the desktop's media controls show it";
    for (int other :
         {int(UIEventSubtypeRemoteControlPlay), int(UIEventSubtypeRemoteControlPause),
          int(UIEventSubtypeRemoteControlStop), int(UIEventSubtypeRemoteControlNextTrack),
          int(UIEventSubtypeRemoteControlPreviousTrack)})
        remote.deliver({UIEventTypeRemoteControl, other});
    // The subtype alone must not decide: here the toggle's number comes in an event of another
    // type.
    remote.deliver({UIEventTypeMotion, UIEventSubtypeRemoteControlTogglePlayPause});
    EXPECT_TRUE(manager().isPaused()) << "only the toggle does something";

    sendKey(screen->playPauseButton(), Qt::Key_MediaTogglePlayPause);
    EXPECT_FALSE(manager().isPaused());
    // Space wherever the focus is on the screen, a button's too.
    sendKey(screen->captionButton(), Qt::Key_Space);
    EXPECT_TRUE(manager().isPaused());
    // Subtitles are on from the loading; had the button taken the Space, they would be off now.
    EXPECT_TRUE(manager().isCaptionEnabled()) << "the focused button did not act";
    sendKey(screen->view(), Qt::Key_Space);
    EXPECT_FALSE(manager().isPaused());

    // Gone from the screen, nothing reaches it.
    host->dismissViewController(false);
    clock.advance(1);
    EXPECT_FALSE(remote.isReceivingRemoteControlEvents());
    EXPECT_EQ(remote.firstResponder(), nullptr);
}

TEST_F(PlayerScreenTest, TheDesktopsPlayPauseOnTheSessionBusToggles) {
    QDBusConnection desktop =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
    if (!desktop.isConnected())
        GTEST_SKIP() << "no session bus (scripts/test-session.sh gives one)";
    openPlaying();
    const QString service = RemoteControlCenter::sharedCenter().mprisServiceName();
    ASSERT_FALSE(service.isEmpty());
    for (bool paused : {true, false}) {
        // Asynchronous because the service answers from this same process: a blocking call would
        // hold up the event loop that has to serve it, while waitFor lets it run.
        QDBusPendingCall call = desktop.asyncCall(QDBusMessage::createMethodCall(
            service, MPRISService::objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"),
            QStringLiteral("PlayPause")));
        ASSERT_TRUE(waitFor([&] { return call.isFinished(); }));
        EXPECT_FALSE(call.isError());
        EXPECT_EQ(manager().isPaused(), paused);
    }
    // Frees the connection name; connectToBus with a name still in use hands back the old
    // connection.
    QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
}

TEST_F(PlayerScreenTest, EscapeAndDoneCloseTheScreenAndStopThePlayback) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "Done");
        openPlaying();
        // Keeps hold of the player, so its calls can still be counted after the manager has let it
        // go.
        const auto playing = fake;
        if (escape) {
            QTest::keyClick(screen->view()->parentWidget()->parentWidget(), Qt::Key_Escape);
        } else {
            auto* done = screen->playerNavigationBar()->findChild<QAbstractButton*>("doneButton");
            ASSERT_TRUE(done);
            EXPECT_EQ(done->text(), "Done");
            screen->shouldHideControls(false);
            clock.advance(1);
            QTest::mouseClick(done, Qt::LeftButton);
        }
        clock.advance(1);
        EXPECT_EQ(host->presentedViewController(), nullptr);
        EXPECT_TRUE(manager().isStopped());
        EXPECT_EQ(playing->callCount("stop"), 2) << "the stop action, then the reset";
        EXPECT_FALSE(manager().mainPresentationPlayer());
        // Deletes now what was left to deleteLater, so the second pass does not start beside
        // remains of the first screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One sequence of taps: the first brings the hidden bars in, one during the movement is ignored, a
// later one closes the open list and fades the bars out. Advancing the clock by a second ends each
// animation.
TEST_F(PlayerScreenTest, ATapOnThePictureTogglesTheBarsAndClosesTheLists) {
    openPlaying();
    clock.advance(1);
    ASSERT_TRUE(screen->playerToolBar()->isHidden()) << "hidden once loaded";
    EXPECT_TRUE(window.isStatusBarHidden());

    const QPoint middle = playerView()->rect().center();
    QTest::mouseClick(playerView(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(barsShown());
    EXPECT_TRUE(screen->isAnimationInProgress());
    EXPECT_FALSE(window.isStatusBarHidden());
    // A tap while the bars move changes nothing.
    QTest::mouseClick(playerView(), Qt::LeftButton, {}, middle);
    clock.advance(1);
    EXPECT_FALSE(screen->isAnimationInProgress());
    EXPECT_TRUE(barsShown());

    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->audioTable()->isVisible());
    QTest::mouseClick(playerView(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(screen->audioTable()->isHidden());
    EXPECT_TRUE(screen->isAnimationInProgress());
    // A tenth of a second lies inside the fade, so bars that vanished at once would fail the two
    // alpha checks.
    clock.advance(0.1);
    EXPECT_GT(View::alpha(screen->playerToolBar()), 0);
    EXPECT_LT(View::alpha(screen->playerToolBar()), 1);
    clock.advance(1);
    EXPECT_TRUE(screen->playerToolBar()->isHidden());
    EXPECT_TRUE(screen->playerNavigationBar()->isHidden());

    // A drag across the picture is no tap.
    QTest::mousePress(playerView(), Qt::LeftButton, {}, middle);
    // Released 80 pixels beside the press. The bars are hidden at this point, so a gesture taken
    // for a tap would show them.
    QTest::mouseRelease(playerView(), Qt::LeftButton, {}, middle + QPoint(80, 0));
    EXPECT_TRUE(screen->playerToolBar()->isHidden());
}

// The height is a header of 30 plus 44 per row, capped at 250. Two subtitle rows give 30 + 88 =
// 118 and fit; six audio rows give 30 + 264 = 294 and are cut to 250, while contentHeight() stays
// 294.
TEST_F(PlayerScreenTest, OneListAtATimeAsHighAsItsRowsUpTo250) {
    open();
    // Six audio languages are needed to pass the cap: five would give 30 + 220, exactly 250.
    describe(false, {"English", "Deutsch", "Norsk", "Svenska", "Dansk", "Suomi"});
    load();
    screen->shouldHideControls(false);
    clock.advance(1);
    QVRPlayerLanguageList* subtitles = screen->subtitlesTable();
    QVRPlayerLanguageList* audio = screen->audioTable();

    // Subtitles are on: the button switches them off, then on again with the list.
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    ASSERT_TRUE(subtitles->isHidden());
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    ASSERT_TRUE(subtitles->isVisible());
    EXPECT_EQ(subtitles->headerText(), "Subtitles");
    EXPECT_EQ(subtitles->numberOfRows(), 2);
    EXPECT_EQ(screen->subtitleTableHeightConstraint()->constant(), 30 + 2 * 44);
    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    EXPECT_TRUE(audio->isHidden()) << "the audio button waits while the subtitle list is open";
    // While its list is open the caption button just closes it; the same press with the list
    // closed would switch the subtitles off.
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    EXPECT_TRUE(subtitles->isHidden());
    EXPECT_TRUE(manager().isCaptionEnabled()) << "closing the list switches nothing";

    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    ASSERT_TRUE(audio->isVisible());
    EXPECT_EQ(audio->headerText(), "Audio Languages");
    EXPECT_EQ(audio->numberOfRows(), 6);
    EXPECT_EQ(audio->contentHeight(), 30 + 6 * 44);
    EXPECT_EQ(screen->audioTableHeightConstraint()->constant(), 250);
    EXPECT_EQ(audio->height(), 250);
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    EXPECT_TRUE(subtitles->isHidden()) << "the subtitle button waits while the audio list is open";
    EXPECT_TRUE(manager().isCaptionEnabled());
    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    EXPECT_TRUE(audio->isHidden());
}

TEST_F(PlayerScreenTest, TheListsLookAsTheHeaderAndRowsAsked) {
    openPlaying();
    screen->shouldHideControls(false);
    clock.advance(1);
    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    QVRPlayerLanguageList* audio = screen->audioTable();
    EXPECT_EQ(audio->headerView()->height(), 30);
    EXPECT_EQ(audio->headerView()->backgroundColor(), QColor("#efeff4"));
    EXPECT_EQ(audio->headerLabel()->textColor(), QColor("#7c7b83"));
    EXPECT_EQ(audio->headerLabel()->font().pixelSize(), 15);
    EXPECT_EQ(audio->headerLabel()->geometry().left(), 15);
    EXPECT_EQ(audio->rowButton(0)->height(), 44);
    EXPECT_EQ(audio->rowButton(1)->accessibleName(), "Deutsch");
}

// Picking a row closes the list, stores the index path, applies the selection to the player and
// shows the spinner. The spinner goes with the next loading, and the checkmark is found on the new
// row when the list opens again.
TEST_F(PlayerScreenTest, TheAudioChoiceMovesTheCheckmarkAndWaitsForTheLoading) {
    openPlaying();
    screen->shouldHideControls(false);
    clock.advance(1);
    QVRPlayerLanguageList* audio = screen->audioTable();
    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    EXPECT_TRUE(audio->hasCheckmark(0));
    EXPECT_FALSE(audio->hasCheckmark(1));
    EXPECT_EQ(audio->selectedRow(), 0) << "the stream that plays";

    QTest::mouseClick(audio->rowButton(1), Qt::LeftButton);
    EXPECT_TRUE(audio->isHidden());
    EXPECT_EQ(screen->audioPickerLastIndex(), IndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(fake->appliedSelections().size(), 1);
    EXPECT_TRUE(manager().audioStreams()[1]->isSelected());
    EXPECT_TRUE(screen->spinner()->isVisible());
    load();
    EXPECT_FALSE(screen->spinner()->isVisible());

    QTest::mouseClick(screen->audioTrackButton(), Qt::LeftButton);
    EXPECT_FALSE(audio->hasCheckmark(0));
    EXPECT_TRUE(audio->hasCheckmark(1));
    EXPECT_EQ(audio->selectedRow(), 1);
    // The same row once more still asks the manager and waits.
    QTest::keyClick(audio->rowButton(1), Qt::Key_Return);
    EXPECT_TRUE(screen->spinner()->isVisible());
    EXPECT_TRUE(audio->isHidden());
}

// Loading turns subtitles on by itself, in the first language. Row 1 is chosen because it differs
// from that default, so a fall back to it would be noticed.
TEST_F(PlayerScreenTest, TheChosenSubtitleLanguageStaysThroughStallsSeeksAndAudioSwitches) {
    openPlaying();
    screen->shouldHideControls(false);
    clock.advance(1);
    QVRPlayerLanguageList* subtitles = screen->subtitlesTable();
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    QTest::mouseClick(screen->captionButton(), Qt::LeftButton);
    ASSERT_TRUE(subtitles->isVisible());
    // Subtitles that came on by themselves leave no checkmark; the mark appears with a choice from
    // the list.
    EXPECT_FALSE(subtitles->hasCheckmark(0));
    EXPECT_FALSE(subtitles->hasCheckmark(1));

    QTest::mouseClick(subtitles->rowButton(1), Qt::LeftButton);
    EXPECT_TRUE(subtitles->hasCheckmark(1));
    EXPECT_TRUE(subtitles->isHidden());
    EXPECT_EQ(screen->subtitlesPickerLastIndex(), IndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(manager().curCaption(), manager().captionLists()[1]);

    // Three reloads in a row: after a stall, after a seek to 90 and after a switch of the audio
    // stream. The choice has to outlast them all.
    load(MPMovieLoadStateStalled);
    load();
    manager().setPlaybackTime(90, true);
    load();
    manager().selectTracksFromArray({IndexPath::indexPathForRow(1, 0)});
    load();
    EXPECT_EQ(manager().curCaption(), manager().captionLists()[1]);
}

// The press seeks and stops both timers, holding leaves the value alone, and the release seeks to
// the final value and writes it to the time label. The caption timer stays stopped until the next
// loading.
TEST_F(PlayerScreenTest, DraggingTheThumbSeeksWhereItIsLetGo) {
    openPlaying();
    fake->setPlaybackState(MPMoviePlaybackStatePlaying);
    screen->shouldHideControls(false);
    clock.advance(1);
    QVRSlider* slider = screen->progressSlider();
    // Progress has to be above 0 here, or finding it at 0 after the touch would prove nothing.
    ASSERT_GT(slider->progress(), 0);
    fake->clearCalls();

    // The touch puts the thumb where it lands and seeks there at once.
    const QPoint start = thumbCentre(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    const float touched = slider->value();
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime").size(), 1);
    EXPECT_FALSE(manager().isProgressTimerRunning());
    EXPECT_FALSE(manager().isCaptionTimerRunning());
    EXPECT_EQ(slider->progress(), 0);
    EXPECT_TRUE(slider->bufferView()->isHidden());
    // Ticks do not move it while it is held.
    clock.advance(2);
    EXPECT_FLOAT_EQ(slider->value(), touched);

    QTest::mouseMove(slider, QPoint(slider->width() * 3 / 4, start.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, start.y()));
    const float released = slider->value();
    EXPECT_GT(released, touched + 30);
    // The fake records its calls as text, so the expected number has to be written the same way,
    // here with up to 12 significant digits.
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime").last(),
              QStringLiteral("setCurrentPlaybackTime ") + QString::number(released, 'g', 12));
    EXPECT_EQ(screen->passedTimeLabel()->text(),
              QVRPlayerManager::stringFromNSTimeInterval(released));
    // The caption timer comes back with the next loading.
    EXPECT_FALSE(manager().isCaptionTimerRunning());
    load();
    EXPECT_TRUE(manager().isCaptionTimerRunning());
}

// From 60, one press of Right goes to 70. The whole list of seeks is compared, so press and
// release of the key together may cause just one.
TEST_F(PlayerScreenTest, ArrowKeysOnTheSliderSeekByTenSeconds) {
    openPlaying(60);
    fake->setPlaybackState(MPMoviePlaybackStatePlaying);
    screen->shouldHideControls(false);
    clock.advance(1);
    fake->clearCalls();
    QTest::keyClick(screen->progressSlider(), Qt::Key_Right);
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime"),
              QStringList({"setCurrentPlaybackTime 70"}));
}

// The return takes two loadings. The first seeks to the saved time, pauses and sets the saved time
// back to 0, with the picture still hidden. The second, which follows the seek, shows the picture
// and ends the resume; with the saved time at 0 it has nothing left to seek to.
TEST_F(PlayerScreenTest, BackgroundPausesAndTheForegroundRestartsHiddenAtTheSavedTime) {
    openPlaying(30);
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(manager().isPaused());
    EXPECT_EQ(fake->callCount("pause"), 1);
    const auto before = fake;

    window.setWindowState(Qt::WindowNoState);
    fake = players.last();
    ASSERT_NE(fake, before);
    EXPECT_TRUE(playerView()->isHidden()) << "a fresh player, out of sight";
    EXPECT_EQ(manager().lastSavedPlaybackTime(), 30);
    EXPECT_TRUE(barsShown());

    // First loading: seek to the saved time and pause, still hidden.
    describe();
    load();
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime"),
              QStringList({"setCurrentPlaybackTime 30"}));
    // Counted on the new player, so this is not the pause that came with the background.
    EXPECT_EQ(fake->callCount("pause"), 1);
    EXPECT_TRUE(manager().isPaused());
    EXPECT_TRUE(playerView()->isHidden());
    EXPECT_TRUE(manager().isPlaybackResumeInProgress());
    EXPECT_EQ(manager().lastSavedPlaybackTime(), 0);

    // The seek loads once more: the picture shows, paused at the saved time.
    load(MPMovieLoadStateStalled);
    clock.advance(0.3);
    EXPECT_TRUE(playerView()->isHidden());
    load();
    EXPECT_FALSE(playerView()->isHidden());
    EXPECT_FALSE(manager().isPlaybackResumeInProgress());
    EXPECT_TRUE(manager().isPaused());
    EXPECT_EQ(screen->pauseResumeIconName(), "btn_player_play");
    EXPECT_FLOAT_EQ(screen->progressSlider()->value(), 30);
    clock.advance(5);
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime").size(), 1);
}

// At time 0 there is nothing to seek to, so no second loading follows as it does after a seek. The
// first one has to show the picture and end the resume itself.
TEST_F(PlayerScreenTest, AForegroundRestartAtTheStartShowsThePicture) {
    open();
    describe();
    load();
    window.setWindowState(Qt::WindowMinimized);
    window.setWindowState(Qt::WindowNoState);
    fake = players.last();
    EXPECT_TRUE(playerView()->isHidden());
    describe();
    load();
    EXPECT_FALSE(playerView()->isHidden());
    EXPECT_FALSE(manager().isPlaybackResumeInProgress());
    EXPECT_TRUE(fake->calls().filter("setCurrentPlaybackTime").isEmpty());
}

// Minimizing neither pauses a live channel nor leaves a saved time, and the return starts a new
// player that is visible at once, without the hidden phase an episode goes through.
TEST_F(PlayerScreenTest, ALiveChannelPlaysOnInTheBackgroundAndStartsAfreshAfter) {
    open(channel());
    describe(true, {"English"}, {});
    load();
    const auto before = fake;
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(manager().isPaused());
    EXPECT_EQ(before->callCount("pause"), 0);
    window.setWindowState(Qt::WindowNoState);
    ASSERT_NE(players.last(), before);
    EXPECT_FALSE(players.last()->view()->isHidden());
    EXPECT_EQ(manager().lastSavedPlaybackTime(), 0);
}

// A deactivated window may still be in plain sight, so this event, unlike minimizing, has to leave
// the playback and its one player alone.
TEST_F(PlayerScreenTest, LosingTheFocusIsNoBackground) {
    openPlaying();
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_FALSE(manager().isPaused());
    EXPECT_EQ(players.created().size(), 1u);
}

// After the end the touch restarts the item and goes through the same hidden resume as a return
// from the background. The middle of the slider is 72 seconds: the first loading seeks there, the
// second shows the picture, paused.
TEST_F(PlayerScreenTest, ASliderTouchAfterTheEndRestartsThereAndEndsPaused) {
    openPlaying(140);
    fake->setPlaybackState(MPMoviePlaybackStatePlaying);
    fake->postFinished(MPMovieFinishReasonPlaybackEnded);
    QVRSlider* slider = screen->progressSlider();
    // A click is a press and a release, and the slider seeks on both; still just one new player
    // may come of it.
    QTest::mouseClick(slider, Qt::LeftButton, {},
                      QPoint(slider->width() / 2, slider->height() / 2));
    fake = players.last();
    ASSERT_EQ(players.created().size(), 2u) << "one restart for the touch";
    EXPECT_TRUE(playerView()->isHidden());
    describe();
    load();
    EXPECT_EQ(fake->calls().filter("setCurrentPlaybackTime").last(), "setCurrentPlaybackTime 72");
    load(MPMovieLoadStateStalled);
    load();
    EXPECT_FALSE(playerView()->isHidden());
    EXPECT_TRUE(manager().isPaused());
    EXPECT_NEAR(fake->currentPlaybackTime(), 72, 1);
}

// After the warning the screen neither pauses on minimizing nor builds a new player on the return;
// the one counted is from openPlaying().
TEST_F(PlayerScreenTest, AfterAMemoryWarningBackgroundAndForegroundChangeNothing) {
    openPlaying();
    screen->didReceiveMemoryWarning();
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(manager().isPaused());
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(players.created().size(), 1u);
}

// Home goes first to give a known start in the shared session: from 0, one step up is 0.05,
// whatever the volume was before.
TEST_F(PlayerScreenTest, TheVolumeViewSetsTheOutputVolume) {
    openPlaying();
    screen->shouldHideControls(false);
    clock.advance(1);
    Slider* volume = screen->volumeView()->volumeSlider();
    EXPECT_FALSE(volume->minimumTrackImage().isNull());
    EXPECT_FALSE(volume->maximumTrackImage().isNull());
    QTest::keyClick(volume, Qt::Key_Home);
    EXPECT_EQ(AudioSession::sharedInstance().outputVolume(), 0);
    QTest::keyClick(volume, Qt::Key_Up);
    EXPECT_FLOAT_EQ(AudioSession::sharedInstance().outputVolume(), 0.05f);
}

// Tabs on and collects accessible names until one comes round again, twelve steps at most.
// Controls are told apart by name, so two with the same name would end the walk early and leave
// later ones out.
TEST_F(PlayerScreenTest, EveryControlIsReachedByTabAndNamed) {
    openPlaying();
    clock.advance(1);
    ASSERT_TRUE(screen->playerToolBar()->isHidden());
    QStringList names;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* layer = screen->view()->parentWidget()->parentWidget();
    layer->setFocus();
    // Hidden bars come back with the first Tab, as with a tap.
    QTest::keyClick(layer, Qt::Key_Tab);
    EXPECT_TRUE(barsShown());
    clock.advance(1);
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        QWidget* focused = window.focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(layer->isAncestorOf(focused)) << "Tab stays in the screen";
        const QString name =
            QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
        if (names.contains(name))
            break;
        names << name;
    }
    for (const char* name : {"Done", "Pause", "Seek", "Subtitles", "Audio languages", "Volume"})
        EXPECT_TRUE(names.contains(name)) << name << " in " << names.join(", ").toStdString();
}

// The focus makes a round trip: from the button to the checked row, down one row, and back to the
// button when Return picks the row and closes the list.
TEST_F(PlayerScreenTest, AListOpenedFromTheKeyboardTakesTheKeyboardAndHandsItBack) {
    openPlaying();
    screen->shouldHideControls(false);
    clock.advance(1);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Button* opener = screen->audioTrackButton();
    opener->setFocus(Qt::TabFocusReason);
    QTest::keyClick(opener, Qt::Key_Return);
    QVRPlayerLanguageList* audio = screen->audioTable();
    ASSERT_TRUE(audio->isVisible());
    EXPECT_EQ(window.focusWidget(), audio->rowButton(0)) << "on the row with the checkmark";
    QTest::keyClick(window.focusWidget(), Qt::Key_Down);
    EXPECT_EQ(window.focusWidget(), audio->rowButton(1));
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(audio->isHidden());
    EXPECT_EQ(screen->audioPickerLastIndex(), IndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(window.focusWidget(), opener);
}
