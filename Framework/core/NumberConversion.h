#pragma once
// Conversions of numbers read from files and scripts to integers.
//
// Converting a floating-point value that an integer cannot hold (huge,
// infinite, NaN) is undefined behaviour, and such values are one typo away
// in any data file. Every number that comes from data or a script and
// becomes an integer goes through these: they clamp before converting.

#include <cmath>
#include <cstdint>

/// `value` truncated toward zero, saturated to the 32-bit integers; NaN gives 0.
constexpr int32_t SaturatedInt(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

/// SaturatedInt of `value` held inside [low, high] (low ≤ high).
constexpr int32_t ClampedInt(double value, int32_t low, int32_t high) {
    const int32_t whole = SaturatedInt(value);
    return whole < low ? low : (whole > high ? high : whole);
}

/// SaturatedInt of the largest whole number not above `value`.
inline int32_t SaturatedFloor(double value) {
    return SaturatedInt(std::floor(value));
}
