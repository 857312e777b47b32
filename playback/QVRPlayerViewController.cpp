/*
 * Runs the video player's screen: it builds the scene, turns taps, keys, remote events and slider
 * moves into actions on the shared player manager, and redraws itself from the manager's reports.
 * Requests go out through performAction() or straight to the manager, and the answers come back as
 * delegate calls that move the slider, swap icons and show or hide bars, lists, subtitles and
 * spinner. Those reports can arrive before the scene is loaded, so many handlers check for it
 * first. A restart at a saved place takes several steps, tied together by the saved time and the
 * resume flag kept in the manager.
 */
#include "playback/QVRPlayerViewController.h"

#include "core/errors/QVRErrorHandler.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"
#include "platform/analytics/AnalyticsTracker.h"
#include "platform/analytics/HitBuilder.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/LocalizedString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaPlayerController.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Images.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RemoteControlCenter.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "playback/AudioNotification.h"
#include "playback/QVRPlayerLanguageList.h"
#include "playback/QVRPlayerManager.h"
#include "playback/QVRSlider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

namespace {

const QString kScreenName = QStringLiteral("Player Screen");
const QString kAnalyticsCategory = QStringLiteral("VideoPlayer");
const QString kAdvertisementStatus = QStringLiteral("Playing Advertisement");
const QString kAudioHeader = QStringLiteral("Audio Languages");

const QString kIconPause = QStringLiteral("btn_player_pause");
const QString kIconStop = QStringLiteral("btn_player_stop");
const QString kIconPlay = QStringLiteral("btn_player_play");
// Differs from kIconPlay only by its suffix. The prefix test in accessibleNameForIcon() therefore
// still names it "Play", while the exact comparison in playbackStatusForIcon() tells a finished
// video from a paused one.
const QString kIconFinished = QStringLiteral("btn_player_play.png");
const QString kIconAdEnded = QStringLiteral("pauseicon.png");

// A list grows with its rows up to this height, then scrolls.
constexpr int kMaximumListHeight = 250;
constexpr int kToolBarHeight = 56;
constexpr int kListWidth = 260;
constexpr int kMargin = 16;
// The tool bar from its right edge: the volume view, then the audio and the subtitle buttons.
constexpr int kVolumeWidth = 120;
constexpr int kBarSpacing = 4;
constexpr int kBarButtonSize = 44;
// Distance from the right edge of the screen to the right edge of the audio list: 16 + 120 + 8 + 2
// * 4 = 152. It mirrors the margins and spacings set in buildToolBar(), so a change there has to
// be repeated here.
constexpr int kAudioButtonRight = kMargin + kVolumeWidth + 8 + 2 * kBarSpacing;
// One button and one gap further left: 152 + 44 + 4 = 200.
constexpr int kCaptionButtonRight = kAudioButtonRight + kBarButtonSize + kBarSpacing;
// The subtitle box: wider than its text by this much, above the tool bar by that much.
constexpr int kCaptionExtraWidth = 15;
constexpr int kCaptionBottom = kToolBarHeight + 24;
// A press that moves further than this is no tap.
constexpr double kTapSlop = 10;
// What one arrow key seeks, in seconds.
constexpr float kKeyboardSeekStep = 10;

QColor hex(const char* text) {
    return UIColorQVR::colorFromHexString(QString::fromLatin1(text));
}

// Reads the value through its text, so "12.5" gives 12.5. A missing key or a text that is no
// number gives 0, which setSliderMaximumValue() takes as "leave this as it is".
float numberOf(const QVariantMap& times, const char* key) {
    return float(times.value(QString::fromLatin1(key)).toString().toDouble());
}

// A missing text is none (null), an empty one stays empty.
QString textOf(const QVariantMap& times, const char* key) {
    const QString name = QString::fromLatin1(key);
    // The difference between null and empty matters to setSliderMaximumValue(): a null text keeps
    // the label's old content, an empty one clears it.
    return times.contains(name) ? times.value(name).toString() : QString();
}

QString accessibleNameForIcon(const QString& icon) {
    // Compares the start of the name so that both play images match. The ad's end image matches
    // neither test and falls through to "Pause".
    if (icon.startsWith(kIconPlay))
        return QStringLiteral("Play");
    if (icon.startsWith(kIconStop))
        return QStringLiteral("Stop");
    return QStringLiteral("Pause");
}

// What the desktop's media controls show for the button's image.
QString playbackStatusForIcon(const QString& icon) {
    // Tested before kIconPlay and by equality. Images other than the two play images, the stop
    // image of a live item included, count as playing.
    if (icon == kIconFinished)
        return QStringLiteral("Stopped");
    return icon == kIconPlay ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

Label* makeTimeLabel(const QString& name, QWidget* parent) {
    auto* label = new Label(QStringLiteral("00:00"), parent);
    label->setObjectName(name);
    label->setTextColor(hex("CCCCCC"));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 13));
    label->setFixedWidth(64);
    return label;
}

Button* makeBarButton(const QString& name, const QString& image, const QString& accessibleName,
                      QWidget* parent) {
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setImage(Images::imageNamed(image));
    button->setAccessibleName(accessibleName);
    button->setFixedSize(kBarButtonSize, kBarButtonSize);
    return button;
}

} // namespace

QVRPlayerViewController::QVRPlayerViewController(QObject* parent)
    : AnalyticsScreen(parent)
    , m_playerModel(QVRPlayerManager::sharedManager()) {}

QVRPlayerViewController::~QVRPlayerViewController() {
    // The callbacks registered with the notification center and the remote control center capture
    // a bare pointer to this screen, so they have to be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
    RemoteControlCenter::sharedCenter().resignFirstResponder(this);
    if (m_watchingKeys)
        qApp->removeEventFilter(this);
    // The picture belongs to its player, which may outlive this screen.
    if (m_playerView)
        m_playerView->setParent(nullptr);
}

// --- Entry point and the one way to the manager

void QVRPlayerViewController::play() {
    // The delegate is set before the start, so that the reports caused by preparing the new player
    // already reach this screen.
    m_playerModel->setDelegate(this);
    performAction(QVRPlayerActionStart, true);
    sendEvent(QStringLiteral("VideoStarted"));
}

// Without a reset the manager gets the action and a null player, which leaves m_player untouched.
// With a reset the old picture is taken down, the manager is reset, and a new player is made and
// handed over together with the action.
void QVRPlayerViewController::performAction(int action, bool shouldResetPlayer) {
    if (!shouldResetPlayer) {
        m_playerModel->preparePlayer(nullptr, action);
        return;
    }
    if (m_player) {
        // Done before resetPlayer(), while the manager can still name its main player. That
        // player's view is the one didStartPreparingPlayer() put into the scene.
        if (const MediaPlayer& main = m_playerModel->mainPresentationPlayer())
            removePlayerView(main->view());
    }
    m_playerModel->resetPlayer();
    // From here on isLiveItem() and playerIsDescribed() ask the new player. A caller that needs to
    // know whether the old item was live has to ask before it resets, as appWillEnterForeground()
    // does.
    m_player = MediaPlayerController::init();
    m_playerModel->preparePlayer(m_player, action);
}

