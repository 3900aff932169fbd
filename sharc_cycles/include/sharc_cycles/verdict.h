// The verdict on a load estimate, as the telemetry window shows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sharc_cycles {

enum class Verdict : std::uint8_t {
    Fits = 0,           // "fits with room to spare"
    LittleHeadroom = 1, // "fits, but with little headroom"
    OverBudget = 2,     // "over budget, the DSP cannot keep up"
    ExceedsLimit = 3,   // "exceeds a fixed limit in the firmware"
};

[[nodiscard]] std::string_view to_string(Verdict verdict);

} // namespace sharc_cycles
