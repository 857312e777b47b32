/*
 * Runs each scheduled timer through a single-shot QTimer that is armed again until a monotonic
 * deadline has passed. The map entry holds the timer's shared pointer, which keeps it alive until
 * unschedule() erases the entry. schedule() arms, waited() either arms again or fires, and
 * Timer::invalidate() comes back through unschedule(). now() reads the wall clock, while the
 * deadlines do not follow changes to it.
 */
#include "platform/foundation/SystemTimeSource.h"

#include "platform/foundation/Timer.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace {

std::chrono::nanoseconds durationOf(double seconds) {
    return std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

} // namespace

SystemTimeSource::SystemTimeSource(std::chrono::milliseconds longestWait)
    : m_longestWait(std::max(longestWait, std::chrono::milliseconds(1))) {}

SystemTimeSource::~SystemTimeSource() {
    // Timers left behind (their owners may go later, at exit) must not call back into a source
    // that is gone.
    std::map<const Timer*, Entry> left;
    // With the map already empty, the unschedule() call that invalidate() makes finds nothing and
    // returns.
    left.swap(m_entries);
    for (auto& [key, entry] : left) {
        delete entry.qtimer;
        entry.timer->invalidate();
    }
}

double SystemTimeSource::now() const {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void SystemTimeSource::schedule(const std::shared_ptr<Timer>& timer) {
    auto* qtimer = new QTimer(&m_owner);
    qtimer->setTimerType(Qt::PreciseTimer);
    qtimer->setSingleShot(true);
    const Timer* key = timer.get();
    QObject::connect(qtimer, &QTimer::timeout, &m_owner, [this, key] { waited(key); });
    const Deadline due = std::chrono::steady_clock::now() + durationOf(timer->interval());
    Entry& entry = m_entries[key] = Entry{timer, qtimer, due};
    arm(entry);
}

void SystemTimeSource::unschedule(const Timer* timer) {
    auto it = m_entries.find(timer);
    if (it == m_entries.end())
        return;
    QTimer* qtimer = it->second.qtimer;
    qtimer->stop();
    // This may run inside the QTimer's own timeout signal, so it cannot be deleted on the spot.
    qtimer->deleteLater();
    // Keep the timer alive until this call returns; it may be running its own action.
    const std::shared_ptr<Timer> last = std::move(it->second.timer);
    m_entries.erase(it);
}

void SystemTimeSource::arm(Entry& entry) const {
    using std::chrono::milliseconds;
    // Rounding up keeps a wait from ending before the deadline: 0.2 ms left becomes 1 ms.
    const auto left = std::chrono::ceil<milliseconds>(entry.due - std::chrono::steady_clock::now());
    entry.qtimer->start(std::clamp(left, milliseconds(0), m_longestWait));
}

void SystemTimeSource::waited(const Timer* key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    Entry& entry = it->second;
    const Deadline now = std::chrono::steady_clock::now();
    if (std::chrono::ceil<std::chrono::milliseconds>(entry.due - now).count() > 0) {
        arm(entry);
        return;
    }
    const std::shared_ptr<Timer> strong = entry.timer;
    if (strong->repeats()) {
        // Firings missed while the loop was busy are skipped, not caught up on.
        const std::chrono::nanoseconds interval = durationOf(strong->interval());
        // Moves to the first deadline after now on the original beat: with a 1 s interval, due at
        // 10.0 and now 12.3, the next is 10 + (2 + 1) = 13.0.
        entry.due += interval * ((now - entry.due) / interval + 1);
        arm(entry);
    }
    // May unschedule this entry.
    strong->fire();
}

namespace {
TimeSource* g_current = nullptr;
}

TimeSource& TimeSource::current() {
    if (g_current)
        return *g_current;
    static SystemTimeSource system;
    return system;
}

void TimeSource::setCurrent(TimeSource* source) {
    g_current = source;
}