// Takes a picture out of the scene without deleting it, since a widget without a parent is no
// longer destroyed along with the screen. A null view is ignored.
void QVRPlayerViewController::removePlayerView(QWidget* playerView) {
    if (!playerView)
        return;
    // Only the main picture is held by constraints; a view brought in by switchPlayerViewFrom()
    // just has a geometry. The constraints go while the view is still a child of the root, and the
    // stored pointer is cleared so that eventFilter() stops matching it.
    if (playerView == m_playerView) {
        if (AnchorLayout* layout = AnchorLayout::forView(view()))
            layout->removeConstraints(m_playerViewConstraints);
        m_playerViewConstraints.clear();
        m_playerView = nullptr;
    }
    playerView->hide();
    playerView->setParent(nullptr);
}

// Only asks for the dismissal. Stopping and resetting the player is left to viewWillDisappear(),
// so other ways of leaving the screen share that cleanup.
void QVRPlayerViewController::doneButtonPressed() {
    dismissViewController(true);
}

bool QVRPlayerViewController::performEscape() {
    doneButtonPressed();
    return true;
}

// The argument is ignored: plugging in and pulling out both pause.
void QVRPlayerViewController::headsetPlugged(bool) {
    performAction(QVRPlayerActionPause, false);
}

void QVRPlayerViewController::sendEvent(const QString& action) const {
    // Without a tracker the event is dropped silently. The label is the manager's description of
    // the current resource, read at the moment of sending.
    if (AnalyticsTracker* target = tracker())
        target->send(HitBuilder::createEventWithCategory(kAnalyticsCategory, action,
                                                         m_playerModel->resourceDescription(),
                                                         std::nullopt)
                         .build());
}

// --- Small operations

void QVRPlayerViewController::setPauseResumeIcon(const QString& imageName) {
    // Keeps the button, its accessible name and the desktop's media controls in step. The name is
    // stored and the status published even when there is no button yet, so a report that arrives
    // before the scene is loaded still reaches the media controls.
    m_pauseResumeIconName = imageName;
    RemoteControlCenter::sharedCenter().setPlaybackStatus(playbackStatusForIcon(imageName));
    if (!m_playPauseButton)
        return;
    m_playPauseButton->setImage(Images::imageNamed(imageName));
    m_playPauseButton->setAccessibleName(accessibleNameForIcon(imageName));
}

void QVRPlayerViewController::startSpinner() {
    if (!m_spinner)
        return;
    m_spinner->startAnimating();
    m_spinner->show();
    // Raised each time, because other views may have been raised above it since the last start.
    m_spinner->raise();
}

void QVRPlayerViewController::stopSpinner() {
    if (!m_spinner)
        return;
    m_spinner->hide();
    m_spinner->stopAnimating();
}

// Switches between normal playing (true) and the advertisement state (false). The status label's
// text doubles as the marker for that state: eventFilter() lets Tab bring back the bars only while
// the text is empty, so it has to be cleared here when the ad ends.
void QVRPlayerViewController::enableUIInteraction(bool enabled) {
    if (!isViewLoaded())
        return;
    if (enabled) {
        setPauseResumeIcon(kIconAdEnded);
        m_statusLabel->setText(QString());
        m_adVeil->hide();
        for (QWidget* bar : {static_cast<QWidget*>(m_playerToolBar),
                             static_cast<QWidget*>(m_playerNavigationBar)}) {
            bar->show();
            // A fade-out leaves the bars fully transparent as well as hidden, so show() alone
            // would not make them visible again.
            View::setAlpha(bar, 1);
        }
        // A subtitle that was cleared stays away.
        m_captionString->setVisible(!m_captionString->text().isEmpty());
        return;
    }
    m_statusLabel->setText(kAdvertisementStatus);
    // The ad plays on a player of its own, without a picture here: the stopped one is dimmed.
    m_adVeil->show();
    m_adVeil->raise();
    // Also after a search for subtitles that found none hid it.
    m_statusLabel->show();
    // Raised after the veil; the other way round the dimming layer would cover the message.
    m_statusLabel->raise();
    m_playerToolBar->hide();
    m_playerNavigationBar->hide();
    m_captionString->hide();
}

// Takes the first player's view out and lays the second one's over the whole root. The new view
// gets a geometry instead of constraints and is not recorded in m_playerView. A missing second
// player ends the work after the removal.
void QVRPlayerViewController::switchPlayerViewFrom(const MediaPlayer& from, const MediaPlayer& to) {
    if (from)
        removePlayerView(from->view());
    if (!to)
        return;
    QWidget* next = to->view();
    next->setParent(view());
    next->setGeometry(view()->rect());
    // Qt hides a widget whose parent changes, so it has to be shown again after setParent().
    next->show();
    next->raise();
}

// Without a player the item counts as not live, so callers need no check of their own before
// asking.
bool QVRPlayerViewController::isLiveItem() const {
    return m_player && m_player->presentationInfo()->isLive();
}

// A player whose presentation lists no streams yet cannot be told to be live or not;
// willStartPlaybackInPlayer() then leaves the icon alone.
bool QVRPlayerViewController::playerIsDescribed() const {
    return m_player && !m_player->presentationInfo()->streams().empty();
}

// --- The manager's reports

void QVRPlayerViewController::didResetPlayer(const MediaPlayer&) {
    if (!isViewLoaded())
        return;
    const QString total = m_totalTimeLabel->text();
    // The zeros mean "unchanged", so the slider keeps its place and only the passed time goes back
    // to 00:00. Keeping the total avoids a flicker to zero while the same item restarts.
    setSliderMaximumValue(0, 0, 0, QStringLiteral("00:00"),
                          total.isEmpty() ? QStringLiteral("00:00") : total, 0);
}

