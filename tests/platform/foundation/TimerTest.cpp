/*
 * Checks one-shot and repeating timers against two kinds of clock. ManualTimeSource moves only
 * when advance() is called and fires due timers inside that call, so order and times are exact;
 * scheduledCount() shows whether anything was left behind. SystemTimeSource runs on the real event
 * loop, so those tests wait and allow for delay. Timers are also tied to context objects, and must
 * become invalid when the context or the time source goes away.
 */
#include "platform/foundation/Timer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemTimeSource.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/Wait.h"

#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <limits>

TEST(Timer, OneShotFiresOnceAndBecomesInvalid) {
    ManualTimeSource time(1000.0);
    int fired = 0;
    double firedAt = 0;
    auto timer = Timer::scheduledTimer(900, false, nullptr, [&](Timer&) {
        ++fired;
        firedAt = Clock::now();
    });
    EXPECT_TRUE(timer->isValid());
    time.advance(899);
    EXPECT_EQ(fired, 0);
    // The clock ends at 1901, yet the action sees 1900: during advance() the time stands at the
    // moment the timer was due, not at the end of the step.
    time.advance(2);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(firedAt, 1900.0);
    EXPECT_FALSE(timer->isValid());
    time.advance(5000);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(time.scheduledCount(), 0);
}

TEST(Timer, RepeatingFiresInOrderUntilInvalidated) {
    ManualTimeSource time(0.0);
    QStringList order;
    auto fast = Timer::scheduledTimer(0.1, true, nullptr, [&](Timer&) { order << "fast"; });
    auto slow = Timer::scheduledTimer(0.25, true, nullptr, [&](Timer& self) {
        order << "slow";
        // A repeating timer may invalidate itself from within its own action.
        self.invalidate();
    });
    time.advance(0.5);
    // Fast is due at 0.1, 0.2, 0.3, 0.4 and 0.5, slow at 0.25. The one slow entry therefore falls
    // after the second fast one, and the firing due right at 0.5 is included.
    EXPECT_EQ(order, QStringList({"fast", "fast", "slow", "fast", "fast", "fast"}));
    EXPECT_FALSE(slow->isValid());
    fast->invalidate();
    EXPECT_EQ(time.scheduledCount(), 0);
}

TEST(Timer, TimerMadeInsideAnActionFiresLater) {
    ManualTimeSource time(0.0);
    std::shared_ptr<Timer> next;
    int chain = 0;
    std::function<void()> arm = [&] {
        // Assigning to next drops the test's handle to the timer whose action is running, so the
        // timer has to survive that until the action returns.
        next = Timer::scheduledTimer(10, false, nullptr, [&](Timer&) {
            ++chain;
            arm();
        });
    };
    arm();
    // Timers made along the way count from the time they were made: they fire at 10, 20 and 30,
    // and the fourth is due at 40, beyond the 35 reached.
    time.advance(35);
    EXPECT_EQ(chain, 3);
    EXPECT_TRUE(next->isValid());
}

TEST(Timer, SystemTimerFiresOnTheEventLoop) {
    int fired = 0;
    // No manual source is in place here, so the timer runs in real time.
    auto timer = Timer::scheduledTimer(0.02, false, nullptr, [&](Timer&) { ++fired; });
    ASSERT_TRUE(waitFor([&] { return fired == 1; }));
    EXPECT_FALSE(timer->isValid());
    auto cancelled = Timer::scheduledTimer(0.02, false, nullptr, [&](Timer&) { ++fired; });
    cancelled->invalidate();
    spinEventLoop(60);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, ContextDestroyedDropsTheTimer) {
    for (const bool repeats : {false, true}) {
        ManualTimeSource time(0.0);
        int fired = 0;
        auto context = std::make_unique<QObject>();
        auto timer = Timer::scheduledTimer(10, repeats, context.get(), [&](Timer&) { ++fired; });
        // The repeating timer fires once first, to show that one already in progress is dropped as
        // well.
        if (repeats) {
            time.advance(10);
            EXPECT_EQ(fired, 1);
        }
        context.reset();
        EXPECT_FALSE(timer->isValid()) << repeats;
        EXPECT_EQ(time.scheduledCount(), 0) << repeats;
        time.advance(100);
        EXPECT_EQ(fired, repeats ? 1 : 0) << repeats;
    }
}

TEST(Timer, ContextDestroyedByAnEarlierTimerAtTheSameTime) {
    ManualTimeSource time(0.0);
    auto context = std::make_unique<QObject>();
    QStringList fired;
    // Both timers are due at 5 and the first made fires first. It destroys the context of the
    // second, which must then be skipped although its time has come.
    auto first = Timer::scheduledTimer(5, false, nullptr, [&](Timer&) {
        fired << "first";
        context.reset();
    });
    auto second =
        Timer::scheduledTimer(5, false, context.get(), [&](Timer&) { fired << "second"; });
    time.advance(5);
    EXPECT_EQ(fired, QStringList({"first"}));
    EXPECT_FALSE(second->isValid());
}

