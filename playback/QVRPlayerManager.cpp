/*
 * Runs one playback session around a single main player. Adopting a player wires up its
 * notifications, loads the resource's stream address and starts it; from then on the player's
 * notifications and two repeating timers drive the paused and stopped flags, the stream and
 * caption lists, and the reports to the delegate. The resource has to be set before a player is
 * adopted, because its address is read at that moment. On live streams a text stream named "ads"
 * is watched as well, and its fragments schedule ad breaks through a lock-guarded signal shared
 * with fetch completions. Resetting or replacing the player first removes the observers and cuts
 * that signal off, so late callbacks find nothing to act on.
 */
#include "playback/QVRPlayerManager.h"

#include "core/model/QVRChannel.h"
#include "core/model/QVREpisode.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MediaPlayerController.h"
#include "playback/AdNotificationHandler.h"
#include "playback/CaptionEntry.h"
#include "playback/CaptionList.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QWidget>

#include <cmath>
#include <set>
#include <utility>

namespace {

constexpr double kProgressInterval = 0.5;
// Captions tick five times as often as progress, so a new line appears at most about a tenth of a
// second after its time.
constexpr double kCaptionInterval = 0.1;
// An ad signal schedules its break this long after the live time it was seen at.
constexpr double kAdBreakDelay = 30.0;
constexpr quint32 kCodecEAC3 = 0x65632d33; // 'ec-3'

// Times from the player may be NaN or infinite. They become 0 here, so comparisons and formatted
// texts downstream deal with finite numbers only.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// Six decimals: 12.5 becomes "12.500000", and NaN becomes "0.000000".
QString decimal(double value) {
    return QString::asprintf("%f", finiteOrZero(value));
}

// Either bit is enough; the result says nothing about a stall, which can be reported alongside.
bool hasPlayableBits(unsigned loadState) {
    return loadState & (MPMovieLoadStatePlayable | MPMovieLoadStatePlaythroughOK);
}

// A line-break element as encoders write it: <br/>, <br />, <br></br>, with attributes or a prefix.
const QRegularExpression& lineBreak() {
    // Group 1 holds the element name with its prefix, and the closing tag has to repeat it:
    // <tt:br></tt:br> matches, <tt:br></br> does not. Attributes need a space before them, so
    // <break/> is left alone. The pattern is static because it serves every caption fragment and
    // compiling it is costly.
    static const QRegularExpression pattern(
        QStringLiteral(R"(<((?:[A-Za-z_][\w.-]*:)?br)(?:\s[^>]*?)?(?:/>|>\s*</\1\s*>))"));
    return pattern;
}

// A fragment's TTML as text, or null for data that is not UTF-8.
QString captionDocument(const QByteArray& data) {
    // Stateless decoding treats a sequence cut off at the end of the data as an error instead of
    // waiting for more bytes, so a truncated fragment is rejected whole.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (decoder.hasError())
        return {};
    // Breaks become newline characters while this is still plain text, before the caption list
    // parses it.
    return text.replace(lineBreak(), QStringLiteral("\n"));
}

// A timer that was invalidated but is still held counts as not running, so switching it on creates
// a new one.
bool isRunning(const std::shared_ptr<Timer>& timer) {
    return timer && timer->isValid();
}

// Switching on keeps a running timer; switching off drops it.
void switchTimer(std::shared_ptr<Timer>& timer, bool on, double interval, const QObject* context,
                 std::function<void()> tick) {
    if (!on) {
        // Invalidated before release: dropping this pointer alone would not stop a timer that
        // something else still holds.
        if (timer)
            timer->invalidate();
        timer.reset();
        return;
    }
    // Callers switch on repeatedly, for instance at each playable load state. Keeping the running
    // timer avoids pushing its next tick back each time.
    if (isRunning(timer))
        return;
    timer = Timer::scheduledTimer(interval, true, context,
                                  [tick = std::move(tick)](Timer&) { tick(); });
}

// Stands in when a failure notification carries no error, so the delegate is handed a real error
// in every failure report.
Error playbackErrorWithoutDetails() {
    return mediaPlayerError(MediaPlayerErrorResourceUnavailable,
                            QStringLiteral("The playback ended with an error."));
}

} // namespace