// Puts the new main picture at the bottom of the scene and returns the screen to its waiting
// state: spinner on, bars locked, choices of the previous item forgotten. The bars are unlocked
// again in didFinishLoadingPlayer() or playbackFinishedInPlayer().
void QVRPlayerViewController::didStartPreparingPlayer(const MediaPlayer&) {
    const MediaPlayer& main = m_playerModel->mainPresentationPlayer();
    // Fetched first because the labels and bars used below exist only after loadView() has run.
    QWidget* root = view();
    if (main) {
        QWidget* playerView = main->view();
        // A different picture left from an earlier player has to go with its constraints before
        // m_playerViewConstraints is overwritten below; afterwards nothing would refer to them.
        if (m_playerView && m_playerView != playerView)
            removePlayerView(m_playerView);
        // Hidden by a hidden start: it shows once the restart has landed.
        const bool hiddenByAction = playerView->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                                    playerView->testAttribute(Qt::WA_WState_Hidden);
        playerView->setObjectName(QStringLiteral("playerView"));
        playerView->setParent(root);
        // The hidden state was read before setParent(), since reparenting hides the widget itself.
        // A view that was never shown is hidden too, but lacks the explicit mark, so it becomes
        // visible here.
        playerView->setVisible(!hiddenByAction);
        // Under the bars, overlays and lists, which are built as siblings in the same root.
        playerView->lower();
        const QHash<QString, QWidget*> views{{QStringLiteral("playerView"), playerView}};
        m_playerViewConstraints = LayoutConstraint::constraintsWithVisualFormat(
                                      QStringLiteral("V:|-(0)-[playerView]-(0)-|"), {}, views) +
                                  LayoutConstraint::constraintsWithVisualFormat(
                                      QStringLiteral("H:|-(0)-[playerView]-(0)-|"), {}, views);
        AnchorLayout::forView(root)->addConstraints(m_playerViewConstraints);
        m_playerView = playerView;
    }
    startSpinner();
    setBarsTakeTouches(false);
    // The audio choice always has a row, starting at the first. The subtitle choice may be empty,
    // which didFinishLoadingPlayer() treats as row 0.
    m_audioPickerLastIndex = IndexPath::indexPathForRow(0, 0);
    m_subtitlesPickerLastIndex.reset();
    // A new item never shows the previous item's subtitle.
    m_captionString->setText(QString());
    m_captionString->hide();
}

void QVRPlayerViewController::willStartPlaybackInPlayer(const MediaPlayer&) {
    if (!playerIsDescribed())
        return;
    // A live item can only be stopped, not paused, so its button shows the stop image while it
    // plays.
    setPauseResumeIcon(isLiveItem() ? kIconStop : kIconPause);
}

void QVRPlayerViewController::didPausePlayer(const MediaPlayer&) {
    setPauseResumeIcon(kIconPlay);
}

void QVRPlayerViewController::playbackTimeChanged(const QVariantMap& times, const MediaPlayer&) {
    if (!isViewLoaded())
        return;
    QString total = textOf(times, "totalTime");
    // A total of 00:00 is taken as "not known yet" once a label text exists. With "42:10" on
    // screen, a report of "00:00" leaves "42:10" standing.
    if (total == QLatin1String("00:00") && !m_totalTimeLabel->text().isEmpty())
        total = m_totalTimeLabel->text();
    setSliderMaximumValue(numberOf(times, "max"), numberOf(times, "min"), numberOf(times, "cur"),
                          textOf(times, "passedTime"), total, numberOf(times, "playTime"));
}

void QVRPlayerViewController::didFailToFindCaptionsForPlayer(const MediaPlayer&) {
    if (m_statusLabel)
        m_statusLabel->hide();
}

// Shows one subtitle, or clears it for an empty text. The box is sized by hand: the text is
// measured with word wrap at the width of the screen, and the result goes into the two size
// constraints.
void QVRPlayerViewController::didUpdateCaptionsInPlayer(const MediaPlayer&, const QString& text) {
    if (!isViewLoaded())
        return;
    if (text.isEmpty()) {
        // Cleared for good: a later show of the controls brings no old subtitle back.
        m_captionString->hide();
        m_captionString->setText(QString());
        updateCaptionButton();
        return;
    }
    m_captionString->show();
    m_captionString->raise();
    const QFontMetrics metrics(m_captionString->font());
    // The height limit of 1 << 20 pixels is there so that it never cuts the measurement, and the
    // width is at least 1 so that the rectangle stays valid in a view without a size.
    const QRect measured = metrics.boundingRect(QRect(0, 0, std::max(1, view()->width()), 1 << 20),
                                                Qt::TextWordWrap | Qt::AlignHCenter, text);
    // The extra width keeps the background wider than the text: a text measured at 300 by 54 gets
    // a box of 315 by 54.
    m_subtitlesWidht->setConstant(measured.width() + kCaptionExtraWidth);
    m_subtitlesHeight->setConstant(measured.height());
    m_captionString->setText(text);
}

// Fills and opens the subtitle list. This is the one place that opens it; toggleCaptions() closes
// it or passes the press on to the manager.
void QVRPlayerViewController::readyToShowCaptionsInPlayer(const MediaPlayer&) {
    if (!isViewLoaded())
        return;
    m_subtitlesTable->reloadData(m_playerModel->captionLanguages());
    if (m_subtitlesPickerLastIndex)
        m_subtitlesTable->setCheckmark(m_subtitlesPickerLastIndex->row, false);
    // Set before the list is shown, because the height constraint starts at 0 and depends on the
    // rows just loaded.
    adjustHeightOfTable(m_subtitlesTable);
    showList(m_subtitlesTable);
    updateCaptionButton();
}

// Ends the spinner that choosing an audio language started in tableViewDidSelectRowAtIndexPath().
void QVRPlayerViewController::didDisableTrackSelectionInPlayer(const MediaPlayer&) {
    stopSpinner();
}

void QVRPlayerViewController::didChangeAdPlaybackStatusWithInteractionEnabled(
    bool interactionEnabled, const MediaPlayer& nextPlayer, const MediaPlayer& currentPlayer) {
    // The pictures are swapped only when both players are given. The bars and the veil follow the
    // interaction flag in either case.
    if (nextPlayer && currentPlayer)
        switchPlayerViewFrom(currentPlayer, nextPlayer);
    enableUIInteraction(interactionEnabled);
}

void QVRPlayerViewController::didReceiveError(const Error& error, const MediaPlayer&) {
    // The handler keeps the closure, and the screen may be gone by the time it runs. The guarded
    // pointer turns the dismissal into nothing in that case.
    const QPointer<QVRPlayerViewController> screen(this);
    QVRErrorHandler::sharedInstance()->handleError(error, QVRErrorTypePlayer, nullptr, [screen] {
        if (screen)
            screen->dismissViewController(true);
    });
    if (AnalyticsTracker* target = tracker())
        target->send(
            HitBuilder::createExceptionWithDescription(m_playerModel->resourceDescription(), false)
                .set(AnalyticsFields::ExceptionFatal, error.code())
                .build());
}

