#include "platform/foundation/Timer.h"
#include "platform/foundation/Clock.h"

#include "tests/support/ManualTimeSource.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

TEST(Timer, OneShotFiresOnceAndBecomesInvalid) {
    ManualTimeSource time(1000.0);
    int fired = 0;
    double firedAt = 0;
    auto timer = Timer::scheduledTimer(900, false, [&](Timer&) {
        ++fired;
        firedAt = Clock::now();
    });
    EXPECT_TRUE(timer->isValid());
    time.advance(899);
    EXPECT_EQ(fired, 0);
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
    auto fast = Timer::scheduledTimer(0.1, true, [&](Timer&) { order << "fast"; });
    auto slow = Timer::scheduledTimer(0.25, true, [&](Timer& self) {
        order << "slow";
        self.invalidate();
    });
    time.advance(0.5);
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
        next = Timer::scheduledTimer(10, false, [&](Timer&) {
            ++chain;
            arm();
        });
    };
    arm();
    time.advance(35);
    EXPECT_EQ(chain, 3);
    EXPECT_TRUE(next->isValid());
}

TEST(Timer, SystemTimerFiresOnTheEventLoop) {
    int fired = 0;
    auto timer = Timer::scheduledTimer(0.02, false, [&](Timer&) { ++fired; });
    ASSERT_TRUE(waitFor([&] { return fired == 1; }));
    EXPECT_FALSE(timer->isValid());
    auto cancelled = Timer::scheduledTimer(0.02, false, [&](Timer&) { ++fired; });
    cancelled->invalidate();
    spinEventLoop(60);
    EXPECT_EQ(fired, 1);
}
