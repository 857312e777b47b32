#pragma once

#include "playback/CaptionTiming.h"

#include <optional>
#include <string_view>

// TTML time expressions, read from UTF-8 text. The two matchers find the leftmost match of
//   clock time:  (\d+):(\d+):(\d+)(\.(\d+)|:(\d+)(\.(\d+))?)?
//   offset time: ((\d+)(\.(\d+))?)(\w+)
// with the groups a regular expression without options would capture (\d and \w ASCII). They are
// written out by hand because a caption document holds thousands of expressions.
namespace TimeExpression {

struct ClockTime {
    std::string_view hours, minutes, seconds;
    std::string_view fraction;  // digits after the point; empty when absent
    std::string_view frames;    // empty when absent
    std::string_view subFrames; // empty when absent
};

struct OffsetTime {
    std::string_view number; // digits with an optional fraction
    std::string_view metric;
};

std::optional<ClockTime> matchClockTime(std::string_view text);
std::optional<OffsetTime> matchOffsetTime(std::string_view text);

// The value in seconds: the clock pattern first, then the offset pattern, else 0.
double seconds(std::string_view expression, const CaptionTiming& timing);

} // namespace TimeExpression
