// The stability classification of a list of second-order sections, and the
// texts that name an unstable section of a profile.
#pragma once

#include "dsp/section.h"
#include "dsp/stability.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dsp_protocol {

// Ordered: a higher value is worse.
enum class SectionStability : std::uint8_t {
    Stable = 0,
    Marginal = 1,
    Unstable = 2,
};

struct WorstSection {
    // 0-based position in the classified list.
    std::size_t index = 0;
    // The section's largest pole radius.
    double radius = 0.0;
    // Marginal or Unstable.
    SectionStability stability = SectionStability::Marginal;
    friend bool operator==(const WorstSection&, const WorstSection&) = default;
};

// The worst section of the list (the later one of equals), or none when the
// list is empty or every section is stable. A section whose dominant pole a
// zero cancels counts as stable whatever its radius.
[[nodiscard]] std::optional<WorstSection>
classify_section_stability(std::span<const dsp::SectionF32> sections);

// "filter 3" for the third EQ filter of a channel, "low-pass crossover" or
// "high-pass crossover".
[[nodiscard]] std::string section_label(const dsp::FilterSource& source);

// "Output 3 low-pass crossover, section 2": side, channel, label and section,
// each counted from 1.
[[nodiscard]] std::string unstable_section_text(const dsp::UnstableSection& section);

} // namespace dsp_protocol
