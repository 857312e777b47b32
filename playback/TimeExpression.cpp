#include "playback/TimeExpression.h"

#include <cstdint>

#include <charconv>
#include <limits>

namespace TimeExpression {
namespace {

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

bool isWord(char c) {
    return isDigit(c) || static_cast<unsigned char>((c | 0x20) - 'a') < 26 || c == '_';
}

// Positions are offsets into the text; past its end no character class matches.
struct Scanner {
    std::string_view text;

    char at(size_t pos) const { return pos < text.size() ? text[pos] : '\0'; }
    size_t digitsEnd(size_t pos) const {
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        return pos;
    }
    size_t wordEnd(size_t pos) const {
        while (pos < text.size() && isWord(text[pos]))
            ++pos;
        return pos;
    }
    // The end of the digits after a separator, or npos when the separator has no digit after it.
    size_t digitsAfter(size_t separator, char expected) const {
        if (at(separator) != expected || !isDigit(at(separator + 1)))
            return std::string_view::npos;
        return digitsEnd(separator + 1);
    }
    std::string_view span(size_t from, size_t to) const { return text.substr(from, to - from); }
};

// A digit run can only end in front of a non-digit, so if the match fails at the start of a run,
// it fails at every later digit of that run as well.
bool clockTimeAt(const Scanner& s, size_t start, ClockTime& clock) {
    const size_t hoursEnd = s.digitsEnd(start);
    const size_t minutesEnd = s.digitsAfter(hoursEnd, ':');
    if (minutesEnd == std::string_view::npos)
        return false;
    const size_t secondsEnd = s.digitsAfter(minutesEnd, ':');
    if (secondsEnd == std::string_view::npos)
        return false;
    clock.hours = s.span(start, hoursEnd);
    clock.minutes = s.span(hoursEnd + 1, minutesEnd);
    clock.seconds = s.span(minutesEnd + 1, secondsEnd);
    if (const size_t fractionEnd = s.digitsAfter(secondsEnd, '.');
        fractionEnd != std::string_view::npos) {
        clock.fraction = s.span(secondsEnd + 1, fractionEnd);
    } else if (const size_t framesEnd = s.digitsAfter(secondsEnd, ':');
               framesEnd != std::string_view::npos) {
        clock.frames = s.span(secondsEnd + 1, framesEnd);
        if (const size_t subFramesEnd = s.digitsAfter(framesEnd, '.');
            subFramesEnd != std::string_view::npos)
            clock.subFrames = s.span(framesEnd + 1, subFramesEnd);
    }
    return true;
}

// Tries the offset pattern from start the way a backtracking matcher does: the longest number
// first, giving digits back to the metric only when nothing else is left to try.
bool offsetTimeAt(const Scanner& s, size_t start, OffsetTime& offset) {
    for (size_t numberEnd = s.digitsEnd(start); numberEnd > start; --numberEnd) {
        if (s.at(numberEnd) == '.') {
            for (size_t end = s.digitsEnd(numberEnd + 1); end > numberEnd + 1; --end) {
                if (isWord(s.at(end))) {
                    offset = {s.span(start, end), s.span(end, s.wordEnd(end))};
                    return true;
                }
            }
        }
        if (isWord(s.at(numberEnd))) {
            offset = {s.span(start, numberEnd), s.span(numberEnd, s.wordEnd(numberEnd))};
            return true;
        }
    }
    return false;
}

// Digits, with at most one point among them.
double number(std::string_view digits) {
    // Up to 15 digits exactly as the general conversion would: the digits as a whole number and
    // the power of ten are exact doubles, and their quotient is rounded once.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr size_t kExactDigits = 15;
    if (digits.size() <= kExactDigits + 1) {
        uint64_t whole = 0;
        size_t decimals = 0;
        bool point = false;
        for (const char c : digits) {
            if (c == '.') {
                point = true;
                continue;
            }
            whole = whole * 10 + uint64_t(c - '0');
            decimals += point;
        }
        if (point)
            return double(whole) / kPowersOfTen[decimals];
        if (digits.size() <= kExactDigits)
            return double(whole);
    }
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
    const Scanner scanner{text};
    ClockTime clock;
    for (size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) || (start > 0 && isDigit(text[start - 1])))
            continue;
        if (clockTimeAt(scanner, start, clock))
            return clock;
    }
    return std::nullopt;
}

std::optional<OffsetTime> matchOffsetTime(std::string_view text) {
    const Scanner scanner{text};
    OffsetTime offset;
    for (size_t start = 0; start < text.size(); ++start) {
        if (isDigit(text[start]) && offsetTimeAt(scanner, start, offset))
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
