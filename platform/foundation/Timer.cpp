/*
 * Holds the state of one timer and leaves the waiting to the time source that was current when it
 * was scheduled. scheduledTimer() hands the timer over, the source calls fire() when it is due,
 * and invalidate() tells that same source to let go.
 */
#include "platform/foundation/Timer.h"

#include "platform/foundation/TimeSource.h"

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

double boundedInterval(double interval) {
    if (std::isnan(interval))
        return Timer::minimumInterval;
    return std::clamp(interval, Timer::minimumInterval, Timer::maximumInterval);
}

} // namespace

Timer::Timer(double interval, bool repeats, const QObject* context, Action action,
             TimeSource* source)
    : m_interval(boundedInterval(interval))
    , m_repeats(repeats)
    , m_context(context)
    , m_action(std::move(action))
    , m_source(source) {}

Timer::~Timer() {
    QObject::disconnect(m_contextGone);
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, const QObject* context,
                                             Action action) {
    TimeSource& source = TimeSource::current();
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, context, std::move(action), &source));
    if (context) {
        // A strong pointer here would keep the timer alive for as long as its context.
        const std::weak_ptr<Timer> weak = timer;
        timer->m_contextGone = QObject::connect(context, &QObject::destroyed, [weak] {
            if (const std::shared_ptr<Timer> strong = weak.lock())
                strong->invalidate();
        });
    }
    source.schedule(timer);
    return timer;
}

void Timer::invalidate() {
    if (!m_valid)
        return;
    // Cleared first, so a nested call returns at once.
    m_valid = false;
    QObject::disconnect(m_contextGone);
    m_source->unschedule(this);
}

void Timer::fire() {
    if (!m_valid)
        return;
    if (!m_context.isAlive()) {
        invalidate();
        return;
    }
    // The source may drop its reference while the action runs.
    const std::shared_ptr<Timer> keepAlive = shared_from_this();
    // A one-shot timer is already invalid when its action runs.
    if (!m_repeats)
        invalidate();
    if (m_action)
        m_action(*this);
}
