#pragma once

#include "platform/foundation/IndexPath.h"
#include "playback/QVRPlayerAction.h"
#include "playback/QVRPlayerDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class AdNotificationHandler;
class CaptionList;
class MappedObject;
class PresentationStream;
class Timer;
struct Notification;

// The one playback session: what plays (an episode or a channel), the main player and its stream
// lists, the captions, the progress and caption ticks and the ad breaks. It reports to its
// delegate, the player screen. Main thread, except the fragment completions it receives.
class QVRPlayerManager : public QObject {
    Q_OBJECT
public:
    QVRPlayerManager();
    ~QVRPlayerManager() override;

    static QVRPlayerManager* sharedManager();

    MediaPlayer mainPresentationPlayer() const { return m_internalMainPresentationPlayer; }
    // Always empty: the ad plays on the ad scheduler's own player.
    MediaPlayer adPresentationPlayer() const { return {}; }

    std::shared_ptr<MappedObject> resource() const;
    void setResource(std::shared_ptr<MappedObject> resource);
    // The resource's stream address and analytics label; null for anything but an episode or a
    // channel.
    QString resourceURL() const;
    QString resourceDescription() const;

    const std::vector<std::shared_ptr<PresentationStream>>& videoStreams() const {
        return m_videoStreams;
    }
    const std::vector<std::shared_ptr<PresentationStream>>& audioStreams() const {
        return m_audioStreams;
    }
    const QStringList& captionLanguages() const { return m_captionLanguages; }
    const std::vector<std::shared_ptr<CaptionList>>& captionLists() const { return m_captionLists; }
    const std::shared_ptr<CaptionList>& curCaption() const { return m_curCaption; }

    bool isPaused() const { return m_paused; }
    bool isStopped() const { return m_stopped; }
    bool isCaptionEnabled() const { return m_captionEnabled; }
    bool isCaptionRetrived() const { return m_captionRetreived; }
    bool isProgressTimerRunning() const;
    bool isCaptionTimerRunning() const;

    QVRPlayerDelegate* delegate() const;
    void setDelegate(QVRPlayerDelegate* delegate);

    double lastSavedPlaybackTime() const { return m_lastSavedPlaybackTime; }
    void setLastSavedPlaybackTime(double time) { m_lastSavedPlaybackTime = time; }
    bool isPlaybackResumeInProgress() const { return m_playbackResumeInProgress; }
    void setPlaybackResumeInProgress(bool inProgress) { m_playbackResumeInProgress = inProgress; }

    AdNotificationHandler* adNotificationHandler() const { return m_adNotificationHandler.get(); }

    // A new player (with Start or StartHidden) is adopted and started; other actions go to the
    // current one. Codes outside 0-3 toggle.
    void preparePlayer(const MediaPlayer& player, int forChangingStateTo);
    void resetPlayer();
    void setPlaybackTime(double time, bool postNotification);
    void setProgressTimerTo(bool on);
    void setCaptionTimerTo(bool on);
    void enableCaptionAtIndex(int index);
    void toggleCaption();
    // Rows of section 0 are elements of audioStreams().
    void selectTracksFromArray(const QList<IndexPath>& indexPaths);
    void appDidEnterBackground();

    // "mm:ss" under an hour, "hh:mm:ss" from then on; fractions dropped, negative and
    // non-finite times as 0.
    static QString stringFromNSTimeInterval(double interval);

    // The ticks of the two timers.
    void handleUpdateUITimer();
    void handleUpdateClosedCaptions();

private:
    struct AdSignal;

    template <typename Call> void tell(Call call) const;
    void setupPlayer(const MediaPlayer& player);
    // Pauses the main player and tells the delegate, naming the given player.
    void pauseMain(const MediaPlayer& named);
    void updateSelectedStream(const QList<IndexPath>& indexPaths);
    void attachMediaPlayerObservers();
    void detachMediaPlayerObservers();
    void movieFinished(const Notification& notification);
    void moviePlayerLoadStateDidChange(const Notification& notification);
    void moviePlaybackStateDidChange(const Notification& notification);
    void movieErrorCallback(const Notification& notification);
    void mediaDescriptionReady(const Notification& notification);
    void adNotificationHandlerDidChangeStatus(const Notification& notification);
    void fragmentListUpdated(const Notification& notification);
    void walkAdSignal(const std::shared_ptr<PresentationStream>& stream);
    void initTrackSelectionAndCaption();
    void loadCaptions(const std::shared_ptr<PresentationStream>& stream);
    void watchAdSignal(const std::shared_ptr<PresentationStream>& stream);
    void dropAdSignal();
    bool isLivePresentation() const;
    bool mainPlayerHasPlayableLoadState() const;

    MediaPlayer m_internalMainPresentationPlayer;
    mutable std::mutex m_resourceMutex;
    std::shared_ptr<MappedObject> m_resource;
    std::vector<std::shared_ptr<PresentationStream>> m_videoStreams;
    std::vector<std::shared_ptr<PresentationStream>> m_audioStreams;
    QStringList m_captionLanguages;
    std::vector<std::shared_ptr<CaptionList>> m_captionLists;
    std::shared_ptr<CaptionList> m_curCaption;
    bool m_paused = true;
    bool m_stopped = false;
    bool m_captionEnabled = false;
    bool m_captionRetreived = false;
    QVRPlayerDelegate* m_delegate = nullptr;
    QPointer<const QObject> m_delegateLifetime;
    std::atomic<double> m_lastSavedPlaybackTime = 0;
    bool m_playbackResumeInProgress = false;
    std::unique_ptr<AdNotificationHandler> m_adNotificationHandler;
    std::shared_ptr<Timer> m_updateProgressTimer;
    std::shared_ptr<Timer> m_updateCaptionTimer;
    // What the ad-signal completions of the current player may reach; cut off at reset.
    std::shared_ptr<AdSignal> m_adSignal;
};
