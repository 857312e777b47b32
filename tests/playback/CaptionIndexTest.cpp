#include "playback/CaptionIndex.h"
#include "playback/CaptionEntry.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

std::shared_ptr<const CaptionEntry>
firstCovering(const std::vector<std::shared_ptr<const CaptionEntry>>& entries, double time) {
    for (const auto& entry : entries) {
        if (entry->covers(time))
            return entry;
    }
    return nullptr;
}

} // namespace

// Against a walk from the first entry, over many overlapping, touching and nested entries, at
// every boundary and between them.
TEST(CaptionIndex, FindsWhatAWalkInAddOrderFinds) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> point(0, 80);
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 40; ++round) {
        CaptionIndex index;
        std::vector<std::shared_ptr<const CaptionEntry>> entries;
        for (int i = 0; i < 60; ++i) {
            const double start = point(random) / 2.0;
            const double end = start + length(random) / 2.0 - (i % 7 == 0 ? 1 : 0);
            entries.push_back(std::make_shared<CaptionEntry>(start, end, QString::number(i)));
            index.add(entries.back());
        }
        for (int tick = -4; tick <= 200; ++tick) {
            const double time = tick / 4.0;
            ASSERT_EQ(index.find(time), firstCovering(entries, time))
                << "round " << round << " time " << time;
        }
    }
}

TEST(CaptionIndex, EntriesThatCoverNothingAreNeverFound) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CaptionIndex index;
    index.add(std::make_shared<CaptionEntry>(nan, 10, QStringLiteral("nan start")));
    index.add(std::make_shared<CaptionEntry>(0, nan, QStringLiteral("nan end")));
    index.add(std::make_shared<CaptionEntry>(5, 5, QStringLiteral("empty")));
    index.add(std::make_shared<CaptionEntry>(8, 6, QStringLiteral("backwards")));
    for (const double time : {0.0, 5.0, 6.0, 7.0, 9.0, nan, inf})
        EXPECT_EQ(index.find(time), nullptr) << time;

    const auto unending = std::make_shared<const CaptionEntry>(20, inf, QStringLiteral("unending"));
    index.add(unending);
    EXPECT_EQ(index.find(1e300), unending);
    EXPECT_EQ(index.find(nan), nullptr);
}
