/*
 * Plays a DASH manifest through QMediaPlayer and tells its progress by notifications. A content
 * URL leads to a download, a reading on a worker and a description of the streams on the main
 * thread; the decoder gets its source once that exists and playing is wanted. Decoder signals then
 * drive the load and playback states, while a one-shot timer repeats the download for live
 * presentations. Late results are sorted out by shared state: the content generation marks answers
 * for an earlier URL, and the faulted and stopped flags silence a playback that has ended.
 */
#include "platform/media/StreamingMediaPlayerController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ContextGuard.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/VideoView.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaTimeRange>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVideoSink>

#include <libxml/parser.h>

#include <cmath>

namespace {

// Live manifests are re-read at least this far apart, whatever they ask for.
constexpr double kMinimumRefreshInterval = 0.5;
// Without a suggested presentation delay, live playback stays this many fragments behind.
constexpr double kLiveDelayFragments = 3;
// The decoder reports its position about ten times a second; a longer step is a seek landing.
constexpr qint64 kLargestProgressStepMs = 2000;
// As a mask this asks whether either bit is set; as a state it sets both, which is what a fully
// buffered decoder gets.
constexpr unsigned kPlayableBits = MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK;

std::vector<std::shared_ptr<PresentationStream>> streamsOfType(const PresentationInfo& info,
                                                               quint32 type) {
    std::vector<std::shared_ptr<PresentationStream>> found;
    for (const auto& stream : info.streams()) {
        if (stream->type() == type)
            found.push_back(stream);
    }
    return found;
}

double finiteOrZero(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

void StreamingMediaPlayerController::selectMediaBackend() {
    // GStreamer's DASH demuxer plays our manifests with both audio tracks and switches between
    // them; the FFmpeg backend of Qt 6.4 cannot open them.
    static const bool selected = [] {
        // Qt reads this variable when it loads its multimedia backend, so it has to be set before
        // the process creates its first QMediaPlayer. The static initializer runs it once, however
        // many players follow.
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
        return true;
    }();
    Q_UNUSED(selected);
}

StreamingMediaPlayerController::StreamingMediaPlayerController(const QUrl& contentURL) {
    selectMediaBackend();
    // Manifests are read on workers; the XML library wants its set-up done once beforehand.
    xmlInitParser();
    // Parent of the decoder, its audio output and its sink, and context of the connections and
    // queued calls below. Qt drops those together with their context, so lambdas that capture this
    // do not outlive the controller.
    m_context = std::make_unique<QObject>();
    m_player = new QMediaPlayer(m_context.get());
    m_audio = new QAudioOutput(m_context.get());
    m_sink = new QVideoSink(m_context.get());
    m_player->setAudioOutput(m_audio);
    // Every player follows the session's volume, an ad's as the main one's.
    m_audio->setVolume(AudioSession::sharedInstance().outputVolume());
    NotificationCenter::defaultCenter().addObserver(
        m_context.get(), AudioSessionOutputVolumeDidChangeNotification,
        &AudioSession::sharedInstance(), [this](const Notification&) {
            m_audio->setVolume(AudioSession::sharedInstance().outputVolume());
        });
    m_player->setVideoSink(m_sink);
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_context.get(),
                     [this](QMediaPlayer::MediaStatus status) { mediaStatusChanged(status); });
    QObject::connect(m_player, &QMediaPlayer::playbackStateChanged, m_context.get(),
                     [this](QMediaPlayer::PlaybackState state) { decoderStateChanged(state); });
    QObject::connect(
        m_player, &QMediaPlayer::errorOccurred, m_context.get(),
        [this](QMediaPlayer::Error error, const QString& text) { decoderFailed(error, text); });
    QObject::connect(m_player, &QMediaPlayer::tracksChanged, m_context.get(),
                     [this] { applyTracks(); });
    QObject::connect(m_player, &QMediaPlayer::positionChanged, m_context.get(),
                     [this](qint64 position) { decoderPositionChanged(position); });
    QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_context.get(),
                     [this](const QVideoFrame& frame) {
                         // The decoder clears its sink when stopped; the picture stays, as a
                         // paused one does, until frames come again.
                         if (m_view && (frame.isValid() || !m_stopped))
                             m_view->setFrame(frame);
                     });
    // Comes last because loading delivers its outcome through the context object and may lead to
    // the decoder wired up above.
    if (!contentURL.isEmpty())
        setContentURL(contentURL);
}

StreamingMediaPlayerController::~StreamingMediaPlayerController() {
    m_manifestRequest.cancel();
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    m_fetcher.cancelAll();
    // A view placed in a widget tree belongs to its parent; one that was never given a parent has
    // to be deleted here.
    if (m_view && !m_view->parent())
        delete m_view.data();
    // Reset by hand, so the decoder is torn down while the controller's other members still exist.
    m_context.reset();
}

float StreamingMediaPlayerController::outputVolume() const {
    return m_audio->volume();
}

void StreamingMediaPlayerController::setScalingMode(int mode) {
    m_scalingMode = mode;
    if (m_view)
        m_view->setScalingMode(mode);
}

