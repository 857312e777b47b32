/*
 * Takes the place of a media player in tests: it notes each command as a line of text, keeps
 * simple state, and posts the notifications a test asks for. Fragment fetches do not finish by
 * themselves. They queue in m_pending until releaseFetches hands them to a pool thread, with the
 * data or error the test has set for their address. The queue and those two tables are used from
 * more than one thread and are accessed under m_mutex.
 */
#include "tests/support/FakeMediaPlayerController.h"

#include "platform/foundation/NotificationCenter.h"

#include <QWidget>

namespace {

// A cursor that fails after a set number of steps.
class FailingFragmentCursor : public FragmentCursor {
public:
    FailingFragmentCursor(std::shared_ptr<StreamRepresentation> representation,
                          std::shared_ptr<const FragmentList> fragments, std::size_t index,
                          int steps, Error error)
        : FragmentCursor(std::move(representation), std::move(fragments), index)
        , m_steps(steps)
        , m_error(std::move(error)) {}

    bool advance(Error* error) override {
        // With 2 steps, two calls go through and the third fails, as do those after it. A failing
        // call does not reach the base class, so the cursor stays where it is.
        if (m_steps-- <= 0) {
            if (error)
                *error = m_error;
            return false;
        }
        return FragmentCursor::advance(error);
    }

private:
    int m_steps;
    Error m_error;
};

QString number(double value) {
    // Twelve significant digits hide rounding noise in the recorded calls: 0.1 + 0.2 is written as
    // "0.3".
    return QString::number(value, 'g', 12);
}

} // namespace

FakeMediaPlayerController::FakeMediaPlayerController(const QUrl& contentURL)
    : m_url(contentURL) {
    // One thread, so completions run one at a time and in the order they were released.
    m_pool.setMaxThreadCount(1);
}

FakeMediaPlayerController::~FakeMediaPlayerController() {
    // Completions already released may still be running and are waited for. Fetches never released
    // are dropped without a call.
    m_pool.waitForDone();
    // A view that was put into a parent widget is deleted by that parent.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void FakeMediaPlayerController::setContentURL(const QUrl& url) {
    record(QStringLiteral("setContentURL ") + url.toString());
    m_url = url;
}

void FakeMediaPlayerController::setShouldAutoplay(bool autoplay) {
    record(QStringLiteral("setShouldAutoplay %1").arg(autoplay ? 1 : 0));
    m_autoplay = autoplay;
}

void FakeMediaPlayerController::setScalingMode(int mode) {
    record(QStringLiteral("setScalingMode %1").arg(mode));
    m_scalingMode = mode;
}

QWidget* FakeMediaPlayerController::view() {
    if (!m_view)
        m_view = new QWidget;
    return m_view;
}

void FakeMediaPlayerController::play() {
    record(QStringLiteral("play"));
    // A set play error ends playback at once through the finish notification, and the playback
    // state is left as it was.
    if (m_playError) {
        postFinished(MPMovieFinishReasonPlaybackError, m_playError);
        return;
    }
    // When the fake does not follow commands, play, pause and stop are only recorded, and the test
    // moves the state itself.
    if (m_followsCommands)
        setPlaybackState(MPMoviePlaybackStatePlaying);
}

void FakeMediaPlayerController::pause() {
    record(QStringLiteral("pause"));
    if (m_followsCommands)
        setPlaybackState(MPMoviePlaybackStatePaused);
}

void FakeMediaPlayerController::stop() {
    record(QStringLiteral("stop"));
    if (!m_followsCommands)
        return;
    // Like the real player: stopping always says so, never finishes, and leaves nothing loaded.
    m_playbackState = MPMoviePlaybackStateStopped;
    post(MPMoviePlayerPlaybackStateDidChangeNotification);
    // The load state is reported only if something was loaded, and after the playback state.
    if (m_loadState != MPMovieLoadStateUnknown)
        setLoadState(MPMovieLoadStateUnknown);
}

void FakeMediaPlayerController::setCurrentPlaybackTime(double time) {
    record(QStringLiteral("setCurrentPlaybackTime ") + number(time));
    // A seek in a live presentation is recorded but does not move the time.
    if (!m_info->isLive())
        m_time = time;
}