// The ad signal of one player, shared with its fetch completions on worker threads: a reset
// of the player cuts them off, and each fragment schedules at most one break.
struct QVRPlayerManager::AdSignal {
    // Guards handler and scheduledFragments, which both workers and the main thread reach. The
    // unplaced stream is outside it and must stay on the main thread.
    std::mutex mutex;
    AdNotificationHandler* handler = nullptr;
    // Keyed by fragment start time. A list change is walked from the beginning again, so known
    // fragments come back: after 10 and 20 were scheduled, a walk over 10, 20 and 30 adds a break
    // only for 30.
    std::set<double> scheduledFragments;
    // Main thread: a change of the list that came while the main player could not place it.
    std::shared_ptr<PresentationStream> unplaced;

    // On a worker: the break is scheduled on the main thread, unless the player was reset or
    // the scheduler was reset (by Stop) after the fragment arrived.
    static void insert(const std::shared_ptr<AdSignal>& signal, const FragmentDescriptor& fragment,
                       double referenceTime) {
        // Held until the post is made, so cutOff waits for it and the handler cannot be destroyed
        // in the middle of this call.
        const std::lock_guard lock(signal->mutex);
        if (!signal->handler)
            return;
        // Read now, when the fragment arrives, and carried along: the handler can then tell a
        // break requested before its reset from one requested after.
        const quint64 generation = signal->handler->resetGeneration();
        // The queued call holds the signal weakly, so a signal dropped in the meantime is not kept
        // alive and its break is not scheduled.
        MainThread::post(signal->handler,
                         [weak = std::weak_ptr<AdSignal>(signal), start = fragment.startTime(),
                          referenceTime, generation] {
                             if (const std::shared_ptr<AdSignal> live = weak.lock())
                                 live->schedule(start, referenceTime, generation);
                         });
    }
    void schedule(double fragmentStart, double referenceTime, quint64 generation) {
        const std::lock_guard lock(mutex);
        // The handler is tested first, as a cut-off may have come between the post and this call.
        // Inserting the start time both tests for a duplicate and records the fragment.
        if (!handler || !scheduledFragments.insert(fragmentStart).second)
            return;
        // A fragment seen at live time 100 gets its break at 130. This runs with the lock held and
        // the mutex is not recursive, so nothing the handler does synchronously here may lead back
        // to cutOff.
        handler->insertAdBreak(BuildSettings::current().adManifestURL,
                               referenceTime + kAdBreakDelay, generation);
    }
    void cutOff() {
        // Once this returns, no insert or schedule is using the handler and later ones find null,
        // which is what makes it possible to destroy the handler afterwards.
        const std::lock_guard lock(mutex);
        handler = nullptr;
    }
};

QVRPlayerManager::QVRPlayerManager()
    : m_adNotificationHandler(std::make_unique<AdNotificationHandler>(this)) {}

QVRPlayerManager::~QVRPlayerManager() {
    // First of all, because workers may still reach the ad handler, which is destroyed with the
    // members. Observers and timers go too, since their callbacks capture this.
    dropAdSignal();
    detachMediaPlayerObservers();
    setProgressTimerTo(false);
    setCaptionTimerTo(false);
}

QVRPlayerManager* QVRPlayerManager::sharedManager() {
    // Never deleted: it lives as long as the process, past the notification centre and timers.
    static QVRPlayerManager* manager = new QVRPlayerManager;
    return manager;
}

// The delegate is looked up afresh for each message and the message is dropped when there is none.
// The call is synchronous, so a delegate can call back into the manager before the sender has
// finished.
template <typename Call> void QVRPlayerManager::tell(Call call) const {
    if (QVRPlayerDelegate* target = delegate())
        call(*target);
}

QVRPlayerDelegate* QVRPlayerManager::delegate() const {
    // The lifetime pointer turns null when the delegate's context object is destroyed, so a
    // dangling m_delegate is never returned. A delegate that supplies no context object counts as
    // no delegate.
    return m_delegateLifetime ? m_delegate : nullptr;
}

void QVRPlayerManager::setDelegate(QVRPlayerDelegate* delegate) {
    m_delegate = delegate;
    m_delegateLifetime = delegate ? delegate->lifetimeContext() : nullptr;
}

std::shared_ptr<MappedObject> QVRPlayerManager::resource() const {
    // The lock covers copying the pointer; the caller's copy then keeps the resource alive even if
    // another thread replaces it.
    const std::lock_guard lock(m_resourceMutex);
    return m_resource;
}

void QVRPlayerManager::setResource(std::shared_ptr<MappedObject> resource) {
    const std::lock_guard lock(m_resourceMutex);
    m_resource = std::move(resource);
}

