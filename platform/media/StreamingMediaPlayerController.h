#pragma once

#include "platform/media/DashManifest.h"
#include "platform/media/FragmentFetcher.h"
#include "platform/media/MediaPlayerController.h"
#include "platform/net/HTTPClient.h"

#include <QMediaPlayer>
#include <QPointer>

#include <memory>
#include <optional>
#include <set>

class QAudioOutput;
class QTemporaryDir;
class QVideoSink;
class Timer;
class VideoView;

// The player of the product: our own manifest reader describes the presentation and serves the
// text fragments; Qt Multimedia (its GStreamer backend) decodes and plays audio and video.
class StreamingMediaPlayerController : public MediaPlayerController {
public:
    explicit StreamingMediaPlayerController(const QUrl& contentURL = {});
    ~StreamingMediaPlayerController() override;

    QUrl contentURL() const override { return m_url; }
    void setContentURL(const QUrl& url) override;
    bool shouldAutoplay() const override { return m_autoplay; }
    void setShouldAutoplay(bool autoplay) override { m_autoplay = autoplay; }
    int scalingMode() const override { return m_scalingMode; }
    void setScalingMode(int mode) override;
    QWidget* view() override;

    void play() override;
    void pause() override;
    void stop() override;

    double currentPlaybackTime() const override;
    void setCurrentPlaybackTime(double time) override;
    double duration() const override;
    double playableDuration() const override;
    unsigned loadState() const override { return m_loadState; }
    int playbackState() const override { return m_playbackState; }

    std::shared_ptr<PresentationInfo> presentationInfo() const override { return m_info; }
    std::shared_ptr<FragmentCursor>
    fragmentCursorForRepresentation(const std::shared_ptr<StreamRepresentation>& representation,
                                    double startingAt, Error* error) override;
    bool fetchFragmentDataAtCursor(const std::shared_ptr<FragmentCursor>& cursor,
                                   FetchCompletion completion) override;
    bool applyStreamSelection(const std::shared_ptr<PresentationInfo>& info, Error* error) override;

    // The decoder's frames, for measuring (the benchmark).
    QVideoSink* videoSink() const { return m_sink; }
    // The audio track the decoder plays (in manifest order), -1 before it knows its tracks.
    int decoderAudioTrack() const { return m_player->activeAudioTrack(); }
    // The volume the decoder plays at.
    float outputVolume() const;

    // The Qt Multimedia backend the layer plays with; set before the first player is made.
    static void selectMediaBackend();

private:
    void reset();
    void loadManifest();
    struct ManifestReading;
    void manifestArrived(const QByteArray& body);
    void manifestRead(ManifestReading& reading);
    void manifestFailed(const Error& error);
    void describe(DashManifest& manifest);
    void refresh(DashManifest manifest);
    void scheduleRefresh();
    void startDecoder();
    // Time on the manifest's time line.
    void seekDecoder(double time);
    void fault(const Error& error);
    void post(const QString& name, const QVariantMap& userInfo = {}) const;
    void setLoadState(unsigned state);
    void setPlaybackState(int state);
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void decoderStateChanged(QMediaPlayer::PlaybackState state);
    void decoderFailed(QMediaPlayer::Error error, const QString& text);
    void decoderPositionChanged(qint64 position);
    // Stalled until the decoder shows it plays on; then playable as before.
    void stallUntilProgress();
    // A seek of a playable presentation stalls until the decoder has landed at the new place.
    void stallUntilSeekLands();
    void seekLanded();
    void reportNoContent();
    // True when the decoder switched a track.
    bool applyTracks();
    bool decoderReady() const;
    bool isLive() const { return m_manifest && m_manifest->dynamic; }
    double liveEdge() const;
    double longestFragment() const;
    bool hasUsableURL() const;
    bool writeDecoderManifest(const QByteArray& body, const std::optional<QByteArray>& filtered);
    bool isOwnRepresentation(const StreamRepresentation* representation) const;

    QUrl m_url;
    bool m_autoplay = true;
    int m_scalingMode = MPMovieScalingModeAspectFit;

    // Parent of the decoder objects and context of every callback; going, it cuts them all.
    std::unique_ptr<QObject> m_context;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    QPointer<VideoView> m_view;

    std::shared_ptr<PresentationInfo> m_info = std::make_shared<PresentationInfo>();
    // Its fragments moved to the representations of m_info.
    std::optional<DashManifest> m_manifest;
    std::set<const StreamRepresentation*> m_textRepresentations;
    FragmentFetcher m_fetcher;
    HTTPOperation m_manifestRequest;
    std::shared_ptr<Timer> m_refreshTimer;

    unsigned m_loadState = MPMovieLoadStateUnknown;
    int m_playbackState = MPMoviePlaybackStateStopped;
    bool m_wantsPlay = false;
    bool m_stopped = false;
    bool m_sourceSet = false;
    bool m_faulted = false;
    // The decoder was stopped: the next play starts anew (live: at the live edge).
    bool m_decoderStopped = false;
    // After a track switch or a stop: the decoder position that playing moves on from.
    std::optional<qint64> m_progressFrom;
    // A seek waits to be told loaded.
    bool m_seekLanding = false;
    // The playable bits last reported: what playing on reports again.
    unsigned m_playableLoadState = MPMovieLoadStatePlayable;
    // Bumped by every new content URL; a queued report for an older one is void.
    quint64 m_contentGeneration = 0;
    std::optional<double> m_pendingSeek;
    int m_audioIndex = 0;
    int m_videoIndex = 0;
    // The decoder cannot take text streams: it reads a copy without them from here.
    std::unique_ptr<QTemporaryDir> m_decoderDir;
    QUrl m_decoderURL;
};