std::shared_ptr<FragmentCursor> FakeMediaPlayerController::fragmentCursorForRepresentation(
    const std::shared_ptr<StreamRepresentation>& representation, double startingAt, Error* error) {
    record(QStringLiteral("fragmentCursorForRepresentation %1 ")
               .arg(representation ? representation->identifier() : QString()) +
           number(startingAt));
    // A set cursor error wins over a missing representation, which has an error of its own.
    if (m_cursorError || !representation) {
        if (error)
            *error = m_cursorError ? m_cursorError
                                   : mediaPlayerError(MediaPlayerErrorOperationNotValidInState,
                                                      QStringLiteral("No representation."));
        return nullptr;
    }
    const std::shared_ptr<FragmentCursor> plain =
        FragmentCursor::startingAt(representation, startingAt);
    // Negative means that cursors do not fail by design.
    if (m_advanceFailsAfter < 0)
        return plain;
    // Starts at the place the plain cursor found. Each cursor gets its own count of steps, so a
    // later setAdvanceFailsAfter does not touch it.
    return std::make_shared<FailingFragmentCursor>(
        representation, plain->fragments(), plain->index(), m_advanceFailsAfter, m_advanceError);
}

// False, for no cursor or a cursor without a current fragment, means the completion will not be
// called; the attempt is recorded all the same. Otherwise the fetch only queues, and its data is
// looked up on release, so a test can still set it after the request.
bool FakeMediaPlayerController::fetchFragmentDataAtCursor(
    const std::shared_ptr<FragmentCursor>& cursor, FetchCompletion completion) {
    const std::optional<FragmentDescriptor> descriptor =
        cursor ? cursor->currentDescriptor() : std::nullopt;
    record(QStringLiteral("fetch ") + (descriptor ? descriptor->url().toString() : QString()));
    if (!descriptor)
        return false;
    const std::lock_guard lock(m_mutex);
    m_pending.push_back({cursor->representation(), *descriptor, std::move(completion)});
    return true;
}

bool FakeMediaPlayerController::applyStreamSelection(const std::shared_ptr<PresentationInfo>& info,
                                                     Error* error) {
    record(QStringLiteral("applyStreamSelection"));
    QList<bool> flags;
    if (info) {
        for (const auto& stream : info->streams())
            flags.append(stream->isSelected());
    }
    // One entry for each call, also for a refused one: a flag per stream in stream order, or an
    // empty list without info.
    m_appliedSelections.append(flags);
    if (!m_selectionOK && error)
        *error = m_selectionError;
    return m_selectionOK;
}

int FakeMediaPlayerController::callCount(const QString& name) const {
    int count = 0;
    for (const QString& call : m_calls) {
        // The space keeps longer names apart: "setScalingMode 1" does not count "setScalingMode
        // 10", while "setScalingMode" counts both.
        if (call == name || call.startsWith(name + u' '))
            ++count;
    }
    return count;
}

// With post false the state changes silently. The parameter hides the method of the same name,
// hence this->post.
void FakeMediaPlayerController::setLoadState(unsigned state, bool post) {
    m_loadState = state;
    if (post)
        this->post(MPMoviePlayerLoadStateDidChangeNotification);
}

void FakeMediaPlayerController::setPlaybackState(int state, bool post) {
    m_playbackState = state;
    if (post)
        this->post(MPMoviePlayerPlaybackStateDidChangeNotification);
}

void FakeMediaPlayerController::setPresentation(
    bool live, std::vector<std::shared_ptr<PresentationStream>> streams) {
    // Refills the same info object and posts nothing; postPresentationInfoReady announces it
    // separately.
    m_info->assign(live, std::move(streams));
}

void FakeMediaPlayerController::postPresentationInfoReady() {
    post(PresentationInfoReadyNotification);
}

void FakeMediaPlayerController::postFinished(int reason, const Error& error) {
    QVariantMap info{{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, reason}};
    // The error key is present only when there is an error, so a normal finish carries just the
    // reason.
    if (error)
        info.insert(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey, QVariant::fromValue(error));
    post(MPMoviePlayerPlaybackDidFinishNotification, info);
}

