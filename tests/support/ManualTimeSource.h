#pragma once

#include "platform/foundation/TimeSource.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <vector>

// A clock that only moves when told: advance() fires the due timers in time order, "now" moving
// to each firing. Installs itself as the current source for its lifetime.
class ManualTimeSource : public TimeSource {
public:
    explicit ManualTimeSource(double start = 1'700'000'000.0);
    ~ManualTimeSource() override;

    double now() const override { return m_now; }
    void schedule(const std::shared_ptr<Timer>& timer) override;
    void unschedule(const Timer* timer) override;

    void advance(double seconds);
    // Moves on by the real time since the previous call (not at all at the first): for waits on
    // real servers, whose time limits then pass no faster than they would.
    void followRealTime();
    void setNow(double now) { m_now = now; }
    // Timers that are still scheduled.
    int scheduledCount() const { return int(m_entries.size()); }
    // When the next timer fires, or -1.
    double nextFireTime() const;

private:
    struct Entry {
        std::shared_ptr<Timer> timer;
        double fireAt;
        quint64 order;
    };
    double m_now;
    quint64 m_order = 0;
    std::vector<Entry> m_entries;
    QElapsedTimer m_realTime;
    qint64 m_followedNs = 0;
};
