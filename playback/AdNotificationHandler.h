#pragma once

#include "playback/AdBreak.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class MediaPlayerController;
class QVRPlayerManager;
class Timer;
struct Notification;

inline const QString AdNotificationHandlerDidChangeStatus =
    QStringLiteral("AdNotificationHandlerDidChangeStatus");
inline const QString AdPlaybackStatusKey = QStringLiteral("adPlaybackStatus");
inline const QString AdPlaybackStatusPlaying = QStringLiteral("Playing");
inline const QString AdPlaybackStatusStop = QStringLiteral("Stop");

enum AdPlaybackState : int {
    AdPlaybackStatePlaying = 0,
    AdPlaybackStateIdle = 2,
};

// Plays ad breaks in the middle of a playback: every 0.5 s it looks for a break whose start the
// main presentation has reached, plays its ad on a player of its own and tells the session by
// "AdNotificationHandlerDidChangeStatus" ("Playing" when an ad starts, "Stop" when the ads are
// over). Everything but insertAdBreak runs on the main thread.
class AdNotificationHandler : public QObject {
    Q_OBJECT
public:
    explicit AdNotificationHandler(QVRPlayerManager* playerModel);
    ~AdNotificationHandler() override;

    // Queues a break; any thread. Without an ad URL there is nothing to play: no break.
    void insertAdBreak(const QString& url, double startingFrom);
    // The same for a break seen before the given reset generation was read: a reset since
    // then drops it.
    void insertAdBreak(const QString& url, double startingFrom, quint64 generation);
    // From the start of an ad to its end; a due ad whose start is still queued is not playing.
    bool isAdPlaying() const { return m_adPlaybackState == AdPlaybackStatePlaying; }
    // Stops a playing ad and the check timer, drops the pending breaks; back to idle.
    void resetAdNotificationHandler();
    // Counts the resets; any thread.
    quint64 resetGeneration() const { return m_generation; }

    std::shared_ptr<MediaPlayerController> adPresentationPlayer() const {
        return m_internalAdPresentationPlayer;
    }
    int adPlaybackState() const { return m_adPlaybackState; }
    const std::vector<AdBreak>& adBreaks() const { return m_adBreaks; }
    double mainPresentationPlaybackTime() const { return m_mainPresentationPlaybackTime; }
    bool hasCheckTimer() const;

    void enableCheckAdBreakAvailabilityTimer();
    // Starts the first due break; true when one was started.
    bool checkAdBreakAvailability();

private:
    void appendAdBreak(double startTime, const QString& url, quint64 generation);
    double mainPlayerTime() const;
    void handleAdPlaybackWithUrl(const QString& url, quint64 generation);
    void unsetAdPlayer();
    void attachObserver();
    void removeObserver();
    void adStoppedCallback(const Notification& notification);
    void postStatus(const QString& status);

    QPointer<QVRPlayerManager> m_playerModel;
    std::shared_ptr<MediaPlayerController> m_internalAdPresentationPlayer;
    int m_adPlaybackState = AdPlaybackStateIdle;
    std::vector<AdBreak> m_adBreaks;
    std::shared_ptr<Timer> m_checkAdBreakAvailabilityTimer;
    double m_mainPresentationPlaybackTime = -1;
    // A due ad's start is queued: no further check starts another one meanwhile.
    bool m_adStartQueued = false;
    // Ad starts and appends from other threads are queued; a reset makes the ones still
    // queued void.
    std::atomic<quint64> m_generation = 0;
};