void FakeMediaPlayerController::postFailure(const Error& error) {
    post(PlayerFailureNotification, {{PlayerFailureErrorKey, QVariant::fromValue(error)}});
}

void FakeMediaPlayerController::appendFragments(const std::shared_ptr<PresentationStream>& stream,
                                                const FragmentList& more, bool post) {
    // Without a stream or a representation nothing is posted either.
    if (!stream || stream->representations().empty())
        return;
    const auto& representation = stream->representations().front();
    // Extends a copy and then sets it as a whole, because cursors hold the list as a shared
    // constant. Only the first representation grows.
    FragmentList fragments = *representation->fragments();
    fragments.insert(fragments.end(), more.begin(), more.end());
    representation->setFragments(std::move(fragments));
    if (post)
        NotificationCenter::defaultCenter().post(
            FragmentListChangedNotification, stream.get(),
            {{FragmentListChangedStreamKey, QVariant::fromValue(stream)}});
}

void FakeMediaPlayerController::setAdvanceFailsAfter(int steps, const Error& error) {
    m_advanceFailsAfter = steps;
    m_advanceError = error;
}

void FakeMediaPlayerController::setFragmentData(const QUrl& url, const QByteArray& data) {
    const std::lock_guard lock(m_mutex);
    m_data.insert(url, data);
}

void FakeMediaPlayerController::setFragmentError(const QUrl& url, const Error& error) {
    const std::lock_guard lock(m_mutex);
    m_errors.insert(url, error);
}

int FakeMediaPlayerController::pendingFetchCount() const {
    const std::lock_guard lock(m_mutex);
    return int(m_pending.size());
}

QList<QUrl> FakeMediaPlayerController::pendingFetchURLs() const {
    const std::lock_guard lock(m_mutex);
    QList<QUrl> urls;
    for (const Fetch& fetch : m_pending)
        urls.append(fetch.descriptor.url());
    return urls;
}

// Releases the oldest fetches first: with three waiting and a count of 2, two go and one stays. A
// negative count releases all, and the result is the number really released.
int FakeMediaPlayerController::releaseFetches(int count, bool wait) {
    std::vector<Fetch> released;
    {
        // The lock covers only the taking. A completion may queue the next fetch, which needs the
        // same lock, so holding it while waiting below would deadlock.
        const std::lock_guard lock(m_mutex);
        while (!m_pending.empty() && (count < 0 || int(released.size()) < count)) {
            released.push_back(std::move(m_pending.front()));
            m_pending.pop_front();
        }
    }
    for (Fetch& fetch : released) {
        QByteArray data;
        Error error;
        {
            const std::lock_guard lock(m_mutex);
            // Looked up now and copied, so later changes to the tables do not reach this fetch. An
            // address with no entry gives empty data and no error.
            data = m_data.value(fetch.descriptor.url());
            error = m_errors.value(fetch.descriptor.url());
        }
        // The completion runs on the pool's thread, not the caller's. With an error set, the data
        // is withheld.
        m_pool.start([fetch = std::move(fetch), data, error] {
            if (fetch.completion)
                fetch.completion(fetch.representation, fetch.descriptor,
                                 error ? QByteArray() : data, error);
        });
    }
    // Blocks the calling thread, so pass false if a completion needs that thread to go on.
    if (wait)
        waitForReleasedFetches();
    return int(released.size());
}

void FakeMediaPlayerController::waitForReleasedFetches() {
    m_pool.waitForDone();
}

void FakeMediaPlayerController::setStreamSelectionResult(bool ok, const Error& error) {
    m_selectionOK = ok;
    m_selectionError = error;
}

void FakeMediaPlayerController::post(const QString& name, const QVariantMap& userInfo) const {
    // Observers compare sender addresses, and a base class can lie at another address than the
    // whole object. The cast makes the sender the MediaPlayerController pointer.
    NotificationCenter::defaultCenter().post(name, static_cast<const MediaPlayerController*>(this),
                                             userInfo);
}