QWidget* StreamingMediaPlayerController::view() {
    if (!m_view) {
        m_view = new VideoView;
        m_view->setScalingMode(m_scalingMode);
    }
    return m_view;
}

void StreamingMediaPlayerController::reset() {
    m_manifestRequest.cancel();
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    m_refreshTimer.reset();
    m_fetcher.cancelAll();
    // States first: the decoder's own goodbye then changes nothing worth telling.
    m_loadState = MPMovieLoadStateUnknown;
    // Both states are assigned directly instead of through their setters, so no notification goes
    // out. When clearing the source makes the decoder report no media or a stop, the setters find
    // the value unchanged and stay silent too.
    m_playbackState = MPMoviePlaybackStateStopped;
    m_wantsPlay = false;
    m_stopped = false;
    if (m_sourceSet)
        m_player->setSource(QUrl());
    m_sourceSet = false;
    m_manifest.reset();
    m_textRepresentations.clear();
    // Emptied in place, not replaced: holders of the info keep the same object, and
    // applyStreamSelection accepts no other.
    m_info->assign(false, {});
    m_faulted = false;
    m_decoderStopped = false;
    m_progressFrom.reset();
    m_seekLanding = false;
    m_playableLoadState = MPMovieLoadStatePlayable;
    // Worker readings and queued calls carry the number they started with and do nothing when it
    // differs. A reading begun at generation 4 is ignored once this makes it 5.
    ++m_contentGeneration;
    m_pendingSeek.reset();
    m_decoderURL.clear();
    m_audioIndex = 0;
    m_videoIndex = 0;
}

void StreamingMediaPlayerController::setContentURL(const QUrl& url) {
    // The same URL is left alone once its manifest was read or has failed. While the first reading
    // is still under way, a repeated call starts it over.
    if (url == m_url && (m_manifest || m_faulted))
        return;
    reset();
    m_url = url;
    // An unusable address is reported when playing is asked for.
    if (hasUsableURL())
        loadManifest();
}

