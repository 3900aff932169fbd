// The single-precision stability check of designed sections.
#pragma once

#include "base/enum_text.h"
#include "dsp/crossover.h"
#include "dsp/section.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dsp {

// An EQ band, by its position in the channel's EQ list (from 0).
struct EqFilterSource {
    std::uint64_t index = 0;
    friend bool operator==(const EqFilterSource&, const EqFilterSource&) = default;
};

// A crossover, by its side.
struct CrossoverSource {
    FilterPass pass = FilterPass::LowPass;
    friend bool operator==(const CrossoverSource&, const CrossoverSource&) = default;
};

// Where a checked section list comes from.
using FilterSource = std::variant<EqFilterSource, CrossoverSource>;

enum class ChannelSide : std::uint8_t { Input = 0, Output = 1 };
inline constexpr std::array<base::EnumText<ChannelSide>, 2> channel_side_texts = {{
    {ChannelSide::Input, "Input"},
    {ChannelSide::Output, "Output"},
}};
static_assert(base::tabled_in_order(channel_side_texts, ChannelSide::Output));
[[nodiscard]] constexpr std::string_view to_string(ChannelSide side) {
    return base::text_in(channel_side_texts, side);
}

// One section whose largest pole magnitude is 1 or more in single precision.
// `channel` and `section` count from 0; `section` is the position in the
// checked list, cancelled and stable sections included.
struct UnstableSection {
    FilterSource source;
    std::uint64_t channel = 0;
    std::uint64_t section = 0;
    ChannelSide side = ChannelSide::Output;
    double pole_radius = 0.0;

    friend bool operator==(const UnstableSection&, const UnstableSection&) = default;
};

// "Output 2 high-pass crossover, section 1", "Input 1 filter 3, section 2":
// side, channel, source and section, each counted from 1.
[[nodiscard]] std::string describe(const UnstableSection& report);

// The reports for `sections`, in section order; empty when all are stable.
// A section whose dominant pole a zero cancels is never reported.
[[nodiscard]] std::vector<UnstableSection>
unstable_sections(const std::vector<SecondOrderSection>& sections, ChannelSide side,
                  std::uint64_t channel, const FilterSource& source);

// The largest pole magnitude of the section, in double precision.
[[nodiscard]] double pole_radius(const SecondOrderSection& section);

// True when a zero of the section lies strictly within 1e-4 (Euclidean
// distance) of its dominant pole (the root of z^2 + a1 z + a2 of larger
// modulus, the first on a tie). In double precision on the stored values.
[[nodiscard]] bool pole_cancelled_by_zero(const SecondOrderSection& section);

} // namespace dsp
