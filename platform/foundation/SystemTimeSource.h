#pragma once

#include "platform/foundation/TimeSource.h"

#include <QObject>

#include <chrono>
#include <map>

class QTimer;

// The product's time source: the system clock and QTimer on the main loop. A QTimer wait is
// capped well below its 24.8-day limit; longer intervals are waited out in several waits against
// a monotonic deadline.
class SystemTimeSource : public TimeSource {
public:
    static constexpr std::chrono::milliseconds defaultLongestWait = std::chrono::hours(24);

    explicit SystemTimeSource(std::chrono::milliseconds longestWait = defaultLongestWait);
    ~SystemTimeSource() override;

    double now() const override;
    void schedule(const std::shared_ptr<Timer>& timer) override;
    void unschedule(const Timer* timer) override;

private:
    using Deadline = std::chrono::steady_clock::time_point;
    struct Entry {
        std::shared_ptr<Timer> timer;
        QTimer* qtimer;
        Deadline due;
    };
    void arm(Entry& entry) const;
    void waited(const Timer* key);

    std::chrono::milliseconds m_longestWait;
    QObject m_owner;
    std::map<const Timer*, Entry> m_entries;
};