bool StreamingMediaPlayerController::hasUsableURL() const {
    const QString scheme = m_url.scheme().toLower();
    return m_url.isValid() && !m_url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void StreamingMediaPlayerController::loadManifest() {
    URLRequest request;
    request.url = m_url;
    request.timeoutInterval = 20;
    request.maximumResponseLength = DashManifest::Limits().maxBytes;
    request.setValue("User-Agent", "qvr/1.0");
    // Serves the first reading and the live re-reads alike; the callbacks tell them apart by
    // whether m_manifest is set. The handle is kept so that reset, fault and the destructor can
    // cancel the request.
    m_manifestRequest = HTTPClient::enqueueRequest(
        request, m_context.get(),
        [this](const HTTPResponse&, const QByteArray& body) { manifestArrived(body); },
        [this](const Error& error) { manifestFailed(error); });
}

void StreamingMediaPlayerController::manifestFailed(const Error& error) {
    // A live presentation rides out a failed re-read: the next one may work.
    if (m_manifest) {
        scheduleRefresh();
        return;
    }
    fault(error);
}

// What a worker made of a manifest's text.
struct StreamingMediaPlayerController::ManifestReading {
    QByteArray body;
    std::optional<DashManifest> manifest;
    Error error;
    // The decoder's copy; nothing when it cannot be made.
    std::optional<QByteArray> decoderCopy;
};

void StreamingMediaPlayerController::manifestArrived(const QByteArray& body) {
    // A manifest within the reader's limits can still take longer than a frame to read: a
    // worker reads it, the main thread takes the outcome.
    auto reading = std::make_shared<ManifestReading>();
    // The worker fills this object and the main thread looks at it only after the worker has
    // posted its outcome, so the two take turns and need no lock.
    reading->body = body;
    const quint64 generation = m_contentGeneration;
    auto deliver = tiedToContext(m_context.get(), [this, generation, reading] {
        if (generation == m_contentGeneration)
            manifestRead(*reading);
    });
    // The worker gets its own copies of the URL and the time and touches no member of the
    // controller, which may move on to other content meanwhile.
    QThreadPool::globalInstance()->start(
        [reading, url = m_url, now = Clock::now(), deliver = std::move(deliver)]() mutable {
            reading->manifest = DashManifest::read(reading->body, url, now, &reading->error);
            if (reading->manifest)
                reading->decoderCopy = DashManifest::withoutTextStreams(reading->body, url);
            MainThread::post(nullptr, std::move(deliver));
        });
}

// Takes the worker's outcome on the main thread. Without a manifest in place a failed reading is a
// fault; with one, it merely waits for the next re-read. A good reading either describes the
// presentation for the first time or refreshes the one already described.
void StreamingMediaPlayerController::manifestRead(ManifestReading& reading) {
    if (!reading.manifest) {
        if (m_manifest)
            scheduleRefresh();
        else
            fault(reading.error);
        return;
    }
    // A live copy that cannot be rewritten leaves the decoder on the last one.
    const bool handedOver = writeDecoderManifest(reading.body, reading.decoderCopy);
    // A re-read goes on whether or not the decoder's copy could be written; only the first
    // manifest needs that to succeed.
    if (m_manifest) {
        refresh(std::move(*reading.manifest));
        scheduleRefresh();
        return;
    }
    if (!handedOver) {
        fault(mediaPlayerError(MediaPlayerErrorResourceUnavailable,
                               QStringLiteral("The manifest cannot be handed to the decoder.")));
        return;
    }
    describe(*reading.manifest);
    // Stored before the notification goes out, because observers may at once ask for a time, a
    // cursor or a stream selection, and those are refused or answered with 0 while m_manifest is
    // empty.
    m_manifest = std::move(reading.manifest);
    post(PresentationInfoReadyNotification);
    // Observers may have stopped or dropped the player.
    if (m_wantsPlay && !m_faulted)
        startDecoder();
    scheduleRefresh();
}

// Decides what the decoder opens and sets m_decoderURL. The choice made for the first manifest
// holds until reset: either the content URL itself, or a local file that later readings overwrite
// under the same name.
bool StreamingMediaPlayerController::writeDecoderManifest(
    const QByteArray& body, const std::optional<QByteArray>& filtered) {
    if (!filtered)
        return false;
    // The filtered text equals the original, so the decoder can read the server's manifest itself.
    // Later readings then find m_decoderURL equal to m_url and write nothing.
    if (*filtered == body && m_decoderURL.isEmpty()) {
        m_decoderURL = m_url;
        return true;
    }
    if (m_decoderURL == m_url)
        return true;
    if (!m_decoderDir) {
        m_decoderDir = std::make_unique<QTemporaryDir>();
        if (!m_decoderDir->isValid())
            return false;
    }
    // Replaced whole, so a decoder re-reading a live copy never sees half of one.
    QSaveFile file(m_decoderDir->filePath(QStringLiteral("manifest.mpd")));
    // A short write counts as a failure like any other. QSaveFile puts the new file in place only
    // on commit, so after a failure the previous copy is still there to read.
    if (!file.open(QIODevice::WriteOnly) || file.write(*filtered) != filtered->size() ||
        !file.commit())
        return false;
    m_decoderURL = QUrl::fromLocalFile(file.fileName());
    return true;
}

void StreamingMediaPlayerController::describe(DashManifest& manifest) {
    std::vector<std::shared_ptr<PresentationStream>> streams;
    // These pick one stream of each kind. For text, video, audio A, audio B the video and audio A
    // are flagged, in step with m_videoIndex and m_audioIndex, which reset leaves at 0.
    bool videoChosen = false;
    bool audioChosen = false;
    // The fragments move to the representations; the manifest keeps the rest.
    for (DashManifest::AdaptationSet& set : manifest.adaptationSets) {
        std::vector<std::shared_ptr<StreamRepresentation>> representations;
        for (DashManifest::Representation& rep : set.representations) {
            auto made = std::make_shared<StreamRepresentation>(
                rep.language, StreamRepresentation::fourCharCode(rep.codecs), rep.id);
            made->setFragments(std::move(rep.fragments));
            // The address serves as a mark only; fetchFragmentDataAtCursor looks it up to tell the
            // fetcher that a fragment is text.
            if (set.type == MediaStreamTypeText)
                m_textRepresentations.insert(made.get());
            representations.push_back(std::move(made));
        }
        auto stream = std::make_shared<PresentationStream>(set.type, set.name(),
                                                           std::move(representations), set.id);
        // What the decoder plays first: the first video and the first audio stream.
        if (set.type == MediaStreamTypeVideo && !videoChosen)
            stream->setSelected(videoChosen = true);
        if (set.type == MediaStreamTypeAudio && !audioChosen)
            stream->setSelected(audioChosen = true);
        streams.push_back(std::move(stream));
    }
    m_info->assign(manifest.dynamic, std::move(streams));
}

// Carries a re-read live manifest over to the existing stream objects, so pointers held by others
// stay valid. Streams and representations are matched by id, streams also by type; one that the
// new manifest no longer names keeps its old fragments, and one that is new in it is not added.
void StreamingMediaPlayerController::refresh(DashManifest manifest) {
    // Long lists go on a worker: taking them apart costs as much as making them.
    std::vector<std::shared_ptr<const FragmentList>> retired;
    for (const auto& stream : m_info->streams()) {
        const auto set = std::find_if(
            manifest.adaptationSets.begin(), manifest.adaptationSets.end(),
            [&](const DashManifest::AdaptationSet& candidate) {
                return candidate.id == stream->identifier() && candidate.type == stream->type();
            });
        if (set == manifest.adaptationSets.end())
            continue;
        bool grew = false;
        for (const auto& representation : stream->representations()) {
            const auto rep = std::find_if(set->representations.begin(), set->representations.end(),
                                          [&](const DashManifest::Representation& candidate) {
                                              return candidate.id == representation->identifier();
                                          });
            if (rep == set->representations.end())
                continue;
            std::shared_ptr<const FragmentList> before = representation->fragments();
            // Growth is judged by the start of the last fragment, not by the count: a live window
            // that drops one fragment and gains one keeps its size. A last start going from 20 to
            // 24 s is growth; the microsecond of slack absorbs rounding. A new list that is empty
            // never counts.
            const bool longer = !rep->fragments.empty() &&
                                (before->empty() || rep->fragments.back().startTime() >
                                                        before->back().startTime() + 1e-6);
            grew = grew || longer;
            // Done without growth as well, so fragments dropped from the front of the window
            // disappear here too.
            representation->setFragments(std::move(rep->fragments));
            retired.push_back(std::move(before));
        }
        // Posted after all matched representations of the stream have their new lists, so an
        // observer does not meet a half-updated stream.
        if (grew && stream->type() == MediaStreamTypeText) {
            NotificationCenter::defaultCenter().post(
                FragmentListChangedNotification, stream.get(),
                {{FragmentListChangedStreamKey, QVariant::fromValue(stream)}});
        }
    }
    // The stream objects stay; the rest of the description follows the new manifest.
    manifest.adaptationSets = std::move(m_manifest->adaptationSets);
    m_manifest = std::move(manifest);
    // The job's body is empty: the lists are released when the pool destroys the job, unless a
    // reader still shares one of them.
    if (!retired.empty())
        QThreadPool::globalInstance()->start([retired = std::move(retired)] {});
}

void StreamingMediaPlayerController::scheduleRefresh() {
    // A negative update period means the manifest is not to be read again. The first test also
    // protects the second, which needs a manifest.
    if (!isLive() || m_manifest->minimumUpdatePeriod < 0 || m_faulted || m_stopped)
        return;
    // Both play and a finished reading come here; a timer already waiting stands, so re-reads do
    // not pile up.
    if (m_refreshTimer && m_refreshTimer->isValid())
        return;
    // The timer fires once and the outcome of that reading sets the next, so the period counts
    // from the end of one reading. A period of 0 waits 0.5 s, a period of 5 waits 5 s.
    m_refreshTimer =
        Timer::scheduledTimer(std::max(m_manifest->minimumUpdatePeriod, kMinimumRefreshInterval),
                              false, m_context.get(), [this](Timer&) { loadManifest(); });
}

void StreamingMediaPlayerController::startDecoder() {
    if (!m_sourceSet) {
        // Set before setSource, which can report a status at once: applyTracks, reached from
        // there, does nothing while this flag is false.
        m_sourceSet = true;
        m_player->setSource(m_decoderURL);
    } else if (m_decoderStopped) {
        m_decoderStopped = false;
        // The decoder goes back to its start; live means "now" instead, as at the first start.
        if (isLive())
            m_player->setPosition(qint64(std::llround(liveEdge() * 1000.0)));
        // Stopping left the load state unknown. The first small step of the position beyond this
        // point makes it playable again, even if the decoder reports no new buffering.
        m_progressFrom = m_player->position();
    }
    m_player->play();
}

void StreamingMediaPlayerController::play() {
    // Remembered even when nothing can start yet: manifestRead looks at it and starts the decoder
    // once the description is there.
    m_wantsPlay = true;
    m_stopped = false;
    // A fault lasts until reset, which only a change of content brings; playing again does not
    // retry.
    if (m_faulted)
        return;
    if (!hasUsableURL()) {
        reportNoContent();
        return;
    }
    // Without a description yet, the decoder starts once the manifest is read.
    if (!m_manifest)
        return;
    startDecoder();
    // Stopping ended the live re-reads, so playing has to take them up again.
    scheduleRefresh();
}

void StreamingMediaPlayerController::reportNoContent() {
    // After play returns, as every other outcome of it.
    const quint64 generation = m_contentGeneration;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, generation] {
            // A URL set after play but before this runs has raised the generation, and the
            // complaint about the old one is dropped.
            if (generation != m_contentGeneration)
                return;
            fault(mediaPlayerError(MediaPlayerErrorNoContent,
                                   m_url.isEmpty()
                                       ? QStringLiteral("The player has no content URL.")
                                       : QStringLiteral("The content URL cannot be played."),
                                   {{NSURLErrorFailingURLErrorKey, m_url}}));
        },
        Qt::QueuedConnection);
}