// Runs after the first loading and again after later ones, such as the one that follows a seek, so
// each step has to bear repetition. It enables the language buttons, sets icon and bars for the
// item, and moves a hidden restart one step on.
void QVRPlayerViewController::didFinishLoadingPlayer(const MediaPlayer&) {
    QVRPlayerManager& model = *m_playerModel;
    // Called for its effect: the buttons used below are created by loadView().
    view();
    stopSpinner();
    // With fewer than two streams there is nothing to choose, and the button stays as it was,
    // disabled since buildToolBar().
    if (model.audioStreams().size() >= 2)
        m_audioTrackButton->setEnabled(true);
    if (!model.captionLanguages().isEmpty()) {
        m_captionButton->setEnabled(true);
        if (m_enableCaptions) {
            // Switches subtitles on once per playback. The flag is set in viewDidLoad() and before
            // a replay and cleared right here; without that, each later loading would flip the
            // subtitles again.
            model.toggleCaption();
            m_enableCaptions = false;
        }
        // The language the user chose stays chosen through stalls, seeks and audio switches.
        model.enableCaptionAtIndex(m_subtitlesPickerLastIndex ? m_subtitlesPickerLastIndex->row
                                                              : 0);
    }
    shouldHideControls(true);
    shouldHideSeekBar(isLiveItem());
    setBarsTakeTouches(true);
    if (isLiveItem())
        setPauseResumeIcon(kIconStop);
    else
        setPauseResumeIcon(model.isPaused() ? kIconPlay : kIconPause);
    updateCaptionButton();

    // The two steps of a hidden restart: the first report seeks to the saved place and pauses,
    // the report after that seek's loading shows the picture.
    if (model.isPlaybackResumeInProgress()) {
        // This test stands before the one for the saved time. In the opposite order the report
        // that starts the seek would also show the picture, which would then be seen at the
        // beginning before it jumps.
        model.setPlaybackResumeInProgress(false);
        if (m_player)
            m_player->view()->show();
    }
    if (model.lastSavedPlaybackTime() != 0) {
        // Example for a restart at 95 seconds: the first report finds 95, seeks there, sets the
        // saved time to 0, raises the flag and pauses. The next report finds the flag, clears it
        // and shows the picture; the saved time is 0 by then, so no second seek follows.
        model.setPlaybackTime(model.lastSavedPlaybackTime(), true);
        model.setLastSavedPlaybackTime(0);
        model.setPlaybackResumeInProgress(true);
        performAction(QVRPlayerActionPause, false);
    }
}

void QVRPlayerViewController::playbackDidStallInPlayer(const MediaPlayer&) {
    // The spinner runs on until the next loading is reported finished, the track selection ends or
    // the video finishes.
    startSpinner();
}

void QVRPlayerViewController::playbackDidResumeInPlayer(const MediaPlayer&) {
    if (!m_progressSlider)
        return;
    // The drag handlers are attached when playing resumes, not when the slider is built, so drags
    // before the first resume do not reach them.
    m_progressSlider->addTarget(this, QStringLiteral("sliderStartedDragging"),
                                ControlEvent::TouchDown, [this] { sliderStartedDragging(); });
    // A finger may leave the slider while it drags or lose the touch altogether. Release inside,
    // release outside and cancel all end in the same seek, so the timers stopped at the start of
    // the drag are not left without a follow-up.
    m_progressSlider->addTarget(this, QStringLiteral("sliderStoppedDragging"),
                                ControlEvent::TouchUpInside | ControlEvent::TouchUpOutside |
                                    ControlEvent::TouchCancel,
                                [this] { sliderStoppedDragging(); });
}

void QVRPlayerViewController::playbackFinishedInPlayer(const MediaPlayer&) {
    setPauseResumeIcon(kIconFinished);
    stopSpinner();
    if (isViewLoaded()) {
        // Brings the controls back and unlocks them, so that the play button is at hand for a
        // replay.
        shouldHideControls(false);
        setBarsTakeTouches(true);
    }
    sendEvent(QStringLiteral("VideoStopped"));
}

// --- Controls

void QVRPlayerViewController::buttonPlayPausePressed() {
    // Chooses by state, in this order: a stopped player starts again from the beginning, a live
    // item is stopped, and the rest toggles between playing and pausing.
    QVRPlayerManager& model = *m_playerModel;
    if (model.isStopped()) {
        if (m_progressSlider) {
            // Reset by hand, because the reports go through setSliderMaximumValue(), which ignores
            // a position of 0 and would leave the thumb at the end.
            m_progressSlider->setValue(0);
            m_progressSlider->setProgress(0);
        }
        // Set before play(), so that the loading this starts switches the subtitles on again.
        m_enableCaptions = true;
        play();
        return;
    }
    if (isLiveItem()) {
        performAction(QVRPlayerActionStop, false);
        return;
    }
    // Comes first, since the line below it needs the paused state that results from the toggle.
    performAction(QVRPlayerActionToggle, false);
    // Subtitles switched off stay off when playing goes on.
    model.setCaptionTimerTo(!model.isPaused() && model.isCaptionEnabled());
}

void QVRPlayerViewController::remoteControlReceivedWithEvent(const RemoteControlEvent& event) {
    // Other remote events, such as the ones for previous and next, are ignored.
    if (event.type == UIEventTypeRemoteControl &&
        event.subtype == UIEventSubtypeRemoteControlTogglePlayPause)
        buttonPlayPausePressed();
}

void QVRPlayerViewController::toggleCaptions() {
    // The lists exclude each other: while the audio list is open this button does nothing. With
    // the subtitle list open it closes that list, and with neither open it asks the manager to
    // toggle subtitles.
    if (!isViewLoaded() || !m_audioTable->isHidden())
        return;
    if (m_subtitlesTable->isHidden()) {
        m_playerModel->toggleCaption();
        updateCaptionButton();
        return;
    }
    m_subtitlesTable->hide();
}

void QVRPlayerViewController::showAudioTrackList() {
    if (!isViewLoaded() || !m_subtitlesTable->isHidden())
        return;
    if (!m_audioTable->isHidden()) {
        m_audioTable->hide();
        return;
    }
    // The names keep the order of the streams, so a row number is also the index of its stream.
    // The checkmark shows the last choice made on this screen, the selected row the streams the
    // player reports as selected.
    const auto& streams = m_playerModel->audioStreams();
    QStringList names;
    for (const auto& stream : streams)
        names << stream->name();
    m_audioTable->reloadData(names);
    m_audioTable->setCheckmark(m_audioPickerLastIndex.row, true);
    for (int row = 0; row < int(streams.size()); ++row) {
        if (streams[std::size_t(row)]->isSelected())
            m_audioTable->selectRow(row);
    }
    adjustHeightOfTable(m_audioTable);
    showList(m_audioTable);
}

void QVRPlayerViewController::adjustHeightOfTable(QVRPlayerLanguageList* table) {
    const LayoutConstraintPtr& height =
        table == m_subtitlesTable ? m_subtitleTableHeightConstraint : m_audioTableHeightConstraint;
    // A list whose rows need 132 pixels gets 132; one that needs 400 gets 250 and scrolls.
    height->setConstant(std::min(table->contentHeight(), kMaximumListHeight));
}

