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
    if (m_checkAdBreakAvailabilityTimer)
        m_checkAdBreakAvailabilityTimer->invalidate();
    removeObserver();
}

bool AdNotificationHandler::hasCheckTimer() const {
    return m_checkAdBreakAvailabilityTimer && m_checkAdBreakAvailabilityTimer->isValid();
}

void AdNotificationHandler::insertAdBreak(const QString& url, double startingFrom) {
    // The break list is only touched on the main thread, where the checks read it.
    if (MainThread::isCurrent()) {
        appendAdBreak(startingFrom, url);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, url, startingFrom] { appendAdBreak(startingFrom, url); },
        Qt::QueuedConnection);
}

void AdNotificationHandler::appendAdBreak(double startTime, const QString& url) {
    enableCheckAdBreakAvailabilityTimer();
    m_adBreaks.emplace_back(startTime, url);
}

void AdNotificationHandler::enableCheckAdBreakAvailabilityTimer() {
    if (m_checkAdBreakAvailabilityTimer)
        return;
    m_checkAdBreakAvailabilityTimer = Timer::scheduledTimer(
        kCheckInterval, true, this, [this](Timer&) { checkAdBreakAvailability(); });
}

double AdNotificationHandler::mainPlayerTime() const {
    const MediaPlayer player = m_playerModel ? m_playerModel->mainPresentationPlayer() : nullptr;
    return player ? player->currentPlaybackTime() : 0.0;
}

bool AdNotificationHandler::checkAdBreakAvailability() {
    if (isAdPlaying())
        return false;
    for (auto it = m_adBreaks.begin(); it != m_adBreaks.end(); ++it) {
        const double reference = m_mainPresentationPlaybackTime != -1
                                     ? m_mainPresentationPlaybackTime
                                     : mainPlayerTime();
        if (it->startTime() > reference)
            continue;
        const QString url = it->contentURL();
        // Playing from here on, so no later check starts a second ad before this one runs.
        m_adPlaybackState = AdPlaybackStatePlaying;
        m_mainPresentationPlaybackTime = std::max(m_mainPresentationPlaybackTime, mainPlayerTime());
        m_adBreaks.erase(it);
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this, [this, url, generation] { handleAdPlaybackWithUrl(url, generation); },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

void AdNotificationHandler::handleAdPlaybackWithUrl(const QString& url, quint64 generation) {
    if (generation != m_generation)
        return;
    unsetAdPlayer();
    m_internalAdPresentationPlayer = MediaPlayerController::initWithContentURL(QUrl(url));
    postStatus(AdPlaybackStatusPlaying);
    attachObserver();
    m_internalAdPresentationPlayer->play();
    m_adPlaybackState = AdPlaybackStatePlaying;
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
    m_adPlaybackState = AdPlaybackStateIdle;
    removeObserver();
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
    m_mainPresentationPlaybackTime = -1;
    ++m_generation;
}

void AdNotificationHandler::postStatus(const QString& status) {
    NotificationCenter::defaultCenter().post(AdNotificationHandlerDidChangeStatus, this,
                                             {{AdPlaybackStatusKey, status}});
}