void StreamingMediaPlayerController::pause() {
    m_wantsPlay = false;
    // With a source, the paused state is told when the decoder confirms it through
    // decoderStateChanged.
    if (m_sourceSet) {
        m_player->pause();
        // Paused after a seek, the decoder moves no more: it is loaded at the new place.
        if (m_seekLanding)
            QMetaObject::invokeMethod(
                m_context.get(), [this] { seekLanded(); }, Qt::QueuedConnection);
        return;
    }
    // No decoder is there to confirm, so the state is set by hand. A manifest that arrives later
    // starts nothing, since playing is no longer wanted.
    setPlaybackState(MPMoviePlaybackStatePaused);
}

void StreamingMediaPlayerController::stop() {
    m_wantsPlay = false;
    // A stopped live presentation is not re-read until it plays again.
    m_stopped = true;
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    if (m_sourceSet) {
        // The stopped flag is already up, so an empty frame sent while the decoder stops does not
        // wipe the picture from the view.
        m_player->stop();
        m_decoderStopped = true;
    }
    m_progressFrom.reset();
    m_seekLanding = false;
    // Always told, also when nothing played yet.
    m_playbackState = MPMoviePlaybackStateStopped;
    post(MPMoviePlayerPlaybackStateDidChangeNotification);
    // Nothing is loaded to play until it plays again.
    setLoadState(MPMovieLoadStateUnknown);
}