// A text of the resource when it is an episode or a channel; null otherwise.
template <typename OfEpisode, typename OfChannel>
static QString textOf(const std::shared_ptr<MappedObject>& item, OfEpisode ofEpisode,
                      OfChannel ofChannel) {
    // A null item fails both casts and yields a null text, so callers need no check of their own.
    if (const auto episode = std::dynamic_pointer_cast<QVREpisode>(item))
        return ofEpisode(*episode);
    if (const auto channel = std::dynamic_pointer_cast<QVRChannel>(item))
        return ofChannel(*channel);
    return {};
}

QString QVRPlayerManager::resourceURL() const {
    return textOf(
        resource(), [](const QVREpisode& e) { return e.videoStreamURL(); },
        [](const QVRChannel& c) { return c.liveStreamUrlPremium(); });
}

QString QVRPlayerManager::resourceDescription() const {
    return textOf(
        resource(), [](const QVREpisode& e) { return e.identifier(); },
        [](const QVRChannel& c) { return c.identifier(); });
}

bool QVRPlayerManager::isProgressTimerRunning() const {
    return isRunning(m_updateProgressTimer);
}

bool QVRPlayerManager::isCaptionTimerRunning() const {
    return isRunning(m_updateCaptionTimer);
}

bool QVRPlayerManager::isLivePresentation() const {
    // Also false while there is no player or its presentation info has not arrived, so false does
    // not prove that the content is on demand.
    const MediaPlayer& player = m_internalMainPresentationPlayer;
    return player && player->presentationInfo() && player->presentationInfo()->isLive();
}

bool QVRPlayerManager::mainPlayerHasPlayableLoadState() const {
    return m_internalMainPresentationPlayer &&
           hasPlayableBits(m_internalMainPresentationPlayer->loadState());
}

// Start with a player runs the full setup, while Start without one only resumes. Pause and Stop
// act on the current main player whatever is passed, and any other code toggles between playing
// and paused.
void QVRPlayerManager::preparePlayer(const MediaPlayer& player, int forChangingStateTo) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    switch (forChangingStateTo) {
    case QVRPlayerActionStart:
        if (player) {
            setupPlayer(player);
            return;
        }
        // Already playing: nothing is started again and the delegate is not told twice.
        if (!m_paused)
            return;
        m_paused = false;
        m_stopped = false;
        if (main)
            main->play();
        // A resume names no player, which lets the delegate tell it from the start of a new one,
        // where setupPlayer passes the player.
        tell([](QVRPlayerDelegate& d) { d.willStartPlaybackInPlayer(nullptr); });
        return;
    case QVRPlayerActionPause:
        if (!m_paused)
            pauseMain(player);
        return;
    case QVRPlayerActionStop:
        // While an ad plays, the main player was already stopped when the break began, so only the
        // ad handler needs resetting.
        if (!m_adNotificationHandler->isAdPlaying() && main)
            main->stop();
        m_adNotificationHandler->resetAdNotificationHandler();
        // Set after the calls above, so the final state holds whatever notifications those calls
        // caused. Paused is set as well because a later Start without a player resumes only when
        // paused.
        m_paused = true;
        m_stopped = true;
        return;
    case QVRPlayerActionStartHidden:
        if (!player)
            return;
        // Hidden before setup, because setup starts playback and the view would otherwise be
        // visible meanwhile.
        player->view()->setHidden(true);
        setupPlayer(player);
        return;
    default:
        if (m_paused) {
            if (main)
                main->play();
            m_paused = false;
            m_stopped = false;
            tell([&](QVRPlayerDelegate& d) { d.willStartPlaybackInPlayer(player); });
            return;
        }
        pauseMain(player);
        return;
    }
}

void QVRPlayerManager::pauseMain(const MediaPlayer& named) {
    // The flags change and the delegate is told even when there is no main player. The named
    // player is only passed on and may be null, as it is when the app goes to the background.
    if (m_internalMainPresentationPlayer)
        m_internalMainPresentationPlayer->pause();
    m_paused = true;
    m_stopped = false;
    tell([&](QVRPlayerDelegate& d) { d.didPausePlayer(named); });
}

