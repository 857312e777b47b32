#pragma once

#include <cmath>
#include <limits>
#include <optional>

// The whole part of a number, when the integer type holds it. NaN, the infinities and numbers
// beyond the type's range give nothing: converting those is undefined behaviour.
template <typename Integer> std::optional<Integer> wholeNumber(double number) {
    static_assert(std::numeric_limits<Integer>::is_integer);
    using Limits = std::numeric_limits<Integer>;
    // Both bounds are powers of two (or 0), so exact as doubles.
    constexpr double lowest = double(Limits::min());
    constexpr double beyond = double(Limits::max() / 2 + 1) * 2.0;
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    if (whole < lowest || whole >= beyond)
        return std::nullopt;
    return Integer(whole);
}