// Tells whether the decoder can take a seek and give a position. The end of the media counts too,
// so seeking back from there goes straight to the decoder instead of being put aside.
bool StreamingMediaPlayerController::decoderReady() const {
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

// Seconds since the presentation became available, less a delay; needs a manifest. With a start at
// 1000 s, a clock at 1600 s, no suggested delay and fragments of 4 s, the delay is 3 * 4 = 12 and
// the edge is 588. A suggested delay of 0 is honoured; only a negative one means there is none.
double StreamingMediaPlayerController::liveEdge() const {
    const double delay = m_manifest->suggestedPresentationDelay >= 0
                             ? m_manifest->suggestedPresentationDelay
                             : kLiveDelayFragments * longestFragment();
    return Clock::now() - double(m_manifest->availabilityStartTime.toMSecsSinceEpoch()) / 1000.0 -
           delay;
}

double StreamingMediaPlayerController::longestFragment() const {
    if (m_manifest->maxSegmentDuration > 0)
        return m_manifest->maxSegmentDuration;
    // Only the last fragment of each representation is measured, so a long list costs no more than
    // a short one. Without any fragments the result is 0, and so is the live delay derived from
    // it.
    double longest = 0;
    for (const auto& stream : m_info->streams()) {
        if (stream->type() == MediaStreamTypeText)
            continue;
        for (const auto& representation : stream->representations()) {
            const std::shared_ptr<const FragmentList> fragments = representation->fragments();
            if (!fragments->empty())
                longest = std::max(longest, fragments->back().duration());
        }
    }
    return longest;
}

double StreamingMediaPlayerController::currentPlaybackTime() const {
    if (!m_manifest)
        return 0;
    // Live, the decoder's position is already on the manifest's time line (the media's own
    // times); on demand it counts from the start of the period.
    if (isLive())
        return m_sourceSet && !m_decoderStopped && decoderReady()
                   ? double(m_player->position()) / 1000.0
                   : std::max(0.0, liveEdge());
    // A seek still waiting for the decoder is reported as already done, so a caller reads back the
    // time it has set.
    if (m_pendingSeek)
        return *m_pendingSeek;
    // With a period starting at 30 s and the decoder at 12500 ms, the time is 42.5 s.
    return m_manifest->periodStart + double(m_player->position()) / 1000.0;
}

void StreamingMediaPlayerController::setCurrentPlaybackTime(double time) {
    if (!std::isfinite(time) || !m_manifest)
        return;
    // Refused with a notification of its own and not as a fault: the live playback goes on.
    if (isLive()) {
        post(PlayerFailureNotification,
             {{PlayerFailureErrorKey, QVariant::fromValue(mediaPlayerError(
                                          MediaPlayerErrorOperationNotValidInState,
                                          QStringLiteral("A live presentation cannot seek.")))}});
        return;
    }
    const double start = m_manifest->periodStart;
    // With a start of 30 and a duration of 100, a request for 500 lands on 130 and one for 10 on
    // 30. An unknown duration leaves the upper end open by using the request itself; the maximum
    // below then keeps the bounds in order, as std::clamp demands, when the request lies before
    // the start.
    const double end = duration() > 0 ? start + duration() : time;
    const double target = std::clamp(time, start, std::max(start, end));
    if (!m_sourceSet || !decoderReady()) {
        // mediaStatusChanged carries it out once the decoder has loaded the media; a later request
        // replaces it.
        m_pendingSeek = target;
        return;
    }
    m_pendingSeek.reset();
    // Read before seeking, because the decoder's signals during the seek may already change the
    // load state.
    const bool wasPlayable = m_loadState & kPlayableBits;
    seekDecoder(target);
    if (wasPlayable)
        stallUntilSeekLands();
}

// The inverse of the on-demand case in currentPlaybackTime: 42.5 s in a period starting at 30 s
// becomes 12500 ms. Live playback does not come here, as its seeks are refused before.
void StreamingMediaPlayerController::seekDecoder(double time) {
    m_player->setPosition(qint64(std::llround((time - m_manifest->periodStart) * 1000.0)));
}

void StreamingMediaPlayerController::stallUntilSeekLands() {
    // The decoder echoes the new position at once, inside the seek: only what comes after it
    // counts as landing, and it is told from the event loop, never inside the seek.
    m_progressFrom = m_player->position();
    // Marks the stall as one caused by a seek. Such a stall may also end without movement, through
    // seekLanded, when the player is paused; a stall from a track switch waits for progress or
    // buffering.
    m_seekLanding = true;
    setLoadState(MPMovieLoadStateStalled);
    const quint64 generation = m_contentGeneration;
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, generation] {
            // Not playing, the decoder holds the frame at the new place: loaded. Playing, it is
            // loaded once the position moves on from there.
            if (generation == m_contentGeneration && !m_wantsPlay)
                seekLanded();
        },
        Qt::QueuedConnection);
}

