/*
 * Keeps the pending ad breaks and plays the due ones one at a time. The timer calls
 * checkAdBreakAvailability, which takes a due break off the list and queues
 * handleAdPlaybackWithUrl; the end or failure of the ad arrives in adStoppedCallback, which starts
 * the next due break or posts "Stop". Queued work carries the value of m_generation it was made
 * under, and a reset raises that number, so work queued before the reset does nothing.
 */
#include "playback/AdNotificationHandler.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaPlayerController.h"
#include "playback/QVRPlayerManager.h"

#include <algorithm>

namespace {
constexpr double kCheckInterval = 0.5;
} // namespace

AdNotificationHandler::AdNotificationHandler(QVRPlayerManager* playerModel)
    : m_playerModel(playerModel) {}

AdNotificationHandler::~AdNotificationHandler() {
    // The timer's callback uses this object, so it must not fire any more.
    if (m_checkAdBreakAvailabilityTimer)
        m_checkAdBreakAvailabilityTimer->invalidate();
    removeObserver();
}

bool AdNotificationHandler::hasCheckTimer() const {
    return m_checkAdBreakAvailabilityTimer && m_checkAdBreakAvailabilityTimer->isValid();
}

void AdNotificationHandler::insertAdBreak(const QString& url, double startingFrom) {
    // The generation is read in the caller's thread, at the time of the call: a reset that comes
    // before the queued append drops the break.
    insertAdBreak(url, startingFrom, m_generation);
}

void AdNotificationHandler::insertAdBreak(const QString& url, double startingFrom,
                                          quint64 generation) {
    // The break list is only touched on the main thread, where the checks read it.
    if (MainThread::isCurrent()) {
        appendAdBreak(startingFrom, url, generation);
        return;
    }
    MainThread::post(this, [this, url, startingFrom, generation] {
        appendAdBreak(startingFrom, url, generation);
    });
}

void AdNotificationHandler::appendAdBreak(double startTime, const QString& url,
                                          quint64 generation) {
    // Resets run on this same thread, so none can come between this test and the append.
    if (url.isEmpty() || generation != m_generation)
        return;
    // The timer starts with the first break accepted and then runs until a reset, even while the
    // list is empty.
    enableCheckAdBreakAvailabilityTimer();
    m_adBreaks.emplace_back(startTime, url);
}

void AdNotificationHandler::enableCheckAdBreakAvailabilityTimer() {
    if (m_checkAdBreakAvailabilityTimer)
        return;
    m_checkAdBreakAvailabilityTimer = Timer::scheduledTimer(
        kCheckInterval, true, this, [this](Timer&) { checkAdBreakAvailability(); });
}

// Without a manager or a player the time is 0, so only breaks that start at 0 or before are due.
double AdNotificationHandler::mainPlayerTime() const {
    const MediaPlayer player = m_playerModel ? m_playerModel->mainPresentationPlayer() : nullptr;
    return player ? player->currentPlaybackTime() : 0.0;
}

bool AdNotificationHandler::checkAdBreakAvailability() {
    if (isAdPlaying() || m_adStartQueued)
        return false;
    // Takes the first due break in order of insertion, not the earliest: at 60 s, with breaks at
    // 90, 45 and 30 added in that order, the one at 45 is played first.
    for (auto it = m_adBreaks.begin(); it != m_adBreaks.end(); ++it) {
        // -1 means that no run of ads is under way and the live position counts. During a run the
        // position kept from its start counts instead, so what is due does not depend on what the
        // main player reports after an ad.
        const double reference = m_mainPresentationPlaybackTime != -1
                                     ? m_mainPresentationPlaybackTime
                                     : mainPlayerTime();
        if (it->startTime() > reference)
            continue;
        // A copy, because contentURL refers into the element that is erased below.
        const QString url = it->contentURL();
        // Not playing yet (a Stop before the start still stops the main presentation), but no
        // later check starts a second ad before this one runs.
        m_adStartQueued = true;
        // The first ad of a run replaces -1 by the live position, say 60.2; for later ads the
        // larger value stays, so the mark never moves back within a run.
        m_mainPresentationPlaybackTime = std::max(m_mainPresentationPlaybackTime, mainPlayerTime());
        m_adBreaks.erase(it);
        const quint64 generation = m_generation;
        MainThread::post(this,
                         [this, url, generation] { handleAdPlaybackWithUrl(url, generation); });
        return true;
    }
    return false;
}

