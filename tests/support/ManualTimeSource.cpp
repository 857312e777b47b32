/*
 * Keeps scheduled timers in an unsorted list and moves by hand the time they are measured against.
 * schedule() stores an absolute fire time, and advance() repeatedly picks the earliest entry, sets
 * the clock to it and fires, until nothing more is due by the target.
 */
#include "tests/support/ManualTimeSource.h"

#include "platform/foundation/Timer.h"

#include <algorithm>

ManualTimeSource::ManualTimeSource(double start)
    : m_now(start) {
    TimeSource::setCurrent(this);
}

ManualTimeSource::~ManualTimeSource() {
    TimeSource::setCurrent(nullptr);
    // Timers left behind must not call back into a source that is gone.
    std::vector<Entry> left;
    left.swap(m_entries);
    for (Entry& entry : left)
        entry.timer->invalidate();
}

void ManualTimeSource::schedule(const std::shared_ptr<Timer>& timer) {
    m_entries.push_back({timer, m_now + timer->interval(), m_order++});
}

void ManualTimeSource::unschedule(const Timer* timer) {
    std::erase_if(m_entries, [timer](const Entry& e) { return e.timer.get() == timer; });
}

void ManualTimeSource::followRealTime() {
    // The first call only starts the stopwatch; m_followedNs is then still 0, so the second call
    // covers everything since that start.
    if (!m_realTime.isValid()) {
        m_realTime.start();
        return;
    }
    const qint64 now = m_realTime.nsecsElapsed();
    advance(double(now - m_followedNs) / 1e9);
    m_followedNs = now;
}

double ManualTimeSource::nextFireTime() const {
    if (m_entries.empty())
        return -1;
    return std::min_element(m_entries.begin(), m_entries.end(),
                            [](const Entry& a, const Entry& b) { return a.fireAt < b.fireAt; })
        ->fireAt;
}

void ManualTimeSource::advance(double seconds) {
    const double target = m_now + seconds;
    while (true) {
        auto due = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
                return a.fireAt < b.fireAt || (a.fireAt == b.fireAt && a.order < b.order);
            });
        if (due == m_entries.end() || due->fireAt > target + 1e-9)
            break;
        const std::shared_ptr<Timer> timer = due->timer;
        m_now = std::max(m_now, due->fireAt);
        // The next firing is entered before fire(), because a callback may schedule or unschedule
        // timers and so make due invalid. With a 10 second repeating timer, advance(25) fires at
        // 10 and 20 and leaves the entry at 30.
        if (timer->repeats()) {
            due->fireAt += timer->interval();
            due->order = m_order++;
        }
        timer->fire();
    }
    m_now = target;
}
