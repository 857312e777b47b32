/*
 * Checks the reading of caption time strings at two levels. The first test runs TimeExpression's
 * matchers and the equivalent regular expressions over the same samples, fixed and generated, and
 * requires the same captured pieces from both. The parameterized tests then pass whole expressions
 * through CaptionList::getInterval with explicit rates and compare the resulting seconds. Zero is
 * the expected result both for text that does not match and for units that cannot be converted.
 */
#include "playback/TimeExpression.h"
#include "playback/CaptionList.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

namespace {

// The captured group as text; an absent group is empty, as the matchers give it.
std::string group(const QRegularExpressionMatch& match, int index) {
    return match.captured(index).toStdString();
}

// Strings built from the characters the two patterns care about.
std::vector<std::string> sampleExpressions() {
    std::vector<std::string> samples = {
        "",           "1",     "1500",   "1.5",    "1.50",     "12.5",         "1.5s",
        "x1.5s",      "1.5 s", "1_s",    "1.5s2",  "1h30m",    "00:00:01.500", "00:00:01:12.5",
        "1:2x:3:4:5", "12:34", "1:2:3.", "1:2:3:", "1:2:3:4.", "00:00:10.5s",  "..5s",
        "1..5"};
    // The constant seed repeats the sequence on each run with the same standard library, so a
    // failing sample can be reproduced.
    std::mt19937 random(5);
    // Punctuation, unit letters and digits are mixed so that near misses and matches starting
    // mid-string turn up; the x, underscore and space probe where a metric may begin or end.
    const std::string alphabet = "0123456789.:smhft_x ;";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    for (int i = 0; i < 20000; ++i) {
        std::string sample;
        for (int n = length(random); n > 0; --n)
            sample += alphabet[pick(random)];
        samples.push_back(sample);
    }
    return samples;
}

} // namespace

// The hand-written matchers find what the patterns themselves find.
TEST(TimeExpression, MatchersAgreeWithThePatterns) {
    // Groups 4 and 7 include their separators, so the comparisons below skip them. For
    // 00:00:01:12.5, group 4 is ":12.5", group 6 is "12" and group 8 is "5". Fraction and frames
    // are alternatives, so at least one of them is empty.
    const QRegularExpression clockPattern(
        QStringLiteral("(\\d+):(\\d+):(\\d+)(\\.(\\d+)|:(\\d+)(\\.(\\d+))?)?"));
    // \w also accepts digits, so the number gives back its last digit when no other metric
    // follows: 1500 splits into 150 and 0, and 1.50 into 1.5 and 0.
    const QRegularExpression offsetPattern(QStringLiteral("((\\d+)(\\.(\\d+))?)(\\w+)"));
    for (const std::string& sample : sampleExpressions()) {
        SCOPED_TRACE(sample);
        const QString text = QString::fromStdString(sample);

        const auto clockMatch = clockPattern.match(text);
        const auto clock = TimeExpression::matchClockTime(sample);
        // A fatal assertion ends the test at the first disagreement, so the groups are compared
        // only when both sides matched.
        ASSERT_EQ(clock.has_value(), clockMatch.hasMatch());
        if (clock) {
            EXPECT_EQ(clock->hours, group(clockMatch, 1));
            EXPECT_EQ(clock->minutes, group(clockMatch, 2));
            EXPECT_EQ(clock->seconds, group(clockMatch, 3));
            EXPECT_EQ(clock->fraction, group(clockMatch, 5));
            EXPECT_EQ(clock->frames, group(clockMatch, 6));
            EXPECT_EQ(clock->subFrames, group(clockMatch, 8));
        }

        const auto offsetMatch = offsetPattern.match(text);
        const auto offset = TimeExpression::matchOffsetTime(sample);
        ASSERT_EQ(offset.has_value(), offsetMatch.hasMatch());
        if (offset) {
            EXPECT_EQ(offset->number, group(offsetMatch, 1));
            EXPECT_EQ(offset->metric, group(offsetMatch, 5));
        }
    }
}

struct IntervalCase {
    const char* expression;
    // The brace lists below fill this in the order frame rate, tick rate, sub-frame rate; {}
    // leaves all three unset.
    CaptionTiming timing;
    double seconds;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// IntervalCase.
void PrintTo(const IntervalCase& c, std::ostream* out) {
    *out << "[" << c.expression << "] rates " << c.timing.frameRate << " " << c.timing.tickRate
         << " " << c.timing.subFrameRate;
}

class Interval : public testing::TestWithParam<IntervalCase> {};

TEST_P(Interval, ReadsAsSeconds) {
    const IntervalCase& c = GetParam();
    EXPECT_DOUBLE_EQ(CaptionList::getInterval(QString::fromUtf8(c.expression), c.timing),
                     c.seconds);
}

// With rates {25, 0, 4}, 12.1 means 12 frames plus 1/4 frame, so 12.25 / 25 adds 0.49 seconds.
// Without the sub-frame rate only 12 / 25 = 0.48 is added.
INSTANTIATE_TEST_SUITE_P(
    Clock, Interval,
    testing::Values(IntervalCase{"00:00:01.500", {}, 1.5}, IntervalCase{"00:00:04", {}, 4},
                    IntervalCase{"01:02:03", {}, 3723}, IntervalCase{"100:00:00", {}, 360000},
                    IntervalCase{"00:00:01.05", {}, 1.05},
                    // Frames count only with a frame rate; sub-frames only with their own rate.
                    IntervalCase{"00:00:01:12", {}, 1},
                    IntervalCase{"00:00:01:12", {24, 0, 0}, 1.5},
                    IntervalCase{"00:00:01:12.1", {25, 0, 0}, 1.48},
                    IntervalCase{"00:00:01:12.1", {25, 0, 4}, 1 + 12.25 / 25},
                    IntervalCase{"00:00:01:12.1", {0, 0, 4}, 1},
                    // Found anywhere, and before any offset reading of the same text.
                    IntervalCase{"at 00:00:10.5s", {}, 10.5}, IntervalCase{"12:34", {}, 0}));

// The metric is the entire run of word characters, so 1h30m gives number 1 with metric h30m, which
// is no known unit and yields 0 rather than one hour.
INSTANTIATE_TEST_SUITE_P(
    Offset, Interval,
    testing::Values(IntervalCase{"1.5s", {}, 1.5}, IntervalCase{"1500ms", {}, 1.5},
                    IntervalCase{"0.025m", {}, 1.5}, IntervalCase{"2h", {}, 7200},
                    IntervalCase{"25f", {}, 0}, IntervalCase{"25f", {25, 0, 0}, 1},
                    IntervalCase{"10000000t", {}, 0},
                    IntervalCase{"10000000t", {0, 10000000, 0}, 1},
                    // Digits alone split into a number and a digit metric, which counts nothing.
                    IntervalCase{"1500", {}, 0}, IntervalCase{"1.50", {}, 0},
                    IntervalCase{"1.5x", {}, 0}, IntervalCase{"1h30m", {}, 0},
                    IntervalCase{"1.5 s", {}, 0}, IntervalCase{"begin 10s", {}, 10},
                    IntervalCase{"", {}, 0}, IntervalCase{"soon", {}, 0}));