void QVRPlayerManager::setupPlayer(const MediaPlayer& player) {
    tell([&](QVRPlayerDelegate& d) { d.didResetPlayer(player); });
    // A previous player that was not reset is no longer heard.
    detachMediaPlayerObservers();
    // Fetches still running for the previous player must not schedule breaks in the new one.
    dropAdSignal();
    m_internalMainPresentationPlayer = player;
    // Attached after the member is set, since the observers filter on that player, and before the
    // address is loaded, so the earliest notifications are not missed.
    attachMediaPlayerObservers();
    player->setShouldAutoplay(true);
    player->setScalingMode(MPMovieScalingModeAspectFit);
    // Without an episode or a channel as resource the address is empty.
    player->setContentURL(QUrl(resourceURL()));
    AudioSession::sharedInstance().setCategory(AVAudioSessionCategoryPlayback);
    tell([&](QVRPlayerDelegate& d) { d.didStartPreparingPlayer(player); });
    player->play();
    // Ticks begin before anything is loaded; until the player is playable they report position and
    // duration as 0.
    setProgressTimerTo(true);
    m_paused = false;
    m_stopped = false;
    tell([&](QVRPlayerDelegate& d) { d.willStartPlaybackInPlayer(player); });
}

void QVRPlayerManager::resetPlayer() {
    if (!m_internalMainPresentationPlayer)
        return;
    // Dropping the player may end its last callbacks: keep it until the reset is done.
    const MediaPlayer player = m_internalMainPresentationPlayer;
    // Not listening any more before the stop, whose state change the player posts at once: a
    // reset leaves the session's flags as they are.
    detachMediaPlayerObservers();
    dropAdSignal();
    player->stop();
    m_internalMainPresentationPlayer.reset();
    // Clearing the retrieved flag lets the next player's description fill the lists again; left
    // set, mediaDescriptionReady would ignore it.
    m_captionEnabled = false;
    m_captionRetreived = false;
    setCaptionTimerTo(false);
    setProgressTimerTo(false);
    m_captionLanguages.clear();
    m_captionLists.clear();
    m_audioStreams.clear();
    m_videoStreams.clear();
}

void QVRPlayerManager::appDidEnterBackground() {
    // Only on-demand playback with a selected video stream is paused. Live playback goes on, as
    // does playback with no video stream selected.
    const bool videoSelected = std::any_of(m_videoStreams.begin(), m_videoStreams.end(),
                                           [](const auto& s) { return s->isSelected(); });
    if (!videoSelected || isLivePresentation())
        return;
    preparePlayer(nullptr, QVRPlayerActionPause);
}

void QVRPlayerManager::setPlaybackTime(double time, bool postNotification) {
    // A live presentation ignores the seek entirely: the delegate is not told either, even when a
    // notification was asked for.
    if (isLivePresentation())
        return;
    if (const MediaPlayer& main = m_internalMainPresentationPlayer) {
        main->setCurrentPlaybackTime(time);
        // If the player is not playable yet, its next playable load state switches the ticks on
        // instead.
        if (main->loadState() & MPMovieLoadStatePlayable)
            setProgressTimerTo(true);
    }
    if (!postNotification)
        return;
    // Only the position is sent, without the range or total time of a regular tick. A seek to 75
    // gives "75.000000" and "01:15".
    const QVariantMap times{{QStringLiteral("cur"), decimal(time)},
                            {QStringLiteral("passedTime"), stringFromNSTimeInterval(time)}};
    tell([&](QVRPlayerDelegate& d) {
        d.playbackTimeChanged(times, m_internalMainPresentationPlayer);
    });
}

void QVRPlayerManager::setProgressTimerTo(bool on) {
    switchTimer(m_updateProgressTimer, on, kProgressInterval, this,
                [this] { handleUpdateUITimer(); });
}

void QVRPlayerManager::setCaptionTimerTo(bool on) {
    switchTimer(m_updateCaptionTimer, on, kCaptionInterval, this,
                [this] { handleUpdateClosedCaptions(); });
}

void QVRPlayerManager::toggleCaption() {
    // With no languages the flag still flips, but no caption timer is touched.
    if (m_captionLanguages.isEmpty()) {
        m_captionEnabled = !m_captionEnabled;
        tell([&](QVRPlayerDelegate& d) {
            d.didFailToFindCaptionsForPlayer(m_internalMainPresentationPlayer);
        });
        return;
    }
    // Sent for both directions, before the flag changes, so during this call isCaptionEnabled
    // still gives the old state.
    tell([&](QVRPlayerDelegate& d) {
        d.willEnableCaptionsTimerInPlayer(m_internalMainPresentationPlayer);
    });
    if (m_captionEnabled) {
        m_captionEnabled = false;
        setCaptionTimerTo(false);
        // The empty text removes the caption left on screen; with the timer off, no later tick
        // would do it.
        tell([&](QVRPlayerDelegate& d) {
            d.didUpdateCaptionsInPlayer(m_internalMainPresentationPlayer, QString());
        });
        return;
    }
    tell([&](QVRPlayerDelegate& d) {
        d.readyToShowCaptionsInPlayer(m_internalMainPresentationPlayer);
    });
    // Turning captions on does not start the ticks: enableCaptionAtIndex does, once a language is
    // picked. It refuses while this flag is false, so it has no effect if called from within the
    // callback above.
    m_captionEnabled = true;
}

