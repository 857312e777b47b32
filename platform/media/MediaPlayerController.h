#pragma once

#include "platform/foundation/Error.h"
#include "platform/media/FragmentCursor.h"
#include "platform/media/MediaPlayerErrors.h"
#include "platform/media/PresentationInfo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

// Notifications of a player; their object is the player (MediaPlayerController*), except for
// FragmentListChangedNotification, whose object is the stream (PresentationStream*).
inline const QString MPMoviePlayerPlaybackDidFinishNotification =
    QStringLiteral("MPMoviePlayerPlaybackDidFinishNotification");
inline const QString MPMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    QStringLiteral("MPMoviePlayerPlaybackDidFinishReasonUserInfoKey");
// The Error that ended the playback (reason MPMovieFinishReasonPlaybackError).
inline const QString MPMoviePlayerPlaybackDidFinishErrorUserInfoKey = QStringLiteral("error");
inline const QString MPMoviePlayerLoadStateDidChangeNotification =
    QStringLiteral("MPMoviePlayerLoadStateDidChangeNotification");
inline const QString MPMoviePlayerPlaybackStateDidChangeNotification =
    QStringLiteral("MPMoviePlayerPlaybackStateDidChangeNotification");
inline const QString PresentationInfoReadyNotification =
    QStringLiteral("PresentationInfoReadyNotification");
inline const QString PlayerFailureNotification = QStringLiteral("PlayerFailureNotification");
inline const QString PlayerFailureErrorKey = QStringLiteral("PlayerFailureErrorKey");
inline const QString FragmentListChangedNotification =
    QStringLiteral("FragmentListChangedNotification");
// A QVariant holding std::shared_ptr<PresentationStream>.
inline const QString FragmentListChangedStreamKey = QStringLiteral("FragmentListChangedStreamKey");

enum MPMovieFinishReason : int {
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

enum MPMovieLoadState : unsigned {
    MPMovieLoadStateUnknown = 0,
    MPMovieLoadStatePlayable = 1,
    MPMovieLoadStatePlaythroughOK = 2,
    MPMovieLoadStateStalled = 4,
};

enum MPMoviePlaybackState : int {
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
    MPMoviePlaybackStateInterrupted = 3,
    MPMoviePlaybackStateSeekingForward = 4,
    MPMoviePlaybackStateSeekingBackward = 5,
};

enum MPMovieScalingMode : int {
    MPMovieScalingModeNone = 0,
    MPMovieScalingModeAspectFit = 1,
    MPMovieScalingModeAspectFill = 2,
    MPMovieScalingModeFill = 3,
};

// A streaming player: opens an adaptive stream (an MPEG-DASH manifest) from a URL, shows its
// picture in a view, describes the streams of the media and serves their fragments.
// Everything but the fetch completions runs on the main thread, notifications included.
class MediaPlayerController {
public:
    // Called on a worker thread; the error is null on success.
    using FetchCompletion = std::function<void(
        const std::shared_ptr<StreamRepresentation>& representation,
        const FragmentDescriptor& descriptor, const QByteArray& data, const Error& error)>;
    // Makes a player; the URL is empty for a player without content.
    using Factory = std::function<std::shared_ptr<MediaPlayerController>(const QUrl& contentURL)>;

    static std::shared_ptr<MediaPlayerController> init();
    static std::shared_ptr<MediaPlayerController> initWithContentURL(const QUrl& url);
    // Tests put a maker of doubles here; an empty one brings back the real player.
    static void setFactory(Factory factory);

    virtual ~MediaPlayerController();

    virtual QUrl contentURL() const = 0;
    virtual void setContentURL(const QUrl& url) = 0;
    virtual bool shouldAutoplay() const = 0;
    virtual void setShouldAutoplay(bool autoplay) = 0;
    // An MPMovieScalingMode.
    virtual int scalingMode() const = 0;
    virtual void setScalingMode(int mode) = 0;
    // The picture; the player keeps it until it is given a parent.
    virtual QWidget* view() = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    // Seconds on the manifest's time line, the fragment descriptors' one. Writing it seeks.
    virtual double currentPlaybackTime() const = 0;
    virtual void setCurrentPlaybackTime(double time) = 0;
    // Seconds; 0 when unknown and for a live presentation, never NaN or infinite.
    virtual double duration() const = 0;
    // End of the buffered part, in seconds on the same time line.
    virtual double playableDuration() const = 0;
    // MPMovieLoadState bits.
    virtual unsigned loadState() const = 0;
    // An MPMoviePlaybackState.
    virtual int playbackState() const = 0;

    // Never null: the same object for the player's life, empty until it is described.
    virtual std::shared_ptr<PresentationInfo> presentationInfo() const = 0;
    virtual std::shared_ptr<FragmentCursor>
    fragmentCursorForRepresentation(const std::shared_ptr<StreamRepresentation>& representation,
                                    double startingAt, Error* error) = 0;
    // False (and the completion is never called) for a cursor past its end. A text stream's
    // fragment completes once for each document (TTML) it carries, in order, and at least once;
    // any other fragment completes once with its data.
    virtual bool fetchFragmentDataAtCursor(const std::shared_ptr<FragmentCursor>& cursor,
                                           FetchCompletion completion) = 0;
    // Plays the streams whose selected flag is set; afterwards the flags show what plays.
    virtual bool applyStreamSelection(const std::shared_ptr<PresentationInfo>& info,
                                      Error* error) = 0;

protected:
    MediaPlayerController() = default;
};
