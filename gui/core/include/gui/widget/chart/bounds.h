// Bounds: one visible axis range of the response chart.
#pragma once

#include <cstdint>

namespace merovane::chart {

// An inclusive range in the axis's unit (Hz, dB or degrees). Every producer
// writes tag 0; equality compares all three fields (a NaN never equals).
struct Bounds {
    float lo = 0.0F;
    float hi = 0.0F;
    std::uint8_t tag = 0;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

} // namespace merovane::chart