void QVRPlayerManager::enableCaptionAtIndex(int index) {
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index. An index
    // out of range leaves the current captions as they are.
    if (!m_captionEnabled || index < 0 || std::size_t(index) >= m_captionLists.size())
        return;
    // With the timer already running, only the list is swapped, and the next tick shows the new
    // language.
    m_curCaption = m_captionLists[std::size_t(index)];
    setCaptionTimerTo(true);
    tell([&](QVRPlayerDelegate& d) {
        d.didEnableCaptionsForPlayer(m_internalMainPresentationPlayer);
    });
}

void QVRPlayerManager::selectTracksFromArray(const QList<IndexPath>& indexPaths) {
    // All rows are checked before anything changes, so one bad row refuses the whole selection.
    // updateSelectedStream relies on this and indexes without checking. Sections other than 0 are
    // passed over.
    for (const IndexPath& path : indexPaths) {
        if (path.section == 0 && (path.row < 0 || std::size_t(path.row) >= m_audioStreams.size()))
            return;
    }
    tell([&](QVRPlayerDelegate& d) {
        d.didDisableTrackSelectionInPlayer(m_internalMainPresentationPlayer);
    });
    setProgressTimerTo(false);
    updateSelectedStream(indexPaths);
}

void QVRPlayerManager::updateSelectedStream(const QList<IndexPath>& indexPaths) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    if (!main)
        return;
    // Streams are matched by identity, so plain pointers suffice while m_audioStreams owns them.
    std::vector<const PresentationStream*> chosen;
    for (const IndexPath& path : indexPaths) {
        if (path.section == 0)
            chosen.push_back(m_audioStreams[std::size_t(path.row)].get());
    }
    bool changed = false;
    const std::shared_ptr<PresentationInfo> info = main->presentationInfo();
    for (const std::shared_ptr<PresentationStream>& stream : info->streams()) {
        if (stream->type() != MediaStreamTypeAudio)
            continue;
        // Each audio stream not chosen is deselected, including those left out of audioStreams().
        // Going from A to B flips both and sets changed; choosing A again flips nothing. A
        // selection without any section 0 row deselects all audio.
        const bool wanted = std::find(chosen.begin(), chosen.end(), stream.get()) != chosen.end();
        if (wanted != stream->isSelected()) {
            stream->setSelected(wanted);
            changed = true;
        }
    }
    // Applied once after all flips, so the player sees one complete selection and not the steps in
    // between.
    if (changed)
        main->applyStreamSelection(info, nullptr);
    // A switch stalls the player, which then reports playable again. Nothing switched (the same
    // choice, a refused one) means no new load state to wait for: the ticks go on now.
    if (main->loadState() & MPMovieLoadStatePlayable)
        setProgressTimerTo(true);
}

QString QVRPlayerManager::stringFromNSTimeInterval(double interval) {
    const double seconds = finiteOrZero(interval) > 0 ? std::floor(interval) : 0.0;
    // Converting a double beyond the 64-bit range, about 1.84e19, is undefined, so the value is
    // capped just below it.
    const auto total = seconds >= 1.8e19 ? quint64(1.8e19) : quint64(seconds);
    const quint64 hours = total / 3600;
    // For 3725.9 seconds the total is 3725: 1 hour, 62 % 60 = 2 minutes and 5 seconds, giving
    // "01:02:05". 3599 stays "59:59". Two digits are a minimum, so 100 hours print as three.
    const quint64 minutes = (total / 60) % 60;
    const quint64 rest = total % 60;
    if (total < 3600)
        return QString::asprintf("%02llu:%02llu", minutes, rest);
    return QString::asprintf("%02llu:%02llu:%02llu", hours, minutes, rest);
}

