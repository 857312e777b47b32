#pragma once

#include "platform/analytics/AnalyticsScreen.h"
#include "platform/foundation/IndexPath.h"
#include "platform/ui/AnchorLayout.h"
#include "platform/ui/RemoteControlEvent.h"
#include "platform/ui/ViewController.h"
#include "playback/AudioNotificationDelegate.h"
#include "playback/QVRPlayerAction.h"
#include "playback/QVRPlayerDelegate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class ActivityIndicator;
class Animation;
class AudioNotification;
class BarButtonItem;
class Button;
class Label;
class NavigationBar;
class NavigationItem;
class QVRPlayerLanguageList;
class QVRPlayerManager;
class QVRSlider;
class View;
class VolumeView;

// The full-window playback screen. The shared player manager plays the item and reports every
// change; the screen makes a fresh media player for each new playback, shows its picture behind
// the controls and turns the manager's reports into changes of its controls. The screen that
// opens it sets the manager's resource and sends play before the view is loaded.
class QVRPlayerViewController : public AnalyticsScreen,
                                public AudioNotificationDelegate,
                                public QVRPlayerDelegate {
    Q_OBJECT
public:
    explicit QVRPlayerViewController(QObject* parent = nullptr);
    ~QVRPlayerViewController() override;

    // Starts the manager's resource on a fresh player and reports "VideoStarted".
    void play();
    // The one way the screen drives the manager: a QVRPlayerAction, on a fresh player or not.
    void performAction(int action, bool shouldResetPlayer);
    void doneButtonPressed();
    void headsetPlugged(bool plugged) override;

    void setPauseResumeIcon(const QString& imageName);
    void startSpinner();
    void stopSpinner();
    // Off while an ad plays: the bars go and the status reads "Playing Advertisement".
    void enableUIInteraction(bool enabled);
    void switchPlayerViewFrom(const MediaPlayer& from, const MediaPlayer& to);
    void modelDidFinishLoading() {}

    // Controls.
    void buttonPlayPausePressed();
    void toggleCaptions();
    void showAudioTrackList();
    void remoteControlReceivedWithEvent(const RemoteControlEvent& event);
    void handleTap();
    void sliderStartedDragging();
    void sliderStoppedDragging();
    void touchThumbImageDown();
    void appDidEnterBackground();
    void appWillEnterForeground();
    void shouldHideControls(bool hide);
    void shouldHideSeekBar(bool hide);
    void shouldHideBarControlls(bool hide);
    void setSliderMaximumValue(float maximum, float minimum, float currentProgress,
                               const QString& passedTime, const QString& totalTime,
                               float playableTime);
    void adjustHeightOfTable(QVRPlayerLanguageList* table);
    void attachAppDelegateObserver();
    void detachAppDelegateObserver();
    // A row of one of the two lists was chosen.
    void tableViewDidSelectRowAtIndexPath(QVRPlayerLanguageList* table, const IndexPath& indexPath);
    // The platform sends none; the screen then no longer follows background and foreground.
    void didReceiveMemoryWarning();

    // The share of the time from the current position to the end that is buffered: within 0-1,
    // 0 when there is no known end beyond the position.
    static float bufferedShare(float maximum, float current, float playable);

    // Fixed answers.
    bool hidesBottomBarWhenPushed() const { return true; }
    bool canBecomeFirstResponder() const { return true; }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation) const { return true; }

    // The scene's views (null until the view is loaded).
    NavigationBar* playerNavigationBar() const { return m_playerNavigationBar; }
    View* playerToolBar() const { return m_playerToolBar; }
    Button* playPauseButton() const { return m_playPauseButton; }
    Button* captionButton() const { return m_captionButton; }
    Button* audioTrackButton() const { return m_audioTrackButton; }
    Label* captionString() const { return m_captionString; }
    const LayoutConstraintPtr& subtitlesWidht() const { return m_subtitlesWidht; }
    const LayoutConstraintPtr& subtitlesHeight() const { return m_subtitlesHeight; }
    Label* statusLabel() const { return m_statusLabel; }
    QVRSlider* progressSlider() const { return m_progressSlider; }
    Label* passedTimeLabel() const { return m_passedTimeLabel; }
    Label* totalTimeLabel() const { return m_totalTimeLabel; }
    ActivityIndicator* spinner() const { return m_spinner; }
    VolumeView* volumeView() const { return m_volumeView; }
    QVRPlayerLanguageList* subtitlesTable() const { return m_subtitlesTable; }
    QVRPlayerLanguageList* audioTable() const { return m_audioTable; }
    const LayoutConstraintPtr& subtitleTableHeightConstraint() const {
        return m_subtitleTableHeightConstraint;
    }
    const LayoutConstraintPtr& audioTableHeightConstraint() const {
        return m_audioTableHeightConstraint;
    }

    QVRPlayerManager* playerModel() const { return m_playerModel; }
    const MediaPlayer& player() const { return m_player; }
    const IndexPath& audioPickerLastIndex() const { return m_audioPickerLastIndex; }
    const std::optional<IndexPath>& subtitlesPickerLastIndex() const {
        return m_subtitlesPickerLastIndex;
    }
    bool shouldEnableCaptions() const { return m_enableCaptions; }
    bool isAnimationInProgress() const { return m_animationInProgress; }
    // The image the play/pause button shows, by name.
    const QString& pauseResumeIconName() const { return m_pauseResumeIconName; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool performEscape() override;

    // The manager's reports.
    void didResetPlayer(const MediaPlayer& player) override;
    void didStartPreparingPlayer(const MediaPlayer& player) override;
    void willStartPlaybackInPlayer(const MediaPlayer& player) override;
    void didPausePlayer(const MediaPlayer& player) override;
    void playbackTimeChanged(const QVariantMap& times, const MediaPlayer& player) override;
    void didFailToFindCaptionsForPlayer(const MediaPlayer& player) override;
    void didUpdateCaptionsInPlayer(const MediaPlayer& player, const QString& text) override;
    void readyToShowCaptionsInPlayer(const MediaPlayer& player) override;
    void didDisableTrackSelectionInPlayer(const MediaPlayer& player) override;
    void didChangeAdPlaybackStatusWithInteractionEnabled(bool interactionEnabled,
                                                         const MediaPlayer& nextPlayer,
                                                         const MediaPlayer& currentPlayer) override;
    void didReceiveError(const Error& error, const MediaPlayer& player) override;
    void didFinishLoadingPlayer(const MediaPlayer& player) override;
    void playbackDidStallInPlayer(const MediaPlayer& player) override;
    void playbackDidResumeInPlayer(const MediaPlayer& player) override;
    void playbackFinishedInPlayer(const MediaPlayer& player) override;

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildNavigationBar(QWidget* root);
    void buildToolBar(QWidget* root);
    void buildOverlays(QWidget* root);
    void buildLists(QWidget* root);
    bool isLiveItem() const;
    bool playerIsDescribed() const;
    void setBarsTakeTouches(bool take);
    void hideLists();
    void showList(QVRPlayerLanguageList* table);
    void closeList(QVRPlayerLanguageList* table, QWidget* opener);
    void updateCaptionButton();
    void setStatusBarHidden(bool hidden);
    void sendEvent(const QString& action) const;
    void seekOrRestartAtSliderValue();
    void removePlayerView(QWidget* playerView);

    QVRPlayerManager* m_playerModel;
    MediaPlayer m_player;
    std::unique_ptr<AudioNotification> m_audioNotification;
    IndexPath m_audioPickerLastIndex;
    std::optional<IndexPath> m_subtitlesPickerLastIndex;
    bool m_enableCaptions = false;
    bool m_animationInProgress = false;
    QString m_pauseResumeIconName;

    NavigationBar* m_playerNavigationBar = nullptr;
    NavigationItem* m_navigationItem = nullptr;
    BarButtonItem* m_doneItem = nullptr;
    View* m_playerToolBar = nullptr;
    Button* m_playPauseButton = nullptr;
    Button* m_captionButton = nullptr;
    Button* m_audioTrackButton = nullptr;
    Label* m_captionString = nullptr;
    LayoutConstraintPtr m_subtitlesWidht;
    LayoutConstraintPtr m_subtitlesHeight;
    Label* m_statusLabel = nullptr;
    // Dims the stopped picture while an ad plays.
    View* m_adVeil = nullptr;
    QVRSlider* m_progressSlider = nullptr;
    Label* m_passedTimeLabel = nullptr;
    Label* m_totalTimeLabel = nullptr;
    ActivityIndicator* m_spinner = nullptr;
    VolumeView* m_volumeView = nullptr;
    QVRPlayerLanguageList* m_subtitlesTable = nullptr;
    QVRPlayerLanguageList* m_audioTable = nullptr;
    LayoutConstraintPtr m_subtitleTableHeightConstraint;
    LayoutConstraintPtr m_audioTableHeightConstraint;

    // Views of the scene, children of the root view.
    // The picture now in the root view, its pins and where a tap on it began.
    QPointer<QWidget> m_playerView;
    QList<LayoutConstraintPtr> m_playerViewConstraints;
    std::optional<QPointF> m_tapStart;
    std::shared_ptr<Animation> m_barAnimation;
    // Space toggles the playback while the screen is on screen.
    bool m_watchingKeys = false;
    // Lists opened and chosen from the keyboard hand the focus on.
    bool m_lastInputByKeyboard = false;
};
