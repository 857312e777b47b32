#include "platform/foundation/Timer.h"

#include "platform/foundation/TimeSource.h"

#include <algorithm>

Timer::Timer(double interval, bool repeats, Action action, TimeSource* source)
    : m_interval(std::max(interval, 0.0001))
    , m_repeats(repeats)
    , m_action(std::move(action))
    , m_source(source) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Action action) {
    TimeSource& source = TimeSource::current();
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(action), &source));
    source.schedule(timer);
    return timer;
}

void Timer::invalidate() {
    if (!m_valid)
        return;
    m_valid = false;
    m_source->unschedule(this);
}

void Timer::fire() {
    if (!m_valid)
        return;
    // The source may drop its reference while the action runs.
    const std::shared_ptr<Timer> keepAlive = shared_from_this();
    if (!m_repeats)
        invalidate();
    if (m_action)
        m_action(*this);
}
