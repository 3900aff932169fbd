/*
 * Judges a stage by the pole radii of its device sections, naming the section that decides the
 * verdict and, for an unstable one, how quickly its response grows.
 */
#include "gui/widget/chart/chain_stability.h"

#include "dsp/stability.h"
#include "dsp_protocol/section_stability.h"

#include <algorithm>
#include <cmath>

namespace merovane::chart {

StabilityEntry stage_stability(const ChainStage& stage, dsp::SampleRate rate) {
    StabilityEntry entry;
    if (stage.device_sections.empty())
        return entry;
    const auto worst = dsp_protocol::classify_section_stability(stage.device_sections);
    if (!worst) {
        // Every section is stable: report the largest radius among them.
        entry.verdict = StabilityVerdict::Stable;
        entry.stability_class = 0;
        for (std::size_t i = 0; i < stage.device_sections.size(); ++i) {
            const double r = dsp::pole_radius(stage.device_sections[i]);
            // The first radius is taken whatever the default was; the strict comparison keeps the
            // earliest section on a tie.
            if (i == 0 || r > entry.pole_radius) {
                entry.pole_radius = r;
                entry.worst_section = i;
            }
        }
        return entry;
    }
    entry.worst_section = worst->index;
    entry.pole_radius = worst->radius;
    entry.stability_class = static_cast<std::uint8_t>(worst->stability);
    // Classes other than Unstable share the Stable verdict; stability_class keeps the distinction.
    entry.verdict = worst->stability == dsp_protocol::SectionStability::Unstable
                        ? StabilityVerdict::Unstable
                        : StabilityVerdict::Stable;
    if (entry.verdict == StabilityVerdict::Unstable && worst->radius > 1.0 &&
        std::isfinite(worst->radius)) {
        const double fs = dsp::sample_rate_hz(rate);
        // A radius above 1 makes the logarithm, and so the divisor, positive. A radius of 1.001 at
        // 48000 Hz gives about 6.908 / 47.98 = 0.144 seconds.
        entry.growth_time = 6.907755278982137 / (std::log(worst->radius) * fs);
    }
    return entry;
}

} // namespace merovane::chart