TEST(Timer, ContextOutlivingAnInvalidatedTimerIsUntouched) {
    ManualTimeSource time(0.0);
    QObject context;
    int fired = 0;
    auto timer = Timer::scheduledTimer(1, false, &context, [&](Timer&) { ++fired; });
    timer->invalidate();
    // Lets go of the timer while its context is still alive, so the context must hold nothing that
    // leads back to it.
    timer.reset();
    time.advance(5);
    EXPECT_EQ(fired, 0);
    // Destroying the context later must not reach the timer that is gone.
}

TEST(Timer, IntervalsUpToTheLargestTheServiceSends) {
    struct Case {
        double asked;
        double kept;
    };
    // Values outside the limits are clamped: 1e12 and infinity to the maximum, zero and negatives
    // to the minimum. NaN compares false with everything, so it needs its own path to the minimum.
    const Case cases[] = {
        {4294967295.0, 4294967295.0},
        {2592000.0, 2592000.0}, // 30 days, past a single QTimer wait
        {1e12, Timer::maximumInterval},
        {std::numeric_limits<double>::infinity(), Timer::maximumInterval},
        {0, Timer::minimumInterval},
        {-5, Timer::minimumInterval},
        {std::numeric_limits<double>::quiet_NaN(), Timer::minimumInterval},
    };
    ManualTimeSource time(0.0);
    for (const Case& c : cases) {
        // An empty action is accepted; only the stored interval matters here.
        auto timer = Timer::scheduledTimer(c.asked, false, nullptr, {});
        EXPECT_DOUBLE_EQ(timer->interval(), c.kept) << c.asked;
        timer->invalidate();
    }
}

TEST(Timer, ManualSourceFiresTheLongestIntervalWhenDue) {
    ManualTimeSource time(1'700'000'000.0);
    int fired = 0;
    auto timer =
        Timer::scheduledTimer(Timer::maximumInterval, false, nullptr, [&](Timer&) { ++fired; });
    // One second short of the longest interval must not be enough, and the next second must be.
    time.advance(Timer::maximumInterval - 1);
    EXPECT_EQ(fired, 0);
    time.advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(time.now(), 1'700'000'000.0 + Timer::maximumInterval);
}

TEST(Timer, SystemTimerBeyondOneQtWaitDoesNotFireEarly) {
    // 2^32 ms and 50 ms: a single QTimer wait would wrap around to 50 ms.
    const double interval = (4294967296.0 + 50.0) / 1000.0;
    int fired = 0;
    auto timer = Timer::scheduledTimer(interval, false, nullptr, [&](Timer&) { ++fired; });
    // 300 ms is well past the 50 ms at which a wrapped wait would end.
    spinEventLoop(300);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
}

TEST(Timer, SystemTimerChainsWaitsUntilDue) {
    for (const bool repeats : {false, true}) {
        // With single waits of 20 ms, an interval of 150 ms takes at least eight of them in a row.
        SystemTimeSource source(std::chrono::milliseconds(20));
        TimeSource::setCurrent(&source);
        QElapsedTimer elapsed;
        elapsed.start();
        QList<qint64> firedAt;
        auto timer = Timer::scheduledTimer(0.15, repeats, nullptr,
                                           [&](Timer&) { firedAt << elapsed.elapsed(); });
        EXPECT_TRUE(waitFor([&] { return firedAt.size() == (repeats ? 2 : 1); }));
        timer->invalidate();
        // The source is a local of this loop, so the global pointer is cleared before it goes, and
        // before the assertion below can leave the test early.
        TimeSource::setCurrent(nullptr);
        ASSERT_FALSE(firedAt.isEmpty()) << repeats;
        EXPECT_GE(firedAt[0], 150) << repeats;
        // Real time may run late but not early, so only lower bounds are checked: the second
        // firing comes no sooner than two intervals of 150 ms.
        if (repeats && firedAt.size() == 2)
            EXPECT_GE(firedAt[1], 300);
        EXPECT_FALSE(timer->isValid());
    }
}

TEST(Timer, SystemTimerTiedToAContextIsDroppedWithIt) {
    int fired = 0;
    auto context = std::make_unique<QObject>();
    auto timer = Timer::scheduledTimer(0.02, false, context.get(), [&](Timer&) { ++fired; });
    context.reset();
    // Waits four times the 20 ms interval, so a timer that outlived its context would have fired.
    spinEventLoop(80);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, ContextOutlivingItsTimeSourceIsSafe) {
    auto context = std::make_unique<QObject>();
    std::shared_ptr<Timer> timer;
    {
        SystemTimeSource source;
        TimeSource::setCurrent(&source);
        timer = Timer::scheduledTimer(1, true, context.get(), [](Timer&) {});
        TimeSource::setCurrent(nullptr);
    }
    // The source went at the end of the inner scope, and that alone invalidated the repeating
    // timer.
    EXPECT_FALSE(timer->isValid());
    // As at exit: the owner goes after the source, and must not reach it.
    context.reset();
}