void StreamingMediaPlayerController::seekLanded() {
    // A seek and a following pause may each queue a call; the first clears the flag and the rest
    // return here. Progress or buffering may have cleared it earlier still.
    if (!m_seekLanding || m_faulted || m_stopped)
        return;
    m_seekLanding = false;
    m_progressFrom.reset();
    // Returns to the last playable state seen, so a player that was fully buffered gets both bits
    // back and not just the playable one.
    setLoadState(m_playableLoadState);
}

double StreamingMediaPlayerController::duration() const {
    if (!m_manifest || m_manifest->dynamic)
        return 0;
    // The manifest's figures come first, the whole presentation before its period; they are known
    // before the decoder has opened anything. The decoder's own figure is the last resort, and 0
    // stands for an unknown length.
    if (m_manifest->mediaPresentationDuration > 0)
        return m_manifest->mediaPresentationDuration;
    if (m_manifest->periodDuration > 0)
        return m_manifest->periodDuration;
    return finiteOrZero(double(m_player->duration()) / 1000.0);
}

// Gives the end of the playable part as a position on the time line of currentPlaybackTime, not as
// a length counted from now. The decoder's buffered ranges decide if there are any; otherwise the
// end is estimated from the manifest's fragments.
double StreamingMediaPlayerController::playableDuration() const {
    if (!m_manifest || !m_sourceSet)
        return 0;
    const double now = currentPlaybackTime();
    // Live positions are already on the manifest's time line; on demand they count from the
    // period's start and need it added.
    const double offset = isLive() ? 0 : m_manifest->periodStart;
    double end = 0;
    for (const QMediaTimeRange::Interval& interval : m_player->bufferedTimeRange().intervals())
        end = std::max(end, offset + double(interval.end()) / 1000.0);
    if (end > 0)
        return end;
    // GStreamer's backend gives no ranges. It holds at least the whole segment it plays: the
    // end of the video fragment under the position.
    if (!(m_loadState & MPMovieLoadStatePlayable))
        return 0;
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
        return isLive() ? now : m_manifest->periodStart + duration();
    const auto video = streamsOfType(*m_info, MediaStreamTypeVideo);
    // Without video to measure by, nothing beyond the current position is claimed.
    if (video.empty() || video.front()->representations().empty())
        return now;
    const std::shared_ptr<const FragmentList> fragments =
        video.front()->representations().front()->fragments();
    // Takes the first fragment that ends after the current time. With fragments 0-4, 4-8 and 8-12,
    // a time of 5 gives 8; a time of exactly 8 gives 12, since the comparison is strict. Past the
    // last fragment the current time is returned.
    for (const FragmentDescriptor& fragment : *fragments) {
        if (fragment.startTime() + fragment.duration() > now)
            return std::max(now, fragment.startTime() + fragment.duration());
    }
    return now;
}

std::shared_ptr<FragmentCursor> StreamingMediaPlayerController::fragmentCursorForRepresentation(
    const std::shared_ptr<StreamRepresentation>& representation, double startingAt, Error* error) {
    if (!m_manifest || !representation || !isOwnRepresentation(representation.get())) {
        if (error)
            *error = mediaPlayerError(
                MediaPlayerErrorOperationNotValidInState,
                QStringLiteral("The representation is not one of this presentation."));
        return nullptr;
    }
    return FragmentCursor::startingAt(representation, std::isfinite(startingAt) ? startingAt : 0);
}

// Compares addresses, not ids, so a representation of earlier content is refused even if its id
// matches. Live refreshes keep the objects, so theirs stay valid.
bool StreamingMediaPlayerController::isOwnRepresentation(
    const StreamRepresentation* representation) const {
    for (const auto& stream : m_info->streams()) {
        for (const auto& candidate : stream->representations()) {
            if (candidate.get() == representation)
                return true;
        }
    }
    return false;
}

bool StreamingMediaPlayerController::fetchFragmentDataAtCursor(
    const std::shared_ptr<FragmentCursor>& cursor, FetchCompletion completion) {
    // A false result, here or for a cursor without a current fragment, means that nothing was
    // started and the completion is not called from here.
    if (!cursor)
        return false;
    const std::optional<FragmentDescriptor> descriptor = cursor->currentDescriptor();
    if (!descriptor)
        return false;
    const std::shared_ptr<StreamRepresentation> representation = cursor->representation();
    const bool text = m_textRepresentations.count(representation.get()) > 0;
    // The representation and descriptor are captured as they are now, so the completion names the
    // fragment that was asked for even if the cursor has moved on by the time the data arrives.
    m_fetcher.fetch(
        descriptor->url(), text,
        [representation, descriptor = *descriptor, completion](const QByteArray& data,
                                                               const Error& error) {
            if (completion)
                completion(representation, descriptor, data, error);
        },
        descriptor->byteRange());
    return true;
}