void QVRPlayerManager::handleUpdateUITimer() {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    // True only when there is a main player, which is why the two reads below need no null check.
    // Without a player the tick still goes out, with zeros.
    const bool playable = mainPlayerHasPlayableLoadState();
    const double current = playable ? finiteOrZero(main->currentPlaybackTime()) : 0.0;
    const double duration = playable ? finiteOrZero(main->duration()) : 0.0;
    const double playableDuration = main ? finiteOrZero(main->playableDuration()) : 0.0;
    const QVariantMap times{
        {QStringLiteral("min"), decimal(0)},
        {QStringLiteral("max"), decimal(duration)},
        {QStringLiteral("cur"), decimal(current)},
        {QStringLiteral("passedTime"), stringFromNSTimeInterval(current)},
        {QStringLiteral("totalTime"), stringFromNSTimeInterval(duration)},
        {QStringLiteral("playTime"), decimal(playableDuration)},
    };
    tell([&](QVRPlayerDelegate& d) { d.playbackTimeChanged(times, main); });
}

void QVRPlayerManager::handleUpdateClosedCaptions() {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    // Stays empty when no entry fits the current time, and is sent all the same, so a caption
    // disappears once its time is over.
    QString text;
    if (m_curCaption && main) {
        if (const auto entry = m_curCaption->getCaptionForCurrentPlaybackTime(
                finiteOrZero(main->currentPlaybackTime())))
            text = entry->text();
    }
    tell([&](QVRPlayerDelegate& d) { d.didUpdateCaptionsInPlayer(main, text); });
}

void QVRPlayerManager::attachMediaPlayerObservers() {
    auto& center = NotificationCenter::defaultCenter();
    // The player acts as the sender filter, so another player's notifications do not reach these
    // handlers.
    const MediaPlayerController* player = m_internalMainPresentationPlayer.get();
    center.addObserver(this, MPMoviePlayerPlaybackDidFinishNotification, player,
                       [this](const Notification& n) { movieFinished(n); });
    center.addObserver(this, MPMoviePlayerLoadStateDidChangeNotification, player,
                       [this](const Notification& n) { moviePlayerLoadStateDidChange(n); });
    center.addObserver(this, MPMoviePlayerPlaybackStateDidChangeNotification, player,
                       [this](const Notification& n) { moviePlaybackStateDidChange(n); });
    center.addObserver(this, PlayerFailureNotification, player,
                       [this](const Notification& n) { movieErrorCallback(n); });
    center.addObserver(this, PresentationInfoReadyNotification, player,
                       [this](const Notification& n) { mediaDescriptionReady(n); });
    // Ad status is registered together with the player's notifications, so it too goes unheard
    // from a detach until the next attach.
    center.addObserver(this, AdNotificationHandlerDidChangeStatus, m_adNotificationHandler.get(),
                       [this](const Notification& n) { adNotificationHandlerDidChangeStatus(n); });
}

void QVRPlayerManager::detachMediaPlayerObservers() {
    // One call drops every registration of this manager, including the fragment list observer
    // added later by watchAdSignal.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void QVRPlayerManager::movieFinished(const Notification& notification) {
    // Observers are removed below while the player may still be posting: keep it alive.
    const MediaPlayer player = m_internalMainPresentationPlayer;
    m_stopped = true;
    const int reason =
        notification.userInfo.value(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt();
    // A failed playback produces two messages, first the error and then the finish; other endings
    // produce only the finish.
    if (reason == MPMovieFinishReasonPlaybackError) {
        Error error = notification.userInfo.value(MPMoviePlayerPlaybackDidFinishErrorUserInfoKey)
                          .value<Error>();
        if (error.isNull())
            error = playbackErrorWithoutDetails();
        tell([&](QVRPlayerDelegate& d) { d.didReceiveError(error, player); });
    }
    tell([&](QVRPlayerDelegate& d) { d.playbackFinishedInPlayer(player); });
    detachMediaPlayerObservers();
}

void QVRPlayerManager::moviePlayerLoadStateDidChange(const Notification&) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    if (!main)
        return;
    // Read once, so all the tests below judge the same state even if a delegate call changes the
    // player's. When playable and stalled are both set, the stall comes last and the ticks end up
    // off.
    const unsigned state = main->loadState();
    if (state & MPMovieLoadStatePlayable) {
        tell([&](QVRPlayerDelegate& d) { d.didFinishLoadingPlayer(main); });
        setProgressTimerTo(true);
    }
    if (state & MPMovieLoadStateStalled) {
        tell([&](QVRPlayerDelegate& d) { d.playbackDidStallInPlayer(main); });
        setProgressTimerTo(false);
    }
    // The waiting stream is taken out before the walk, so each postponed change is walked once.
    if (hasPlayableBits(state) && m_adSignal && m_adSignal->unplaced)
        walkAdSignal(std::exchange(m_adSignal->unplaced, nullptr));
}

