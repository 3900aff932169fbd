// The stability verdict of each filter stage the chart shows, which the
// filter editors turn into warnings.
#pragma once

#include "dsp/sample_rate.h"
#include "gui/widget/chart/chain_input.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace merovane::chart {

enum class StabilityVerdict : std::uint8_t {
    Stable = 0,     // no pole the unit runs lies outside the unit circle
    Unstable = 1,   // the worst section's class is unstable
    NoSections = 2, // nothing to check
};

// The class byte of a stage without sections.
inline constexpr std::uint8_t stability_class_none = 255;

struct StabilityEntry {
    StabilityVerdict verdict = StabilityVerdict::NoSections;
    // Seconds for the growing pole to rise by 60 dB; only for a radius above 1.
    std::optional<double> growth_time;
    std::uint64_t worst_section = 0;
    double pole_radius = 0.0;
    std::uint8_t stability_class = stability_class_none; // 0 stable, 1 marginal, 2 unstable

    friend bool operator==(const StabilityEntry&, const StabilityEntry&) = default;
};

// The verdict follows the class of the worst single-precision section, so a
// warning and its class never disagree: a pole exactly on the circle is
// unstable without a growth time, and a pole a zero cancels is stable
// whatever its radius. `rate` sets the growth time's sample period.
[[nodiscard]] StabilityEntry stage_stability(const ChainStage& stage, dsp::SampleRate rate);

struct EqStabilityReport {
    StabilityEntry new_filter; // NoSections when there is none
    std::vector<StabilityEntry> rows;
    friend bool operator==(const EqStabilityReport&, const EqStabilityReport&) = default;
};
struct CrossoverStabilityReport {
    StabilityEntry high_pass; // NoSections for a missing side
    StabilityEntry low_pass;
    friend bool operator==(const CrossoverStabilityReport&,
                           const CrossoverStabilityReport&) = default;
};
struct FirStabilityReport {
    friend bool operator==(const FirStabilityReport&, const FirStabilityReport&) = default;
};

using StabilityReport =
    std::variant<EqStabilityReport, CrossoverStabilityReport, FirStabilityReport>;

} // namespace merovane::chart