// Takes the choice of either list. The subtitle choice may still be empty, so its old checkmark is
// removed only if there is one; the audio choice always has a row.
void QVRPlayerViewController::tableViewDidSelectRowAtIndexPath(QVRPlayerLanguageList* table,
                                                               const IndexPath& indexPath) {
    if (table == m_subtitlesTable) {
        if (m_subtitlesPickerLastIndex)
            table->setCheckmark(m_subtitlesPickerLastIndex->row, false);
        table->setCheckmark(indexPath.row, true);
        m_subtitlesPickerLastIndex = indexPath;
        m_playerModel->enableCaptionAtIndex(indexPath.row);
        closeList(table, m_captionButton);
        m_captionButton->setEnabled(true);
        updateCaptionButton();
        return;
    }
    // Remove first, then set: when the same row is chosen again, the opposite order would leave it
    // without its checkmark.
    table->setCheckmark(m_audioPickerLastIndex.row, false);
    table->setCheckmark(indexPath.row, true);
    m_playerModel->selectTracksFromArray({indexPath});
    // Changing the audio takes the player a moment; didDisableTrackSelectionInPlayer() or the next
    // finished loading stops the spinner.
    startSpinner();
    m_audioPickerLastIndex = indexPath;
    closeList(table, m_audioTrackButton);
}

void QVRPlayerViewController::closeList(QVRPlayerLanguageList* table, QWidget* opener) {
    // The keyboard goes back to the button that opened the list; a ring shows only for keys.
    const bool hadFocus = table->isAncestorOf(table->window()->focusWidget());
    table->hide();
    if (hadFocus)
        opener->setFocus(m_lastInputByKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
}

void QVRPlayerViewController::hideLists() {
    if (!isViewLoaded())
        return;
    m_subtitlesTable->hide();
    m_audioTable->hide();
}

void QVRPlayerViewController::showList(QVRPlayerLanguageList* table) {
    table->show();
    table->raise();
    // Opened from the keyboard, the keyboard goes on in the list, on the row with the checkmark.
    if (!m_lastInputByKeyboard)
        return;
    // Looks for the first row with a checkmark. If none has one, the loop ends at the row count
    // and the focus falls back to row 0; an empty list is covered by the check of the returned
    // button.
    int row = 0;
    while (row < table->numberOfRows() && !table->hasCheckmark(row))
        ++row;
    if (QAbstractButton* button = table->rowButton(row < table->numberOfRows() ? row : 0))
        button->setFocus(Qt::TabFocusReason);
}

void QVRPlayerViewController::updateCaptionButton() {
    // Reads the state from the manager instead of flipping it here, so the button cannot drift
    // away from what the player does.
    if (m_captionButton)
        m_captionButton->setSelected(m_playerModel->isCaptionEnabled());
}

// --- Bars

void QVRPlayerViewController::handleTap() {
    // Taps are ignored while the bars are changing, so a quick double tap does not turn them round
    // halfway. Otherwise the tool bar's hidden state decides the direction for both bars.
    if (m_animationInProgress || !isViewLoaded())
        return;
    shouldHideBarControlls(!m_playerToolBar->isHidden());
    hideLists();
}

void QVRPlayerViewController::shouldHideControls(bool hide) {
    shouldHideBarControlls(hide);
    hideLists();
}

// Hides the slider and both time labels together, as for a live item. The buttons and the volume
// stay.
void QVRPlayerViewController::shouldHideSeekBar(bool hide) {
    if (!isViewLoaded())
        return;
    m_totalTimeLabel->setHidden(hide);
    m_passedTimeLabel->setHidden(hide);
    m_progressSlider->setHidden(hide);
}

void QVRPlayerViewController::setStatusBarHidden(bool hidden) {
    // Does nothing when the screen sits in a window of another type.
    if (auto* window = qobject_cast<Window*>(view()->window()))
        window->setStatusBarHidden(hidden);
}

// Hiding fades the bars out and takes them away at the end; showing puts them back at once. Both
// set m_animationInProgress for the length of the fade, which is what handleTap() looks at.
void QVRPlayerViewController::shouldHideBarControlls(bool hide) {
    if (!isViewLoaded())
        return;
    // The animation's closures run later, when the bars may have been destroyed, so they capture
    // guarded pointers instead of bare ones.
    const QPointer<NavigationBar> navigationBar = m_playerNavigationBar;
    const QPointer<View> toolBar = m_playerToolBar;
    // A change of mind ends the running animation first.
    if (m_barAnimation && m_barAnimation->isRunning())
        m_barAnimation->finish();
    if (hide) {
        setStatusBarHidden(true);
        m_animationInProgress = true;
        m_barAnimation = Animation::animate(
            this, Animation::fadeDuration,
            [navigationBar, toolBar](double progress) {
                View::setAlpha(toolBar, 1 - progress);
                View::setAlpha(navigationBar, 1 - progress);
            },
            [this, navigationBar, toolBar] {
                // The focus leaves with the bars instead of wandering into the other one.
                QWidget* focused = view()->window()->focusWidget();
                if (focused &&
                    (toolBar->isAncestorOf(focused) || navigationBar->isAncestorOf(focused)))
                    focused->clearFocus();
                // Transparent bars would still take clicks and would not count as hidden for
                // handleTap() and the Tab key, so they are really hidden after the fade.
                toolBar->hide();
                navigationBar->hide();
                if (NavigationController* navigation = navigationController())
                    navigation->setNavigationBarHidden(true, false);
                m_animationInProgress = false;
            });
        return;
    }
    setStatusBarHidden(false);
    toolBar->show();
    navigationBar->show();
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    View::setAlpha(toolBar, 1);
    View::setAlpha(navigationBar, 1);
    m_animationInProgress = true;
    // Draws nothing, as the step function is empty. It only keeps the flag set for the length of a
    // fade, so that a tap right after the bars appear does not hide them again.
    m_barAnimation = Animation::animate(this, Animation::fadeDuration, {},
                                        [this] { m_animationInProgress = false; });
}

void QVRPlayerViewController::setBarsTakeTouches(bool take) {
    if (!isViewLoaded())
        return;
    // Disabling a parent widget disables its children in Qt, so this locks the buttons, the slider
    // and "Done" without touching them one by one.
    m_playerToolBar->setEnabled(take);
    m_playerNavigationBar->setEnabled(take);
}

// --- Seeking

void QVRPlayerViewController::setSliderMaximumValue(float maximum, float minimum,
                                                    float currentProgress,
                                                    const QString& passedTime,
                                                    const QString& totalTime, float playableTime) {
    // Takes partial updates: a number of 0 and a null text each mean "leave as it is". Setting a
    // position of 0 is therefore not possible here; buttonPlayPausePressed() does that on the
    // slider directly.
    if (!isViewLoaded())
        return;
    if (minimum != 0)
        m_progressSlider->setMinimumValue(minimum);
    if (maximum != 0)
        m_progressSlider->setMaximumValue(maximum);
    // After the limits, so that the new position is set against the range it belongs to.
    if (currentProgress != 0)
        m_progressSlider->setValue(currentProgress);
    if (!passedTime.isNull())
        m_passedTimeLabel->setText(passedTime);
    if (!totalTime.isNull())
        m_totalTimeLabel->setText(totalTime);
    if (currentProgress != 0 && playableTime != 0)
        m_progressSlider->setProgress(bufferedShare(maximum, currentProgress, playableTime));
}

// Returns how much of the part still to play is buffered, not of the whole length. With a maximum
// of 100, a position of 40 and 70 playable, it is (70 - 40) / (100 - 40) = 0.5.
float QVRPlayerViewController::bufferedShare(float maximum, float current, float playable) {
    const double span = double(maximum) - current;
    const double share = (double(playable) - current) / span;
    // No end beyond the position (the end itself, a zero, unknown or live duration): nothing.
    if (!(span > 0) || !std::isfinite(share))
        return 0;
    // Values outside the range are cut: 130 playable in a length of 100 at position 40 gives 1.5
    // and becomes 1, while 30 playable lies behind the position and becomes 0.
    return float(std::clamp(share, 0.0, 1.0));
}

void QVRPlayerViewController::sliderStartedDragging() {
    // Both timers rest during the drag, as progress reports would pull the thumb away from the
    // finger. The buffered share is cleared because it was worked out for the old position.
    m_playerModel->setProgressTimerTo(false);
    m_playerModel->setCaptionTimerTo(false);
    m_progressSlider->setProgress(0);
}

void QVRPlayerViewController::sliderStoppedDragging() {
    seekOrRestartAtSliderValue();
}

// Handles a jump that the slider announces by notification. It does what the start and the end of
// a drag do, in a single step.
void QVRPlayerViewController::touchThumbImageDown() {
    if (!m_progressSlider)
        return;
    m_playerModel->setProgressTimerTo(false);
    m_playerModel->setCaptionTimerTo(false);
    m_progressSlider->setProgress(0);
    seekOrRestartAtSliderValue();
}

void QVRPlayerViewController::seekOrRestartAtSliderValue() {
    if (m_playerModel->isStopped()) {
        // A stopped player cannot seek. The restart used for returning to the foreground reads the
        // slider's value as the place to resume at, so it lands where the user let go.
        appWillEnterForeground();
        return;
    }
    m_playerModel->setPlaybackTime(m_progressSlider->value(), true);
}

// --- Background and foreground

void QVRPlayerViewController::appDidEnterBackground() {
    m_playerModel->appDidEnterBackground();
}

// Starts the item again with a new player. A live item simply starts, as an old position means
// nothing there; other items start hidden and are taken back to the slider's position by
// didFinishLoadingPlayer().
void QVRPlayerViewController::appWillEnterForeground() {
    QVRPlayerManager& model = *m_playerModel;
    model.setDelegate(this);
    if (isLiveItem()) {
        model.setLastSavedPlaybackTime(0);
        performAction(QVRPlayerActionStart, true);
    } else {
        const float saved = m_progressSlider ? m_progressSlider->value() : 0;
        // Saved time and flag are set before performAction(), because the loading report it leads
        // to acts on them.
        model.setLastSavedPlaybackTime(saved);
        // At the very start no seek follows to show the picture: the first loading does.
        if (saved == 0)
            model.setPlaybackResumeInProgress(true);
        performAction(QVRPlayerActionStartHidden, true);
    }
    shouldHideControls(false);
}

void QVRPlayerViewController::attachAppDelegateObserver() {
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, UIApplicationDidEnterBackgroundNotification, nullptr,
                       [this](const Notification&) { appDidEnterBackground(); });
    center.addObserver(this, UIApplicationWillEnterForegroundNotification, nullptr,
                       [this](const Notification&) { appWillEnterForeground(); });
}

