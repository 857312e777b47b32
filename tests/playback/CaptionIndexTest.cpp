/*
 * Compares CaptionIndex with a plain walk over the same intervals. Both must keep one rule: an
 * interval covers its start but not its end, and where several cover a time, the one added first
 * wins. Each interval is added with its position as its value, so both answers can be compared
 * directly.
 */
#include "playback/CaptionIndex.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

using Interval = std::pair<double, double>;

std::optional<size_t> firstCovering(const std::vector<Interval>& intervals, double time) {
    for (size_t i = 0; i < intervals.size(); ++i) {
        // Of [1, 2) and [2, 3), time 2 belongs to the second. A NaN makes its comparison false, so
        // it covers nothing.
        if (intervals[i].first <= time && time < intervals[i].second)
            return i;
    }
    return std::nullopt;
}

void expectSameAsWalk(const std::vector<Interval>& intervals) {
    CaptionIndex index;
    for (size_t i = 0; i < intervals.size(); ++i)
        index.add(intervals[i].first, intervals[i].second, i);
    // Quarter steps from -1 to 100; the boundaries lie on halves, so every other step falls
    // between them.
    for (int tick = -4; tick <= 400; ++tick) {
        const double time = tick / 4.0;
        ASSERT_EQ(index.find(time), firstCovering(intervals, time)) << "time " << time;
    }
}

} // namespace

// Against a walk from the first entry, over overlapping, touching, nested and empty intervals, at
// every boundary and between them.
TEST(CaptionIndex, FindsWhatAWalkInAddOrderFinds) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> point(0, 160);
    std::uniform_int_distribution<int> length(-2, 12);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Interval> intervals;
        for (int i = 0; i < 60; ++i) {
            const double start = point(random) / 2.0;
            // Lengths run from -1 to 6, so some intervals are empty or end before they start. No
            // end lies beyond 80 + 6 = 86, within the times walked.
            intervals.emplace_back(start, start + length(random) / 2.0);
        }
        expectSameAsWalk(intervals);
    }
}

// Documents arriving in order add after everything covered so far, touching or with gaps, and
// now and then one reaches back.
TEST(CaptionIndex, FindsWhatAWalkFindsForIntervalsInOrder) {
    std::mt19937 random(12);
    std::uniform_int_distribution<int> step(0, 3);
    std::uniform_int_distribution<int> length(0, 6);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Interval> intervals;
        double start = 0;
        for (int i = 0; i < 60; ++i) {
            start += step(random) / 2.0;
            const double end = start + length(random) / 2.0;
            // Entries 8, 17, 26 and so on start 3 earlier, in time where earlier entries keep
            // precedence.
            intervals.emplace_back(i % 9 == 8 ? start - 3 : start, end);
            start = std::max(start, end - step(random) / 2.0);
        }
        expectSameAsWalk(intervals);
    }
}

TEST(CaptionIndex, IntervalsThatCoverNothingAreNeverFound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CaptionIndex index;
    // Time 7 would find the last of these four if its ends 8 and 6 were put in order.
    index.add(nan, 10, 0);
    index.add(0, nan, 1);
    index.add(5, 5, 2);
    index.add(8, 6, 3);
    for (const double time : {0.0, 5.0, 6.0, 7.0, 9.0, nan, inf})
        EXPECT_EQ(index.find(time), std::nullopt) << time;

    index.add(20, inf, 4);
    EXPECT_EQ(index.find(1e300), 4u);
    EXPECT_EQ(index.find(nan), std::nullopt);
}