void QVRPlayerManager::moviePlaybackStateDidChange(const Notification&) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    if (!main)
        return;
    switch (main->playbackState()) {
    // Stopped also counts as paused, since a Start without a player does nothing unless m_paused
    // is set.
    case MPMoviePlaybackStateStopped:
        m_paused = true;
        m_stopped = true;
        break;
    case MPMoviePlaybackStatePlaying:
        m_paused = false;
        m_stopped = false;
        tell([&](QVRPlayerDelegate& d) { d.playbackDidResumeInPlayer(main); });
        break;
    // An interruption the player reports is recorded like a pause, so a later Start or toggle
    // resumes from it.
    case MPMoviePlaybackStatePaused:
    case MPMoviePlaybackStateInterrupted:
        m_paused = true;
        m_stopped = false;
        break;
    default:
        break;
    }
}

void QVRPlayerManager::movieErrorCallback(const Notification& notification) {
    // Unlike movieFinished, this sends no finish message and keeps the observers, so later
    // notifications from the player are still handled.
    m_stopped = true;
    Error error = notification.userInfo.value(PlayerFailureErrorKey).value<Error>();
    if (error.isNull())
        error = playbackErrorWithoutDetails();
    tell([&](QVRPlayerDelegate& d) { d.didReceiveError(error, m_internalMainPresentationPlayer); });
}

void QVRPlayerManager::mediaDescriptionReady(const Notification&) {
    // The description is processed once per player. A second pass would append every caption
    // language again; resetPlayer clears the flag for the next player.
    if (m_captionRetreived)
        return;
    initTrackSelectionAndCaption();
    m_captionRetreived = true;
}

void QVRPlayerManager::initTrackSelectionAndCaption() {
    m_captionLists.clear();
    m_audioStreams.clear();
    m_videoStreams.clear();
    dropAdSignal();
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    if (!main)
        return;
    const std::shared_ptr<PresentationInfo> info = main->presentationInfo();
    for (const std::shared_ptr<PresentationStream>& stream : info->streams()) {
        switch (stream->type()) {
        case MediaStreamTypeText:
            // The "ads" stream passes through here too, so any of its representations that names a
            // language is listed among the captions.
            loadCaptions(stream);
            if (info->isLive() && stream->name() == QLatin1String("ads"))
                watchAdSignal(stream);
            break;
        case MediaStreamTypeAudio: {
            const auto& representations = stream->representations();
            // Only the first representation decides, and a stream without representations is kept.
            // Streams with this codec are not offered for selection.
            const bool eac3 =
                !representations.empty() && representations.front()->codec() == kCodecEAC3;
            if (!eac3)
                m_audioStreams.push_back(stream);
            break;
        }
        case MediaStreamTypeVideo:
            m_videoStreams.push_back(stream);
            break;
        default:
            break;
        }
    }
}

void QVRPlayerManager::loadCaptions(const std::shared_ptr<PresentationStream>& stream) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    for (const std::shared_ptr<StreamRepresentation>& representation : stream->representations()) {
        if (representation->language().isEmpty())
            continue;
        auto list = std::make_shared<CaptionList>();
        // List and language are appended as a pair, so an index into one fits the other. This
        // happens before the cursor is tested, so a language whose fragments cannot be walked is
        // still listed, with no captions.
        m_captionLists.push_back(list);
        m_captionLanguages.append(representation->language());
        // Each language from its own representation; a late completion finds its list gone.
        const std::weak_ptr<CaptionList> target = list;
        const std::shared_ptr<FragmentCursor> cursor =
            main->fragmentCursorForRepresentation(representation, 0, nullptr);
        if (!cursor)
            continue;
        // Requests every fragment from the first onwards without waiting for the answers. Each
        // completion receives its own fragment descriptor, so moving the cursor on does not
        // disturb it.
        while (cursor->currentDescriptor()) {
            main->fetchFragmentDataAtCursor(
                cursor, [target](const std::shared_ptr<StreamRepresentation>&,
                                 const FragmentDescriptor& fragment, const QByteArray& data,
                                 const Error& error) {
                    if (error)
                        return;
                    const std::shared_ptr<CaptionList> captions = target.lock();
                    // A list that is gone and data that cannot be decoded both give a null
                    // document, so the single test below covers both cases.
                    const QString document = captions ? captionDocument(data) : QString();
                    if (!document.isNull())
                        captions->parseAndAppend(document, fragment.startTime());
                });
            if (!cursor->advance(nullptr))
                break;
        }
    }
}

