// The physical units the filter designers take, as distinct types, so that a
// frequency in Hz cannot be passed where 0.1 Hz or a gain is meant.
#pragma once

#include <compare>
#include <cstdint>

namespace dsp {

// A frequency in Hz.
struct Hertz {
    double value = 0.0;
    constexpr explicit Hertz(double hz) : value(hz) {}
    // From the profile's fixed point, 0.1 Hz.
    [[nodiscard]] static constexpr Hertz from_tenths(std::int64_t tenths) {
        return Hertz(static_cast<double>(tenths) / 10.0);
    }
    friend constexpr auto operator<=>(const Hertz&, const Hertz&) = default;
};

// A gain in dB.
struct Decibels {
    double value = 0.0;
    constexpr explicit Decibels(double db) : value(db) {}
    // From the profile's fixed point, 0.1 dB.
    [[nodiscard]] static constexpr Decibels from_tenths(std::int64_t tenths) {
        return Decibels(static_cast<double>(tenths) / 10.0);
    }
    friend constexpr auto operator<=>(const Decibels&, const Decibels&) = default;
};

// A quality factor.
struct Quality {
    double value = 0.0;
    constexpr explicit Quality(double q) : value(q) {}
    // From the profile's fixed point, 0.001.
    [[nodiscard]] static constexpr Quality from_thousandths(std::int64_t thousandths) {
        return Quality(static_cast<double>(thousandths) / 1000.0);
    }
    friend constexpr auto operator<=>(const Quality&, const Quality&) = default;
};

// A slope as profiles store it: the order index 0..=7 for orders 1..8.
struct SlopeIndex {
    std::uint8_t value = 0;
    constexpr explicit SlopeIndex(std::uint8_t index) : value(index) {}
    [[nodiscard]] constexpr int order() const { return value + 1; }
    friend constexpr auto operator<=>(const SlopeIndex&, const SlopeIndex&) = default;
};

} // namespace dsp
