#include "playback/TimeExpression.h"

#include <charconv>
#include <limits>

namespace TimeExpression {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWord(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The text's character at pos, or NUL past its end (which no class matches).
char at(std::string_view text, size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

size_t digitsEnd(std::string_view text, size_t pos) {
    while (isDigit(at(text, pos)))
        ++pos;
    return pos;
}

size_t wordEnd(std::string_view text, size_t pos) {
    while (isWord(at(text, pos)))
        ++pos;
    return pos;
}

// A run of digits after a separator, or nothing when the separator has no digit after it.
std::optional<std::string_view> digitsAfter(std::string_view text, size_t separator,
                                            char expected) {
    if (at(text, separator) != expected || !isDigit(at(text, separator + 1)))
        return std::nullopt;
    return text.substr(separator + 1, digitsEnd(text, separator + 1) - separator - 1);
}

// A digit run can only end in front of a non-digit, so if the match fails at the start of a run,
// it fails at every later digit of that run as well.
std::optional<ClockTime> clockTimeAt(std::string_view text, size_t start) {
    ClockTime clock;
    const size_t hoursEnd = digitsEnd(text, start);
    clock.hours = text.substr(start, hoursEnd - start);
    const auto minutes = digitsAfter(text, hoursEnd, ':');
    if (!minutes)
        return std::nullopt;
    clock.minutes = *minutes;
    const size_t minutesEnd = hoursEnd + 1 + minutes->size();
    const auto seconds = digitsAfter(text, minutesEnd, ':');
    if (!seconds)
        return std::nullopt;
    clock.seconds = *seconds;
    const size_t secondsEnd = minutesEnd + 1 + seconds->size();
    if (const auto fraction = digitsAfter(text, secondsEnd, '.')) {
        clock.fraction = *fraction;
    } else if (const auto frames = digitsAfter(text, secondsEnd, ':')) {
        clock.frames = *frames;
        if (const auto subFrames = digitsAfter(text, secondsEnd + 1 + frames->size(), '.'))
            clock.subFrames = *subFrames;
    }
    return clock;
}

// Tries the offset pattern from start the way a backtracking matcher does: the longest number
// first, giving digits back to the metric only when nothing else is left to try.
std::optional<OffsetTime> offsetTimeAt(std::string_view text, size_t start) {
    for (size_t numberEnd = digitsEnd(text, start); numberEnd > start; --numberEnd) {
        if (at(text, numberEnd) == '.') {
            for (size_t end = digitsEnd(text, numberEnd + 1); end > numberEnd + 1; --end) {
                if (isWord(at(text, end)))
                    return OffsetTime{text.substr(start, end - start),
                                      text.substr(end, wordEnd(text, end) - end)};
            }
        }
        if (isWord(at(text, numberEnd)))
            return OffsetTime{text.substr(start, numberEnd - start),
                              text.substr(numberEnd, wordEnd(text, numberEnd) - numberEnd)};
    }
    return std::nullopt;
}

double number(std::string_view digits) {
    double value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    return value;
}

double clockSeconds(const ClockTime& clock, const CaptionTiming& timing) {
    double value = number(clock.hours) * 3600 + number(clock.minutes) * 60 + number(clock.seconds);
    if (!clock.fraction.empty()) {
        // The fraction's digits follow the point in the expression itself.
        value += number(std::string_view(clock.fraction.data() - 1, clock.fraction.size() + 1));
    }
    double sub = 0;
    if (!clock.subFrames.empty() && timing.subFrameRate != 0)
        sub = number(clock.subFrames) / timing.subFrameRate;
    if (!clock.frames.empty() && timing.frameRate != 0)
        value += (number(clock.frames) + sub) / timing.frameRate;
    return value;
}

double perRate(double count, double rate) {
    return rate != 0 ? count / rate : 0;
}

double offsetSeconds(const OffsetTime& offset, const CaptionTiming& timing) {
    const double value = number(offset.number);
    const std::string_view metric = offset.metric;
    if (metric == "h")
        return value * 3600;
    if (metric == "m")
        return value * 60;
    if (metric == "s")
        return value;
    if (metric == "ms")
        return value / 1000;
    if (metric == "f")
        return perRate(value, timing.frameRate);
    if (metric == "t")
        return perRate(value, timing.tickRate);
    return 0;
}

} // namespace

std::optional<ClockTime> matchClockTime(std::string_view text) {
    for (size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) || (start > 0 && isDigit(text[start - 1])))
            continue;
        if (auto clock = clockTimeAt(text, start))
            return clock;
    }
    return std::nullopt;
}

std::optional<OffsetTime> matchOffsetTime(std::string_view text) {
    for (size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]))
            continue;
        if (auto offset = offsetTimeAt(text, start))
            return offset;
    }
    return std::nullopt;
}

double seconds(std::string_view expression, const CaptionTiming& timing) {
    if (const auto clock = matchClockTime(expression))
        return clockSeconds(*clock, timing);
    if (const auto offset = matchOffsetTime(expression))
        return offsetSeconds(*offset, timing);
    return 0;
}

} // namespace TimeExpression
