// Arithmetic on LONG values that come from outside (the registry, the
// system), where the plain sum or conversion could leave the 32-bit range.
// Each result is the exact one wherever that fits, and the nearest LONG
// otherwise, so a stored value far out of range behaves as the range's end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <limits>

constexpr LONG clampedToLong(int64_t value) {
    constexpr int64_t lowest = std::numeric_limits<LONG>::min();
    constexpr int64_t highest = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value < lowest ? lowest : value > highest ? highest : value);
}

constexpr LONG clampedToLong(double value) {
    constexpr double lowest = std::numeric_limits<LONG>::min();
    constexpr double highest = std::numeric_limits<LONG>::max();
    if (!(value >= lowest)) return std::numeric_limits<LONG>::min();  // also NaN
    if (value > highest) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value);
}

constexpr LONG longSum(LONG a, int64_t b) { return clampedToLong(static_cast<int64_t>(a) + b); }
