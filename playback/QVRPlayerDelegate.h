#pragma once

#include "platform/foundation/Error.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class MediaPlayerController;
using MediaPlayer = std::shared_ptr<MediaPlayerController>;

// What the player session reports to the screen that shows it. Every method is optional. The
// session holds its delegate weakly: once a delegate is destroyed it is never called again.
class QVRPlayerDelegate {
public:
    virtual ~QVRPlayerDelegate() = default;

    virtual void didResetPlayer(const MediaPlayer& player) {}
    virtual void didStartPreparingPlayer(const MediaPlayer& player) {}
    virtual void didPausePlayer(const MediaPlayer& player) {}
    virtual void didFinishLoadingPlayer(const MediaPlayer& player) {}
    virtual void didEnableCaptionsForPlayer(const MediaPlayer& player) {}
    virtual void didFailToFindCaptionsForPlayer(const MediaPlayer& player) {}
    virtual void willEnableCaptionsTimerInPlayer(const MediaPlayer& player) {}
    // A null text clears the caption.
    virtual void didUpdateCaptionsInPlayer(const MediaPlayer& player, const QString& text) {}
    virtual void readyToShowCaptionsInPlayer(const MediaPlayer& player) {}
    virtual void didDisableTrackSelectionInPlayer(const MediaPlayer& player) {}
    virtual void didEnableTrackSelectionInPlayer(const MediaPlayer& player) {}
    virtual void didChangeAdPlaybackStatusWithInteractionEnabled(bool interactionEnabled,
                                                                 const MediaPlayer& nextPlayer,
                                                                 const MediaPlayer& currentPlayer) {
    }
    virtual void didReceiveError(const Error& error, const MediaPlayer& player) {}
    virtual void willStartPlaybackInPlayer(const MediaPlayer& player) {}
    // Texts under "min", "max", "cur", "passedTime", "totalTime", "playTime" (a seek: "cur" and
    // "passedTime" only).
    virtual void playbackTimeChanged(const QVariantMap& times, const MediaPlayer& player) {}
    virtual void playbackDidStallInPlayer(const MediaPlayer& player) {}
    virtual void playbackDidResumeInPlayer(const MediaPlayer& player) {}
    virtual void playbackFinishedInPlayer(const MediaPlayer& player) {}

    // Destroyed with the delegate; the session keeps only this and a plain pointer.
    const QObject* lifetimeContext() const { return &m_lifetime; }

private:
    QObject m_lifetime;
};