bool StreamingMediaPlayerController::applyStreamSelection(
    const std::shared_ptr<PresentationInfo>& info, Error* error) {
    const auto fail = [&](MediaPlayerErrorCode code, const QString& text) {
        if (error)
            *error = mediaPlayerError(code, text);
        return false;
    };
    if (!m_manifest)
        return fail(MediaPlayerErrorOperationNotValidInState,
                    QStringLiteral("The presentation is not described yet."));
    // The caller sets the selected flags on the streams of the player's own info and hands the
    // same object back, so another object is refused even with equal contents.
    if (info != m_info)
        return fail(MediaPlayerErrorInvalidStreamSelection,
                    QStringLiteral("The selection is not this player's presentation."));

    const auto audio = streamsOfType(*m_info, MediaStreamTypeAudio);
    const auto video = streamsOfType(*m_info, MediaStreamTypeVideo);
    const auto firstSelected = [](const std::vector<std::shared_ptr<PresentationStream>>& streams,
                                  int fallback) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (streams[i]->isSelected())
                return int(i);
        }
        return fallback;
    };
    // The first flagged stream wins: flags off, on, on give 1. With none flagged, audio yields -1
    // and leads to an error, while video quietly keeps its current index.
    const int audioIndex = firstSelected(audio, -1);
    const int videoIndex = firstSelected(video, m_videoIndex);
    // The failure is only noted here. A missing audio choice must not skip the rest: the video
    // choice still applies and the flags are still brought in line with what plays.
    bool ok = true;
    if (audioIndex >= 0)
        m_audioIndex = audioIndex;
    else if (!audio.empty())
        ok = false;
    m_videoIndex = videoIndex;
    // Afterwards the flags say what plays, whatever was asked.
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i]->setSelected(int(i) == m_audioIndex);
    for (std::size_t i = 0; i < video.size(); ++i)
        video[i]->setSelected(int(i) == m_videoIndex);
    // The decoder is not given the text streams, so none of them can be playing there.
    for (const auto& text : streamsOfType(*m_info, MediaStreamTypeText))
        text->setSelected(false);
    // The decoder switches on the fly without a word: playing stalls until it moves on.
    if (applyTracks() && (m_loadState & kPlayableBits))
        stallUntilProgress();
    if (!ok)
        return fail(MediaPlayerErrorInvalidStreamSelection,
                    QStringLiteral("No audio stream is selected; the current one keeps playing."));
    return true;
}

// Brings the decoder's active tracks in line with the chosen indexes and tells whether it changed
// one. It runs after a selection and again on the decoder's own signals, because an index beyond
// the tracks listed so far is skipped until the decoder lists more.
bool StreamingMediaPlayerController::applyTracks() {
    if (!m_sourceSet)
        return false;
    bool switched = false;
    // The decoder lists the tracks in manifest order.
    if (m_audioIndex < int(m_player->audioTracks().size()) &&
        m_player->activeAudioTrack() != m_audioIndex) {
        m_player->setActiveAudioTrack(m_audioIndex);
        switched = true;
    }
    if (m_videoIndex < int(m_player->videoTracks().size()) &&
        m_player->activeVideoTrack() != m_videoIndex) {
        m_player->setActiveVideoTrack(m_videoIndex);
        switched = true;
    }
    return switched;
}

// Unlike a seek's stall, this one leaves m_seekLanding alone, so a pause does not end it.
void StreamingMediaPlayerController::stallUntilProgress() {
    m_progressFrom = m_player->position();
    setLoadState(MPMovieLoadStateStalled);
}

void StreamingMediaPlayerController::decoderPositionChanged(qint64 position) {
    if (!m_progressFrom || m_faulted || m_stopped ||
        m_player->playbackState() != QMediaPlayer::PlayingState)
        return;
    // From 10000 ms, a report of 10100 is a step of 100 and ends the stall. A report of 45000 is a
    // jump: it becomes the new starting point, and 45100 after it ends the stall. Standing still
    // or going back moves the starting point likewise.
    const qint64 step = position - *m_progressFrom;
    if (step <= 0 || step > kLargestProgressStepMs) {
        m_progressFrom = position;
        return;
    }
    m_progressFrom.reset();
    m_seekLanding = false;
    setLoadState(m_playableLoadState);
}

void StreamingMediaPlayerController::post(const QString& name, const QVariantMap& userInfo) const {
    // The sender goes out as a pointer to the MediaPlayerController base, the type under which
    // users of the interface know the player; in C++ a base's address can differ from that of the
    // whole object.
    NotificationCenter::defaultCenter().post(name, static_cast<const MediaPlayerController*>(this),
                                             userInfo);
}

