#pragma once

#include "platform/foundation/ContextGuard.h"

#include <QEasingCurve>

#include <functional>
#include <memory>

class QObject;
class Timer;

// A progress from 0 to 1 over a time, eased, stepped on the platform timer (so tests move it with
// their manual clock). Transitions of the containers and presentations run on it.
class Animation : public std::enable_shared_from_this<Animation> {
public:
    using Step = std::function<void(double progress)>;
    using Completion = std::function<void()>;

    // The times of the look: slides and fades.
    static constexpr double slideDuration = 0.3;
    static constexpr double fadeDuration = 0.25;

    // Steps at once to 1 and completes when the duration is 0 or less. Nothing runs any more once
    // the context (when one is given) is destroyed. The animation keeps itself alive while it runs.
    static std::shared_ptr<Animation> animate(QObject* context, double duration, Step step,
                                              Completion completion = {});
    // The same on another curve: a scroll that carries on a flick starts fast and eases out.
    static std::shared_ptr<Animation> animate(QObject* context, double duration,
                                              const QEasingCurve& curve, Step step,
                                              Completion completion = {});

    ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    bool isRunning() const { return m_running; }
    // Jumps to the end: the last step and the completion run now.
    void finish();
    // Stops where it is: neither a further step nor the completion runs.
    void cancel();

private:
    Animation(QObject* context, double duration, const QEasingCurve& curve, Step step,
              Completion completion);
    void start();
    void tick();
    void stop();
    bool contextGone() const { return !m_context.isAlive(); }

    ContextGuard m_context;
    double m_duration;
    QEasingCurve m_curve;
    double m_start = 0;
    Step m_step;
    Completion m_completion;
    std::shared_ptr<Timer> m_timer;
    bool m_running = false;
};
