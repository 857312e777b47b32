#pragma once

#include <memory>

class Timer;

// Where "now" and timer firings come from. The product uses the system clock and the main event
// loop; tests install a manual source and move time themselves.
class TimeSource {
public:
    virtual ~TimeSource() = default;

    // Seconds since 1970.
    virtual double now() const = 0;
    // Keep the timer alive and fire it after its interval (again and again when it repeats)
    // until it is invalidated.
    virtual void schedule(const std::shared_ptr<Timer>& timer) = 0;
    virtual void unschedule(const Timer* timer) = 0;

    static TimeSource& current();
    // Null restores the system source. The caller keeps ownership.
    static void setCurrent(TimeSource* source);
};