void StreamingMediaPlayerController::setLoadState(unsigned state) {
    // Remembered before the comparison below and without other bits, for the return from a later
    // stall.
    if (state & kPlayableBits)
        m_playableLoadState = state & kPlayableBits;
    if (state == m_loadState)
        return;
    // Assigned before posting, so an observer that asks for the state gets the new one. The same
    // order holds in setPlaybackState.
    m_loadState = state;
    post(MPMoviePlayerLoadStateDidChangeNotification);
}

void StreamingMediaPlayerController::setPlaybackState(int state) {
    if (state == m_playbackState)
        return;
    m_playbackState = state;
    post(MPMoviePlayerPlaybackStateDidChangeNotification);
}

void StreamingMediaPlayerController::mediaStatusChanged(QMediaPlayer::MediaStatus status) {
    if (m_faulted)
        return;
    switch (status) {
    // Invalid media only clears the load state here; the failure itself is reported by
    // decoderFailed, from the decoder's error signal.
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::InvalidMedia:
        setLoadState(MPMovieLoadStateUnknown);
        return;
    case QMediaPlayer::StalledMedia:
        setLoadState(MPMovieLoadStateStalled);
        return;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        break;
    case QMediaPlayer::EndOfMedia:
        // The load state is left as it was: playableDuration still needs the playable bit to
        // answer for media that has ended.
        setPlaybackState(MPMoviePlaybackStateStopped);
        // Cleared before the finish is posted, so an observer that calls play from its handler is
        // not overruled afterwards.
        m_wantsPlay = false;
        post(MPMoviePlayerPlaybackDidFinishNotification,
             {{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
               int(MPMovieFinishReasonPlaybackEnded)}});
        return;
    }
    if (m_pendingSeek) {
        // Taken out and cleared before seeking, since the seek may bring further status changes in
        // here, which must not repeat it.
        const double target = *m_pendingSeek;
        m_pendingSeek.reset();
        seekDecoder(target);
    }
    applyTracks();
    // Loaded only says the decoder read the manifest: data to play comes with buffering. A
    // stopped player has nothing loaded to play, whatever the decoder says.
    if (m_stopped ||
        (status != QMediaPlayer::BufferedMedia && status != QMediaPlayer::BufferingMedia))
        return;
    // Buffered data settles either kind of stall, so progress is no longer waited for.
    m_progressFrom.reset();
    m_seekLanding = false;
    // Buffered media gives both playable bits, media still buffering just the first.
    setLoadState(status == QMediaPlayer::BufferedMedia ? kPlayableBits
                                                       : unsigned(MPMovieLoadStatePlayable));
}

// With a source in place, reaching the playing or paused state is told from here, when the decoder
// has changed and not when play or pause is called. After a fault the decoder is ignored, as fault
// sets the stopped state itself.
void StreamingMediaPlayerController::decoderStateChanged(QMediaPlayer::PlaybackState state) {
    if (m_faulted)
        return;
    switch (state) {
    case QMediaPlayer::PlayingState:
        setPlaybackState(MPMoviePlaybackStatePlaying);
        break;
    case QMediaPlayer::PausedState:
        setPlaybackState(MPMoviePlaybackStatePaused);
        break;
    case QMediaPlayer::StoppedState:
        setPlaybackState(MPMoviePlaybackStateStopped);
        break;
    }
}

void StreamingMediaPlayerController::decoderFailed(QMediaPlayer::Error error, const QString& text) {
    if (error == QMediaPlayer::NoError)
        return;
    // Only a format error blames the media's encoding; the decoder's other errors count as media
    // that is out of reach.
    const MediaPlayerErrorCode code = error == QMediaPlayer::FormatError
                                          ? MediaPlayerErrorDecodingFailed
                                          : MediaPlayerErrorResourceUnavailable;
    fault(mediaPlayerError(code,
                           text.isEmpty() ? QStringLiteral("The media cannot be played.") : text,
                           {{NSURLErrorFailingURLErrorKey, m_url}}));
}

void StreamingMediaPlayerController::fault(const Error& error) {
    // One fault, one report: later errors of the same playback are its echoes.
    if (m_faulted)
        return;
    // Raised before the decoder is stopped, because its signals may arrive during that call and
    // the handlers drop them only once the flag is up.
    m_faulted = true;
    m_wantsPlay = false;
    m_manifestRequest.cancel();
    if (m_refreshTimer)
        m_refreshTimer->invalidate();
    if (m_sourceSet)
        m_player->stop();
    // Told by hand, since decoderStateChanged now ignores the decoder. The state change precedes
    // the finish notification, so observers of the finish find the player already stopped.
    if (m_playbackState != MPMoviePlaybackStateStopped) {
        m_playbackState = MPMoviePlaybackStateStopped;
        post(MPMoviePlayerPlaybackStateDidChangeNotification);
    }
    post(MPMoviePlayerPlaybackDidFinishNotification,
         {{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, int(MPMovieFinishReasonPlaybackError)},
          {MPMoviePlayerPlaybackDidFinishErrorUserInfoKey, QVariant::fromValue(error)}});
}
