/*
 * Runs a timed progress from 0 to 1 and hands its eased value to a step callback on a repeating
 * timer. A started animation sits in a process-wide set that holds a strong reference, so callers
 * may drop theirs. Ticks lead to finish(), which runs the last step and the completion, while
 * cancel() ends without either; both go through stop(), which takes the animation off the timer
 * and the set.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <set>

namespace {

constexpr double frameInterval = 1.0 / 60.0;

// Never destroyed: an animation still running at exit must not outlive the time source it
// would unschedule itself from.
std::set<std::shared_ptr<Animation>>& running() {
    static auto* animations = new std::set<std::shared_ptr<Animation>>;
    return *animations;
}

} // namespace

std::shared_ptr<Animation> Animation::animate(QObject* context, double duration, Step step,
                                              Completion completion) {
    return animate(context, duration, QEasingCurve(QEasingCurve::InOutQuad), std::move(step),
                   std::move(completion));
}

std::shared_ptr<Animation> Animation::animate(QObject* context, double duration,
                                              const QEasingCurve& curve, Step step,
                                              Completion completion) {
    std::shared_ptr<Animation> animation(
        new Animation(context, duration, curve, std::move(step), std::move(completion)));
    animation->start();
    return animation;
}

Animation::Animation(QObject* context, double duration, const QEasingCurve& curve, Step step,
                     Completion completion)
    : m_context(context)
    , m_duration(duration)
    , m_curve(curve)
    , m_step(std::move(step))
    , m_completion(std::move(completion)) {}

Animation::~Animation() {
    if (m_timer)
        m_timer->invalidate();
}

// Needs an owning shared_ptr already, because shared_from_this() is used here and in stop().
void Animation::start() {
    m_running = true;
    if (m_duration <= 0) {
        finish();
        return;
    }
    running().insert(shared_from_this());
    m_start = Clock::now();
    if (m_step)
        m_step(0.0);
    // A strong capture would form a cycle: animation, timer, callback, animation.
    const std::weak_ptr<Animation> weak = weak_from_this();
    // Not tied to the context: a tick must see the context gone to take the animation off the
    // running set.
    m_timer = Timer::scheduledTimer(frameInterval, true, nullptr, [weak](Timer&) {
        if (const std::shared_ptr<Animation> animation = weak.lock())
            animation->tick();
    });
}

void Animation::tick() {
    if (contextGone()) {
        stop();
        return;
    }
    // The fraction of the duration that has passed: 0.075 s into 0.3 s is 0.25, which the
    // InOutQuad curve turns into 0.125.
    const double elapsed = (Clock::now() - m_start) / m_duration;
    if (elapsed >= 1.0) {
        finish();
        return;
    }
    if (m_step)
        m_step(m_curve.valueForProgress(qBound(0.0, elapsed, 1.0)));
}

void Animation::finish() {
    if (!m_running)
        return;
    // stop() drops the set's reference, perhaps the last one; this one keeps the members alive
    // until the callbacks return.
    const std::shared_ptr<Animation> self = shared_from_this();
    // Stopped before the callbacks, so a finish() or cancel() made from them returns at once.
    stop();
    if (contextGone())
        return;
    if (m_step)
        m_step(1.0);
    if (const Completion completion = std::move(m_completion))
        completion();
}

void Animation::cancel() {
    if (!m_running)
        return;
    const std::shared_ptr<Animation> self = shared_from_this();
    stop();
    m_completion = {};
}

void Animation::stop() {
    m_running = false;
    if (m_timer) {
        const std::shared_ptr<Timer> timer = std::move(m_timer);
        timer->invalidate();
    }
    running().erase(shared_from_this());
}
