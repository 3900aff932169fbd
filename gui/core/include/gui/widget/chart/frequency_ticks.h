// Which frequencies of the log axis get a labelled tick or a grid line, and
// how a frequency is written ("20", "1k", "2.5k", "1.02k").
#pragma once

#include "gui/widget/chart/bounds.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::chart {

// Labelled ticks (ascending) and the decimals their labels need below and at
// or above 1000 Hz; each label is format_frequency_label(tick, hz, khz).
struct MajorTicks {
    std::vector<float> ticks;
    std::uint64_t hz_decimals = 0;
    std::uint64_t khz_decimals = 0;

    friend bool operator==(const MajorTicks&, const MajorTicks&) = default;
};

struct FrequencyDecimals {
    std::uint64_t hz = 0;
    std::uint64_t khz = 0;

    friend bool operator==(const FrequencyDecimals&, const FrequencyDecimals&) = default;
};

// The step of a linear axis: mantissa (1, 2 or 5) times 10^exponent Hz.
struct LinearStep {
    int mantissa = 1;
    std::int32_t exponent = 0;

    friend bool operator==(const LinearStep&, const LinearStep&) = default;
};

// A width that is not positive (or NaN) counts as 900 px in every function.
[[nodiscard]] MajorTicks frequency_major_ticks(Bounds bounds, float width);
[[nodiscard]] std::vector<float> frequency_grid_lines(Bounds bounds, float width);

// `value` with hz_decimals decimals, or value/1000 with khz_decimals
// decimals and "k" when that text reads 1000 or more.
[[nodiscard]] std::string format_frequency(float value, std::uint64_t hz_decimals,
                                           std::uint64_t khz_decimals);
// format_frequency without trailing zeros after the point.
[[nodiscard]] std::string format_frequency_label(float value, std::uint64_t hz_decimals,
                                                 std::uint64_t khz_decimals);
// The decimals (at most 6) that `value` needs in Hz and in kHz.
[[nodiscard]] FrequencyDecimals frequency_decimals(double value);

// The estimated advance of `text` in ems: digits 0.572, "-" 0.322, "k"
// 0.525, "." 0.263, anything else 0.6 (per byte), so labels and read-out
// boxes can be sized without measuring text.
[[nodiscard]] float label_advance_ems(std::string_view text);
// Estimated pixel width of a label at the axis font size.
[[nodiscard]] float label_width_estimate(std::string_view text);
// Minimum distance between the positions of two neighbouring labels.
[[nodiscard]] float label_spacing(std::string_view a, std::string_view b);

// The linear step for views narrower than half a decade; none otherwise.
[[nodiscard]] std::optional<LinearStep> plan_linear_ticks(Bounds bounds, float width);
// The multiples of the step inside the bounds, ascending.
[[nodiscard]] std::vector<float> linear_ticks(LinearStep step, Bounds bounds);
// Whole-number candidates in acceptance order, each at least `distance` px
// (or, with a label scale, the labels' own spacing) from those before it.
[[nodiscard]] std::vector<std::uint32_t>
select_log_ticks(float lo, float hi, float width, float distance, std::optional<float> label_scale);
// decade times each multiplier, skipping products beyond 32 bits.
[[nodiscard]] std::vector<std::uint32_t>
decade_multiples(std::uint32_t decade, std::initializer_list<std::uint32_t> multipliers);

} // namespace merovane::chart
