#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

// One tracker of an analytics account. Hits are queued and sent by the package at its dispatch
// interval; set() values go into every later hit.
class AnalyticsTracker {
public:
    explicit AnalyticsTracker(const QString& trackingId);

    const QString& trackingId() const { return m_trackingId; }
    void set(const QString& key, const QVariant& value);
    QVariant get(const QString& key) const { return m_fields.value(key); }
    void send(const QVariantMap& parameters);

private:
    QString m_trackingId;
    QVariantMap m_fields;
};

// The analytics package: the trackers, the queue of hits and its dispatch to the collector.
class Analytics {
public:
    static Analytics& sharedInstance();

    // The first tracker made becomes the default one.
    AnalyticsTracker* trackerWithTrackingId(const QString& trackingId);
    AnalyticsTracker* defaultTracker() const { return m_defaultTracker; }

    double dispatchInterval() const { return m_dispatchInterval; }
    void setDispatchInterval(double seconds);

    // Where hits go; empty: hits are dropped, nothing is sent.
    void setCollectorURL(const QString& url);

    void enqueue(const QVariantMap& hit);
    const QVariantList& pendingHits() const { return m_queue; }
    // Sends the queue now in one request.
    void dispatch();

    void resetForTesting();

private:
    Analytics();
    void armTimer();

    std::vector<std::unique_ptr<AnalyticsTracker>> m_trackers;
    AnalyticsTracker* m_defaultTracker = nullptr;
    double m_dispatchInterval = 120.0;
    QString m_collectorURL;
    QVariantList m_queue;
    std::shared_ptr<class Timer> m_timer;
    // The context of the dispatch timer and of the requests' blocks.
    QObject m_context;
};
