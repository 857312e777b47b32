#pragma once

#include <functional>
#include <memory>

class TimeSource;

// A one-shot or repeating timer on the main loop. While valid, the time source keeps it alive;
// invalidate() stops it for good. A one-shot timer is invalid once it has fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Action action);

    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    bool isValid() const { return m_valid; }
    void invalidate();

    // Called by the time source when the timer is due.
    void fire();

private:
    Timer(double interval, bool repeats, Action action, TimeSource* source);

    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    Action m_action;
    TimeSource* m_source;
};