void AdNotificationHandler::handleAdPlaybackWithUrl(const QString& url, quint64 generation) {
    if (generation != m_generation)
        return;
    m_adStartQueued = false;
    // The player of the ad before is kept after its end and is let go only here.
    unsetAdPlayer();
    const MediaPlayer player = MediaPlayerController::initWithContentURL(QUrl(url));
    m_internalAdPresentationPlayer = player;
    // Set once, before anyone hears of it: what listeners and the ad player do from here on
    // (a Stop, an ad that fails at once) is not overwritten afterwards.
    m_adPlaybackState = AdPlaybackStatePlaying;
    postStatus(AdPlaybackStatusPlaying);
    // A listener may have reset the handler while hearing the status; the ad must then not start.
    if (generation != m_generation)
        return;
    // Observed before play, so that an ad that fails at once is still noticed.
    attachObserver();
    player->play();
}

void AdNotificationHandler::unsetAdPlayer() {
    if (!m_internalAdPresentationPlayer)
        return;
    m_internalAdPresentationPlayer->stop();
    removeObserver();
    m_internalAdPresentationPlayer.reset();
}

void AdNotificationHandler::attachObserver() {
    const MediaPlayerController* player = m_internalAdPresentationPlayer.get();
    auto& center = NotificationCenter::defaultCenter();
    // Finish and failure share one callback, so a broken ad hands over just like one that played
    // to its end.
    const auto stopped = [this](const Notification& n) { adStoppedCallback(n); };
    center.addObserver(this, MPMoviePlayerPlaybackDidFinishNotification, player, stopped);
    center.addObserver(this, PlayerFailureNotification, player, stopped);
}

void AdNotificationHandler::removeObserver() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void AdNotificationHandler::adStoppedCallback(const Notification&) {
    // The player posting this is still on the stack: keep it alive until we return.
    const MediaPlayer player = m_internalAdPresentationPlayer;
    if (player)
        player->stop();
    // Idle must be set before the check below, which refuses to start anything while an ad is
    // playing.
    m_adPlaybackState = AdPlaybackStateIdle;
    removeObserver();
    // When another ad follows, no "Stop" is posted and the kept position stays, so listeners hear
    // "Stop" once, after the last ad of the run.
    if (checkAdBreakAvailability())
        return;
    m_mainPresentationPlaybackTime = -1;
    postStatus(AdPlaybackStatusStop);
}

void AdNotificationHandler::resetAdNotificationHandler() {
    if (isAdPlaying() && m_internalAdPresentationPlayer)
        m_internalAdPresentationPlayer->stop();
    // A stopped ad must not end later with a "Stop" that restarts a stopped playback.
    removeObserver();
    if (m_checkAdBreakAvailabilityTimer) {
        m_checkAdBreakAvailabilityTimer->invalidate();
        m_checkAdBreakAvailabilityTimer.reset();
    }
    m_adBreaks.clear();
    m_adPlaybackState = AdPlaybackStateIdle;
    m_adStartQueued = false;
    m_mainPresentationPlaybackTime = -1;
    // Voids ad starts and appends still waiting in the event loop, which clearing the list cannot
    // reach.
    ++m_generation;
}

void AdNotificationHandler::postStatus(const QString& status) {
    NotificationCenter::defaultCenter().post(AdNotificationHandlerDidChangeStatus, this,
                                             {{AdPlaybackStatusKey, status}});
}