void QVRPlayerManager::watchAdSignal(const std::shared_ptr<PresentationStream>& stream) {
    // A fresh signal starts with no scheduled fragments. Its plain handler pointer is the reason
    // dropAdSignal must run before the ad handler goes away.
    m_adSignal = std::make_shared<AdSignal>();
    m_adSignal->handler = m_adNotificationHandler.get();
    NotificationCenter::defaultCenter().addObserver(
        this, FragmentListChangedNotification, stream.get(),
        [this](const Notification& n) { fragmentListUpdated(n); });
}

void QVRPlayerManager::dropAdSignal() {
    // Releasing the pointer is not enough: a completion may hold the signal at this moment, so its
    // handler is cleared first.
    if (m_adSignal)
        m_adSignal->cutOff();
    m_adSignal.reset();
}

void QVRPlayerManager::fragmentListUpdated(const Notification& notification) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    const auto stream = notification.userInfo.value(FragmentListChangedStreamKey)
                            .value<std::shared_ptr<PresentationStream>>();
    // The walk takes the first representation unchecked, so a stream without any is refused here,
    // before it can be walked or stored for later.
    if (!main || !stream || stream->representations().empty() || !m_adSignal)
        return;
    // Not playing (stopped for an ad, loading), the presentation has no time to place a break
    // after: one placed at 0 + 30 s would be due at once. The walk waits until it plays again.
    if (!mainPlayerHasPlayableLoadState()) {
        // Only the latest change is kept. That is enough, because a walk covers the list from its
        // beginning.
        m_adSignal->unplaced = stream;
        return;
    }
    walkAdSignal(stream);
}

void QVRPlayerManager::walkAdSignal(const std::shared_ptr<PresentationStream>& stream) {
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    const std::shared_ptr<FragmentCursor> cursor =
        main->fragmentCursorForRepresentation(stream->representations().front(), 0, nullptr);
    if (!cursor)
        return;
    const std::weak_ptr<AdSignal> signal = m_adSignal;
    while (cursor->currentDescriptor()) {
        // Taken when the fetch is requested, so a slow download does not push the break back.
        const double reference = finiteOrZero(main->currentPlaybackTime());
        main->fetchFragmentDataAtCursor(
            cursor, [signal, reference](const std::shared_ptr<StreamRepresentation>&,
                                        const FragmentDescriptor& fragment, const QByteArray&,
                                        const Error& error) {
                // Fragments that ended before the reference time are skipped. At time 100, one
                // from 80 to 90 is ignored, while one from 95 to 105 still counts.
                if (error || fragment.startTime() + fragment.duration() < reference)
                    return;
                if (const std::shared_ptr<AdSignal> live = signal.lock())
                    AdSignal::insert(live, fragment, reference);
            });
        if (!cursor->advance(nullptr))
            break;
    }
}

void QVRPlayerManager::adNotificationHandlerDidChangeStatus(const Notification& notification) {
    const QVariant status = notification.userInfo.value(AdPlaybackStatusKey);
    if (!status.isValid())
        return;
    const MediaPlayer& main = m_internalMainPresentationPlayer;
    if (status.toString() == AdPlaybackStatusPlaying) {
        // The enabled flag is left alone, so the end of the break knows to restart the caption
        // ticks.
        if (m_captionEnabled)
            setCaptionTimerTo(false);
        setProgressTimerTo(false);
        if (main)
            main->stop();
        tell([&](QVRPlayerDelegate& d) {
            d.didChangeAdPlaybackStatusWithInteractionEnabled(false, adPresentationPlayer(), main);
        });
        return;
    }
    // Any status other than playing counts as the end of the break: interaction is enabled again
    // and the main player resumes.
    tell([&](QVRPlayerDelegate& d) {
        d.didChangeAdPlaybackStatusWithInteractionEnabled(true, adPresentationPlayer(), main);
    });
    // The progress ticks are not restarted here; they come back when the main player reports a
    // playable load state.
    if (main)
        main->play();
    if (m_captionEnabled)
        setCaptionTimerTo(true);
}
