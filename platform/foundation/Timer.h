#pragma once

#include "platform/foundation/ContextGuard.h"

#include <QMetaObject>

#include <functional>
#include <memory>

class QObject;
class TimeSource;

// A one-shot or repeating timer on the main loop. While valid, the time source keeps it alive;
// invalidate() stops it for good. A one-shot timer is invalid once it has fired. A timer tied to
// a context is invalidated when the context is destroyed, so its action never runs after that.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Action = std::function<void(Timer&)>;

    // The longest interval the service can ask for: a 32-bit count of seconds.
    static constexpr double maximumInterval = 4'294'967'295.0;
    static constexpr double minimumInterval = 0.0001;

    // A null context ties the timer to nothing.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats,
                                                 const QObject* context, Action action);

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
    Timer(double interval, bool repeats, const QObject* context, Action action, TimeSource* source);

    double m_interval;
    bool m_repeats;
    bool m_valid = true;
    ContextGuard m_context;
    QMetaObject::Connection m_contextGone;
    Action m_action;
    TimeSource* m_source;
};