// Removes just the two app notifications. The observer for the slider's thumb stays until the
// destructor removes the rest.
void QVRPlayerViewController::detachAppDelegateObserver() {
    auto& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, UIApplicationDidEnterBackgroundNotification, nullptr);
    center.removeObserver(this, UIApplicationWillEnterForegroundNotification, nullptr);
}

void QVRPlayerViewController::didReceiveMemoryWarning() {
    detachAppDelegateObserver();
    m_audioNotification.reset();
}

// --- Lifecycle

void QVRPlayerViewController::viewDidLoad() {
    // Runs once the scene exists, which shouldHideSeekBar() needs in order to have an effect. The
    // seek bar stays hidden until the first loading tells whether the item is live.
    setScreenName(kScreenName);
    attachAppDelegateObserver();
    m_audioNotification = std::make_unique<AudioNotification>(this);
    shouldHideSeekBar(true);
    m_enableCaptions = true;
    NotificationCenter::defaultCenter().addObserver(
        this, QVRSliderTouchThumbImageDown, nullptr,
        [this](const Notification&) { touchThumbImageDown(); });
}

void QVRPlayerViewController::viewWillAppear(bool) {
    const QString barImage = QStringLiteral("bg_player_navbar.png");
    m_playerNavigationBar->setBackgroundImage(Images::imageNamed(barImage));
    // The same picture under the tool bar, drawn at its height (it repeats along the bar).
    m_playerToolBar->setBackgroundPattern(
        Images::imageNamed(barImage, QSizeF(1024, kToolBarHeight)));
    m_playerNavigationBar->setTranslucent(true);
    shouldHideControls(false);
    m_playerNavigationBar->show();
    m_captionString->setCornerRadius(5);
    Slider* volume = m_volumeView->volumeSlider();
    volume->setMinimumTrackImage(Images::imageNamed(QStringLiteral("seeker_bar_post.png")),
                                 QMargins(2, 0, 0, 0));
    volume->setMaximumTrackImage(Images::imageNamed(QStringLiteral("seeker_bar_pre.png")),
                                 QMargins(0, 0, 2, 0));
}

void QVRPlayerViewController::viewDidAppear(bool animated) {
    AnalyticsScreen::viewDidAppear(animated);
    RemoteControlCenter& remote = RemoteControlCenter::sharedCenter();
    remote.beginReceivingRemoteControlEvents();
    remote.becomeFirstResponder(
        this, [this](const RemoteControlEvent& event) { remoteControlReceivedWithEvent(event); });
    // The filter sits on the application and so sees the events of other windows too;
    // eventFilter() has to sort them out. The flag pairs each installation with one removal.
    if (!m_watchingKeys) {
        qApp->installEventFilter(this);
        m_watchingKeys = true;
    }
}

