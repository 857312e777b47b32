#pragma once

#include "platform/media/MediaPlayerController.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <mutex>

// A player for tests of what stands on the media layer. The test sets its states and posts its
// notifications; cursors walk the representations' fragment lists; fetches are held until the
// test releases them, and then complete on a worker thread, as the real player's do.
// Every call of the interface is recorded as text: "play", "setContentURL <url>",
// "setCurrentPlaybackTime 12.5", "applyStreamSelection", "fetch <url>"...
class FakeMediaPlayerController : public MediaPlayerController {
public:
    explicit FakeMediaPlayerController(const QUrl& contentURL = {});
    ~FakeMediaPlayerController() override;

    // --- the interface
    QUrl contentURL() const override { return m_url; }
    void setContentURL(const QUrl& url) override;
    bool shouldAutoplay() const override { return m_autoplay; }
    void setShouldAutoplay(bool autoplay) override;
    int scalingMode() const override { return m_scalingMode; }
    void setScalingMode(int mode) override;
    QWidget* view() override;
    void play() override;
    void pause() override;
    void stop() override;
    double currentPlaybackTime() const override { return m_time; }
    void setCurrentPlaybackTime(double time) override;
    double duration() const override { return m_duration; }
    double playableDuration() const override { return m_playable; }
    unsigned loadState() const override { return m_loadState; }
    int playbackState() const override { return m_playbackState; }
    std::shared_ptr<PresentationInfo> presentationInfo() const override { return m_info; }
    std::shared_ptr<FragmentCursor>
    fragmentCursorForRepresentation(const std::shared_ptr<StreamRepresentation>& representation,
                                    double startingAt, Error* error) override;
    bool fetchFragmentDataAtCursor(const std::shared_ptr<FragmentCursor>& cursor,
                                   FetchCompletion completion) override;
    bool applyStreamSelection(const std::shared_ptr<PresentationInfo>& info, Error* error) override;

    // --- what was called
    const QStringList& calls() const { return m_calls; }
    int callCount(const QString& name) const;
    void clearCalls() { m_calls.clear(); }

    // --- states; each setter posts its notification unless told not to
    void setLoadState(unsigned state, bool post = true);
    void setPlaybackState(int state, bool post = true);
    // The position, without the recorded seek.
    void setTime(double time) { m_time = time; }
    void setDuration(double duration) { m_duration = duration; }
    void setPlayableDuration(double playable) { m_playable = playable; }
    // Does play/pause/stop move the playback and load states (and post them)? Off: only
    // recorded.
    void setFollowsCommands(bool follows) { m_followsCommands = follows; }
    // From now on play() finishes the playback at once with this error (reason 1), before it
    // returns; a null error makes it play again.
    void setPlayFailsWith(const Error& error) { m_playError = error; }

    // --- description and notifications
    // Fills the presentation info (the same object stays) without telling anyone.
    void setPresentation(bool live, std::vector<std::shared_ptr<PresentationStream>> streams);
    void postPresentationInfoReady();
    void postFinished(int reason, const Error& error = {});
    void postFailure(const Error& error);
    // Appends to the first representation of the stream and posts FragmentListChangedNotification.
    void appendFragments(const std::shared_ptr<PresentationStream>& stream,
                         const FragmentList& more, bool post = true);

    // --- cursors
    // The next cursor requests fail with this error (a null error makes them work again).
    void setCursorError(const Error& error) { m_cursorError = error; }
    // Cursors made from now on fail to advance after this many steps (-1: never, the default).
    void setAdvanceFailsAfter(int steps, const Error& error);

    // --- fetches
    // What a fetch of the URL delivers; unknown URLs deliver empty data and no error.
    void setFragmentData(const QUrl& url, const QByteArray& data);
    void setFragmentError(const QUrl& url, const Error& error);
    int pendingFetchCount() const;
    QList<QUrl> pendingFetchURLs() const;
    // Completes the oldest `count` held fetches (all with -1) on a worker thread and, with
    // `wait`, returns once they have run. Returns how many were released.
    int releaseFetches(int count = -1, bool wait = true);
    void waitForReleasedFetches();

    // --- stream selection
    // The result applyStreamSelection gives; by default it succeeds and changes nothing else.
    void setStreamSelectionResult(bool ok, const Error& error = {});
    // The selected flags of the streams at each applyStreamSelection, in stream order.
    const QList<QList<bool>>& appliedSelections() const { return m_appliedSelections; }

private:
    struct Fetch {
        std::shared_ptr<StreamRepresentation> representation;
        FragmentDescriptor descriptor;
        FetchCompletion completion;
    };
    void post(const QString& name, const QVariantMap& userInfo = {}) const;
    void record(const QString& call) { m_calls.append(call); }

    QUrl m_url;
    bool m_autoplay = true;
    int m_scalingMode = MPMovieScalingModeNone;
    QPointer<QWidget> m_view;
    double m_time = 0;
    double m_duration = 0;
    double m_playable = 0;
    unsigned m_loadState = MPMovieLoadStateUnknown;
    int m_playbackState = MPMoviePlaybackStateStopped;
    bool m_followsCommands = true;
    Error m_playError;
    std::shared_ptr<PresentationInfo> m_info = std::make_shared<PresentationInfo>();
    QStringList m_calls;
    Error m_cursorError;
    int m_advanceFailsAfter = -1;
    Error m_advanceError;
    QHash<QUrl, QByteArray> m_data;
    QHash<QUrl, Error> m_errors;
    mutable std::mutex m_mutex;
    std::deque<Fetch> m_pending;
    bool m_selectionOK = true;
    Error m_selectionError;
    QList<QList<bool>> m_appliedSelections;
    QThreadPool m_pool;
};
