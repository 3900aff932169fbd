// The crossover designer: a low- or high-pass IIR crossover of a profile,
// designed into second-order sections at the unit's rate.
#pragma once

#include "base/enum_text.h"
#include "base/result.h"
#include "dsp/analog_prototype.h"
#include "dsp/sample_rate.h"
#include "dsp/section.h"
#include "dsp/units.h"
#include "dsp/zpk.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace dsp {

// The side of a crossover.
enum class FilterPass : std::uint8_t { LowPass = 0, HighPass = 1 };
inline constexpr std::array<base::EnumText<FilterPass>, 2> filter_pass_texts = {{
    {FilterPass::LowPass, "low-pass"},
    {FilterPass::HighPass, "high-pass"},
}};
static_assert(base::tabled_in_order(filter_pass_texts, FilterPass::HighPass));
[[nodiscard]] constexpr std::string_view to_string(FilterPass pass) {
    return base::text_in(filter_pass_texts, pass);
}

// The crossover shapes; the values are the profile's shape codes.
enum class CrossoverShape : std::uint8_t {
    Bessel = 0,
    Butterworth = 1,
    Chebyshev1 = 2,
    Chebyshev2 = 3,
    LinkwitzRiley = 4,
};
inline constexpr std::array<base::EnumText<CrossoverShape>, 5> crossover_shape_texts = {{
    {CrossoverShape::Bessel, "Bessel"},
    {CrossoverShape::Butterworth, "Butterworth"},
    {CrossoverShape::Chebyshev1, "Chebyshev1"},
    {CrossoverShape::Chebyshev2, "Chebyshev2"},
    {CrossoverShape::LinkwitzRiley, "Linkwitz-Riley"},
}};
static_assert(base::tabled_in_order(crossover_shape_texts, CrossoverShape::LinkwitzRiley));
[[nodiscard]] constexpr std::string_view to_string(CrossoverShape shape) {
    return base::text_in(crossover_shape_texts, shape);
}

// One crossover of an output channel, in the profile's units. The designer
// relies on the profile's ranges: frequency 100..=400,000 (0.1 Hz); slope the
// order index 0..=7 (order 1..8), for Linkwitz-Riley the order index 0..=3 of
// its Butterworth half; `parameter` the Chebyshev1 ripple in 0.01 dB
// (1..=500) or the Chebyshev2 attenuation in 0.1 dB (200..=1,200), unread for
// the other shapes; `normalisation` read for Bessel only. `enabled` is the
// band's flag, which the designer does not read.
struct Crossover {
    CrossoverShape shape = CrossoverShape::Butterworth;
    std::uint8_t slope = 1;
    BesselNormalisation normalisation = BesselNormalisation::Magnitude;
    std::uint32_t frequency = 10000;
    std::uint32_t parameter = 0;
    bool enabled = true;

    friend bool operator==(const Crossover&, const Crossover&) = default;
};

// How many sections the crossover designs to: 1, 1, 2, 2, 3, 3, 4, 4 by
// slope index, for Linkwitz-Riley 2 (slope 0, 1) or 4 (slope 2, 3).
[[nodiscard]] std::size_t crossover_section_count(const Crossover& crossover);

// Every designer here takes the crossover, then the side, then the rate.

// The crossover's sections in double precision (a0 = 1), in cascade order:
// the prototype of its shape, scaled, transformed and paired into sections;
// Linkwitz-Riley is the Butterworth list appended to itself. Parameters
// outside the ranges above are an invariant violation.
[[nodiscard]] std::vector<Section> design_crossover_sections(const Crossover& crossover,
                                                             FilterPass pass, SampleRate rate);

// The same design narrowed to single precision, with the failure style of
// `eq_filter_sections`: a coefficient without a finite single-precision value
// is reported (within the ranges it cannot happen).
[[nodiscard]] base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
design_crossover(const Crossover& crossover, FilterPass pass, SampleRate rate);

// What the crossover editor draws: the design in both precisions and the
// editor's flag, passed through.
struct CrossoverStage {
    std::vector<Section> sections;
    std::vector<SecondOrderSection> sections_f32;
    std::uint8_t flag = 0;

    friend bool operator==(const CrossoverStage&, const CrossoverStage&) = default;
};

// The editor form: none when the editor selects no shape; failures as
// `design_crossover`.
[[nodiscard]] base::Result<std::optional<CrossoverStage>, InvalidCoefficient>
design_crossover_stage(const std::optional<Crossover>& crossover, FilterPass pass, SampleRate rate,
                       std::uint8_t flag);

// The analog-to-digital steps: prewarping at `fc` (the sampling frequency
// normalised to 2), the low-pass or high-pass transform, the bilinear
// transform and the pairing of roots into sections.
[[nodiscard]] std::vector<Section> design_sections(Zpk prototype, FilterPass pass, Hertz fc,
                                                   SampleRate rate);

} // namespace dsp