void QVRPlayerViewController::viewWillDisappear(bool) {
    RemoteControlCenter& remote = RemoteControlCenter::sharedCenter();
    remote.endReceivingRemoteControlEvents();
    // The bars may have been hidden when the user leaves, and the status bar with them; the next
    // screen should not inherit that.
    setStatusBarHidden(false);
    remote.resignFirstResponder(this);
    if (m_watchingKeys) {
        qApp->removeEventFilter(this);
        m_watchingKeys = false;
    }
    // The stop goes out before the reset, while the manager still has the player it applies to.
    performAction(QVRPlayerActionStop, false);
    m_playerModel->resetPlayer();
}

void QVRPlayerViewController::viewDidDisappear(bool) {
    detachAppDelegateObserver();
    m_audioNotification.reset();
}

// Notes the last kind of input for the focus handling, recognises taps on the picture, and handles
// Tab and Space. Apart from the plain Space key it returns false, so events go on to their
// receivers as usual.
bool QVRPlayerViewController::eventFilter(QObject* watched, QEvent* event) {
    // The screen hears every event while it is on screen.
    if (event->type() == QEvent::KeyPress)
        m_lastInputByKeyboard = true;
    else if (event->type() == QEvent::MouseButtonPress)
        m_lastInputByKeyboard = false;
    // A tap on the picture.
    if (watched == m_playerView) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_tapStart = static_cast<QMouseEvent*>(event)->position();
        } else if (event->type() == QEvent::MouseButtonRelease && m_tapStart) {
            // The distance is the sum of both directions: 6 to the right and 5 down makes 11,
            // which is more than 10 and no tap. A release without a recorded press is skipped, and
            // the start is cleared so that it counts once.
            const QPointF moved = static_cast<QMouseEvent*>(event)->position() - *m_tapStart;
            m_tapStart.reset();
            if (moved.manhattanLength() <= kTapSlop)
                handleTap();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress || !isViewLoaded() || !isOnScreen())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* root = view();
    // Accepts the root, widgets inside it and widgets around it, as a key goes to the window when
    // nothing inside has the focus. Receivers that are no widgets, such as the native window
    // object Qt passes a key through first, are skipped so that one press does not count twice.
    if (!widget || (widget != root && !root->isAncestorOf(widget) && !widget->isAncestorOf(root)))
        return false;
    // Tab brings hidden bars back, as a tap does, and goes on into them.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        m_playerToolBar->isHidden() && m_statusLabel->text().isEmpty()) {
        // Showing the bars takes effect at once, so the Tab that is let through next can already
        // move the focus into them. During an advertisement the status text is set and the bars
        // stay away.
        handleTap();
        return false;
    }
    // Space plays and pauses wherever the focus is on this screen, as in desktop players.
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
        return false;
    // Holding the key down toggles once. The repeats are swallowed as well, as is the press on a
    // focused button, which would otherwise click it.
    if (!key->isAutoRepeat())
        buttonPlayPausePressed();
    return true;
}

// --- The scene

QWidget* QVRPlayerViewController::loadView() {
    // The parts are children of the root, which is handed to the caller. In Qt later siblings lie
    // above earlier ones, so the build order puts the overlays over the bars and the lists on top.
    auto* root = new View;
    root->setObjectName(QStringLiteral("playerScreen"));
    root->setBackgroundColor(Qt::black);
    // Focus rings and the played part of the sliders in the accent colour.
    QPalette palette = root->palette();
    palette.setColor(QPalette::Highlight, hex("E90800"));
    palette.setColor(QPalette::WindowText, Qt::white);
    root->setPalette(palette);
    AnchorLayout::forView(root);
    buildNavigationBar(root);
    buildToolBar(root);
    buildOverlays(root);
    buildLists(root);
    return root;
}

// Places the bar along the top edge, 44 high, with "Done" as its left item.
void QVRPlayerViewController::buildNavigationBar(QWidget* root) {
    auto* bar = new NavigationBar(root);
    bar->setObjectName(QStringLiteral("playerNavigationBar"));
    m_navigationItem = new NavigationItem(QString(), this);
    m_doneItem = new BarButtonItem(
        QStringLiteral("Done"), [this] { doneButtonPressed(); }, this);
    m_navigationItem->setLeftBarButtonItem(m_doneItem);
    bar->setItems({m_navigationItem});
    if (QAbstractButton* done = bar->buttonForItem(m_doneItem))
        done->setObjectName(QStringLiteral("doneButton"));
    m_playerNavigationBar = bar;
    const QHash<QString, QWidget*> views{{QStringLiteral("bar"), bar}};
    AnchorLayout* layout = AnchorLayout::forView(root);
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("H:|-(0)-[bar]-(0)-|"), {}, views));
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("V:|-(0)-[bar(44)]"), {}, views));
}

void QVRPlayerViewController::buildToolBar(QWidget* root) {
    auto* bar = new View(root);
    bar->setObjectName(QStringLiteral("playerToolBar"));
    m_playerToolBar = bar;

    m_playPauseButton =
        makeBarButton(QStringLiteral("playPauseButton"), kIconPause, QStringLiteral("Pause"), bar);
    m_passedTimeLabel = makeTimeLabel(QStringLiteral("passedTimeLabel"), bar);
    m_progressSlider = new QVRSlider(bar);
    m_progressSlider->setObjectName(QStringLiteral("progressSlider"));
    m_progressSlider->setAccessibleName(QStringLiteral("Seek"));
    m_progressSlider->setKeyboardStep(kKeyboardSeekStep);
    m_progressSlider->setThumbImage(Images::imageNamed(QStringLiteral("seeker_thumb")));
    m_progressSlider->setMinimumTrackImage(
        Images::imageNamed(QStringLiteral("seeker_bar_post.png")), QMargins(2, 0, 0, 0));
    m_progressSlider->setMaximumTrackImage(Images::imageNamed(QStringLiteral("seeker_bar_pre.png")),
                                           QMargins(0, 0, 2, 0));
    m_totalTimeLabel = makeTimeLabel(QStringLiteral("totalTimeLabel"), bar);
    m_captionButton =
        makeBarButton(QStringLiteral("captionButton"), QStringLiteral("btn_player_subtitles"),
                      QStringLiteral("Subtitles"), bar);
    m_captionButton->setImage(Images::imageNamed(QStringLiteral("btn_player_subtitles_selected")),
                              ControlState::Selected);
    // Both language buttons start disabled, and didFinishLoadingPlayer() enables them when the
    // item has subtitles or at least two audio streams.
    m_captionButton->setEnabled(false);
    m_audioTrackButton =
        makeBarButton(QStringLiteral("audioTrackButton"), QStringLiteral("btn_player_audio"),
                      QStringLiteral("Audio languages"), bar);
    m_audioTrackButton->setEnabled(false);
    m_volumeView = new VolumeView(bar);
    m_volumeView->setObjectName(QStringLiteral("volumeView"));
    m_volumeView->setFixedWidth(kVolumeWidth);
    m_volumeView->volumeSlider()->setThumbImage(Images::imageNamed(QStringLiteral("seeker_thumb")));

    connect(m_playPauseButton, &Button::tapped, this, [this] { buttonPlayPausePressed(); });
    connect(m_captionButton, &Button::tapped, this, [this] { toggleCaptions(); });
    connect(m_audioTrackButton, &Button::tapped, this, [this] { showAudioTrackList(); });

    // The order and the gaps of this row are the basis of kAudioButtonRight and
    // kCaptionButtonRight, which place the lists above their buttons. The slider alone has a
    // stretch factor, so it takes the width the others leave.
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, kMargin, 0);
    row->setSpacing(kBarSpacing);
    row->addWidget(m_playPauseButton);
    row->addWidget(m_passedTimeLabel);
    row->addWidget(m_progressSlider, 1);
    row->addWidget(m_totalTimeLabel);
    row->addSpacing(8);
    row->addWidget(m_captionButton);
    row->addWidget(m_audioTrackButton);
    row->addSpacing(8);
    row->addWidget(m_volumeView);

    const QHash<QString, QWidget*> views{{QStringLiteral("bar"), bar}};
    AnchorLayout* layout = AnchorLayout::forView(root);
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("H:|-(0)-[bar]-(0)-|"), {}, views));
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("V:[bar(%1)]-(0)-|").arg(kToolBarHeight), {}, views));
}

