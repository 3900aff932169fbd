// Biquad coefficient files (the miniDSP and Sigma Studio forms) and their
// turn into custom EQ bands. Pure; any thread.
#pragma once

#include "dsp/eq_filter.h"

#include <optional>
#include <string_view>
#include <vector>

namespace merovane::filter_import {

// One section read from a file: b0, b1, b2, a1, a2 with a0 = 1, the
// denominator in the custom band's convention. Every value has a finite
// single-precision value.
struct CoefficientSection {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    friend bool operator==(const CoefficientSection&, const CoefficientSection&) = default;
};

// Groups of six lines: a name line, then five "label = value," lines read by
// position as b0, b1, b2, a1, a2; a1 and a2 change sign. None when a value
// line lacks '=', a value is not a finite number in single precision, or a
// group has fewer than five values.
[[nodiscard]] std::optional<std::vector<CoefficientSection>>
parse_minidsp_sections(std::string_view text);

// One untrimmed number per line up to the first empty line, five per section
// in stored order. None when a line is not a finite number in single
// precision, or when the numbers make no whole section. `left_over` receives how many
// numbers after the last whole section were dropped.
[[nodiscard]] std::optional<std::vector<CoefficientSection>>
parse_sigma_sections(std::string_view text, std::size_t* left_over = nullptr);

// Groups of four sections, each up to its first pass-through section (b0 = 1,
// the rest 0), become one enabled custom band each; a group that starts with
// a pass-through section gives none.
[[nodiscard]] std::vector<dsp::EqFilter>
sections_to_custom_filters(const std::vector<CoefficientSection>& sections);

} // namespace merovane::filter_import
