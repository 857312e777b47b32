/*
 * Collects analytics hits and posts them in batches as JSON. A tracker merges its lasting fields
 * with those of one hit and hands the result to the shared Analytics object, which queues it. A
 * repeating timer empties the queue into one request, and a failed request puts its hits back.
 * Without a collector URL nothing is queued or sent.
 */
#include "platform/analytics/AnalyticsTracker.h"

#include "platform/analytics/HitBuilder.h"
#include "platform/foundation/BuildSettings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HTTPClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Unsent hits beyond this are dropped, oldest first, so an unreachable collector costs no memory.
constexpr qsizetype kMaxQueuedHits = 1000;
} // namespace

AnalyticsTracker::AnalyticsTracker(const QString& trackingId)
    : m_trackingId(trackingId) {}

// Fields set here go into each later hit of this tracker; an invalid QVariant removes the field.
void AnalyticsTracker::set(const QString& key, const QVariant& value) {
    if (value.isValid())
        m_fields.insert(key, value);
    else
        m_fields.remove(key);
}

void AnalyticsTracker::send(const QVariantMap& parameters) {
    QVariantMap hit = m_fields;
    // Later inserts win: a hit's parameters override the lasting fields, and the tracking ID and
    // time override both.
    hit.insert(parameters);
    hit.insert(AnalyticsFields::TrackingId, m_trackingId);
    hit.insert(AnalyticsFields::Time, Clock::now());
    Analytics::sharedInstance().enqueue(hit);
}

Analytics::Analytics()
    : m_collectorURL(BuildSettings::current().analyticsCollectorURL) {}

Analytics& Analytics::sharedInstance() {
    static Analytics analytics;
    return analytics;
}

AnalyticsTracker* Analytics::trackerWithTrackingId(const QString& trackingId) {
    // One tracker exists per ID, so repeated calls share its fields. The tracker is held by
    // unique_ptr, so its address stays the same when the vector grows.
    for (const auto& tracker : m_trackers) {
        if (tracker->trackingId() == trackingId)
            return tracker.get();
    }
    m_trackers.push_back(std::make_unique<AnalyticsTracker>(trackingId));
    AnalyticsTracker* made = m_trackers.back().get();
    // The first tracker made becomes the default and stays so when others follow.
    if (!m_defaultTracker)
        m_defaultTracker = made;
    return made;
}

void Analytics::setDispatchInterval(double seconds) {
    m_dispatchInterval = seconds;
    // The old timer has to go first, because armTimer() does nothing while one exists. An interval
    // of 0 or less leaves no timer, and hits then wait in the queue.
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    armTimer();
}

void Analytics::setCollectorURL(const QString& url) {
    // Hits already queued go to the new address at the next dispatch.
    m_collectorURL = url;
}

void Analytics::enqueue(const QVariantMap& hit) {
    if (m_collectorURL.isEmpty())
        return;
    m_queue.append(hit);
    // One hit is added per call, so removing one is enough to hold the limit.
    if (m_queue.size() > kMaxQueuedHits)
        m_queue.removeFirst();
    armTimer();
}

void Analytics::armTimer() {
    if (m_timer || m_dispatchInterval <= 0)
        return;
    m_timer =
        Timer::scheduledTimer(m_dispatchInterval, true, &m_context, [this](Timer&) { dispatch(); });
}

void Analytics::dispatch() {
    if (m_queue.isEmpty() || m_collectorURL.isEmpty())
        return;
    QVariantList batch;
    // The swap leaves the queue empty, so hits that arrive during the request gather separately
    // and are not sent twice.
    batch.swap(m_queue);
    URLRequest request;
    request.method = QStringLiteral("POST");
    request.url = QUrl(m_collectorURL);
    request.setValue("Content-Type", "application/json; charset=utf-8");
    request.body =
        QJsonDocument(QJsonObject{{QStringLiteral("hits"), QJsonArray::fromVariantList(batch)}})
            .toJson(QJsonDocument::Compact);
    // A failed batch goes back to the front of the queue for the next dispatch.
    HTTPClient::enqueueRequest(request, &m_context, nullptr, [this, batch](const Error&) {
        // The batch is older than what has queued since, so it goes in front and is trimmed first:
        // 800 failed hits plus 300 new ones make 1100, and the oldest 100 are dropped.
        QVariantList merged = batch;
        merged.append(m_queue);
        while (merged.size() > kMaxQueuedHits)
            merged.removeFirst();
        m_queue = merged;
    });
}

void Analytics::resetForTesting() {
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
    // Destroys the trackers, so pointers obtained earlier must not be used afterwards; the default
    // pointer is cleared for the same reason.
    m_trackers.clear();
    m_defaultTracker = nullptr;
    m_dispatchInterval = 120.0;
    m_collectorURL = BuildSettings::current().analyticsCollectorURL;
    m_queue.clear();
}