// Builds what lies over the picture. These views let the mouse through, so a tap on a subtitle,
// the veil or the spinner still arrives at the picture, where eventFilter() looks for it.
void QVRPlayerViewController::buildOverlays(QWidget* root) {
    AnchorLayout* layout = AnchorLayout::forView(root);
    using A = LayoutAttribute;

    m_captionString = new Label(root);
    m_captionString->setObjectName(QStringLiteral("captionString"));
    m_captionString->setNumberOfLines(0);
    m_captionString->setTextAlignment(Qt::AlignHCenter);
    m_captionString->setTextColor(Qt::white);
    m_captionString->setBackgroundColor(QColor(0, 0, 0, 166));
    m_captionString->setFont(UIFontQVR::fontWithName(QStringLiteral("HelveticaNeue"), 22));
    m_captionString->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_captionString->hide();
    // Both sizes start at 0 and are kept as members, because didUpdateCaptionsInPlayer() sets them
    // for each text. Only the bottom edge is fixed, 56 + 24 = 80 above the screen's, so longer
    // subtitles grow upwards.
    m_subtitlesWidht = LayoutConstraint::constraintWithItem(m_captionString, A::Width, 0);
    m_subtitlesHeight = LayoutConstraint::constraintWithItem(m_captionString, A::Height, 0);
    layout->addConstraints(
        {m_subtitlesWidht, m_subtitlesHeight,
         LayoutConstraint::constraintWithItem(m_captionString, A::CenterX, root, A::CenterX),
         LayoutConstraint::constraintWithItem(m_captionString, A::Bottom, root, A::Bottom, 1.0,
                                              -kCaptionBottom)});

    m_adVeil = new View(root);
    m_adVeil->setObjectName(QStringLiteral("adVeil"));
    m_adVeil->setBackgroundColor(QColor(0, 0, 0, 178));
    m_adVeil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_adVeil->hide();
    const QHash<QString, QWidget*> veil{{QStringLiteral("veil"), m_adVeil}};
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("H:|-(0)-[veil]-(0)-|"), {}, veil));
    layout->addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        QStringLiteral("V:|-(0)-[veil]-(0)-|"), {}, veil));

    m_statusLabel = new Label(root);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setTextAlignment(Qt::AlignHCenter);
    m_statusLabel->setTextColor(Qt::white);
    m_statusLabel->setShadowColor(QColor(0, 0, 0, 160));
    m_statusLabel->setShadowOffset(QPointF(0, 1));
    m_statusLabel->setFont(UIFontQVR::fontWithName(QStringLiteral("MyriadPro-Semibold"), 20));
    m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The centre lies 48 below that of the screen, which leaves the middle to the spinner.
    layout->addConstraints(
        {LayoutConstraint::constraintWithItem(m_statusLabel, A::CenterX, root, A::CenterX),
         LayoutConstraint::constraintWithItem(m_statusLabel, A::CenterY, root, A::CenterY, 1.0, 48),
         LayoutConstraint::constraintWithItem(m_statusLabel, A::Width, 480)});

    m_spinner = new ActivityIndicator(root);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setStyle(ActivityIndicator::Style::Large);
    m_spinner->setColor(Qt::white);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setAccessibleName(QStringLiteral("Loading"));
    layout->addConstraints(
        {LayoutConstraint::constraintWithItem(m_spinner, A::CenterX, root, A::CenterX),
         LayoutConstraint::constraintWithItem(m_spinner, A::CenterY, root, A::CenterY)});
}

void QVRPlayerViewController::buildLists(QWidget* root) {
    AnchorLayout* layout = AnchorLayout::forView(root);
    using A = LayoutAttribute;
    // Each list opens above its button.
    const auto place = [&](QVRPlayerLanguageList* table, const QString& name, const QString& header,
                           int right, LayoutConstraintPtr& height) {
        table->setObjectName(name);
        table->setHeaderText(header);
        table->hide();
        // Written through the reference into the member for this list, so that
        // adjustHeightOfTable() can change it later. Until then the height is 0.
        height = LayoutConstraint::constraintWithItem(table, A::Height, 0);
        // The offsets are negative because they count inwards from the root's right and bottom
        // edges. The lower edge lies 56 + 8 = 64 above the screen's, which leaves a gap of 8 over
        // the tool bar.
        layout->addConstraints(
            {height, LayoutConstraint::constraintWithItem(table, A::Width, kListWidth),
             LayoutConstraint::constraintWithItem(table, A::Right, root, A::Right, 1.0, -right),
             LayoutConstraint::constraintWithItem(table, A::Bottom, root, A::Bottom, 1.0,
                                                  -(kToolBarHeight + 8))});
        // The table is captured by value, as this closure outlives the call that made it. It tells
        // the shared handler which list the row belongs to.
        connect(table, &QVRPlayerLanguageList::rowChosen, this, [this, table](int row) {
            tableViewDidSelectRowAtIndexPath(table, IndexPath::indexPathForRow(row, 0));
        });
    };
    m_subtitlesTable = new QVRPlayerLanguageList(root);
    place(m_subtitlesTable, QStringLiteral("subtitlesTable"), LocalizedString("subtitles"),
          kCaptionButtonRight, m_subtitleTableHeightConstraint);
    m_audioTable = new QVRPlayerLanguageList(root);
    place(m_audioTable, QStringLiteral("audioTable"), kAudioHeader, kAudioButtonRight,
          m_audioTableHeightConstraint);
}
