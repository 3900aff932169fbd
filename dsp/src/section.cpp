/*
 * Turns double-precision filter coefficients into single precision, failing with the offending
 * coefficient instead of storing a value that a float cannot represent. Both factories pass their
 * five values to narrow_all, which converts them with narrow_to_f32 and stops at the first
 * refusal. They know no position in a list and report section 0; sections_to_f32 overwrites that
 * index with the real one.
 */
#include "dsp/section.h"

#include <cfloat>
#include <cmath>
#include <fmt/format.h>

namespace dsp {

std::string describe(const InvalidCoefficient& error) {
    return fmt::format("coefficient {} of section {} is not a finite single-precision value ({})",
                       to_string(error.coefficient), error.section + 1, error.value);
}

// Underflow is accepted: 1e-50 becomes 0.0f and still counts as a value.
std::optional<float> narrow_to_f32(double value) {
    // A double beyond FLT_MAX has no float to round to; casting it is UB.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX))
        return std::nullopt;
    return static_cast<float>(value);
}

namespace {

base::Result<std::array<float, 5>, InvalidCoefficient>
narrow_all(const std::array<double, 5>& values, std::size_t section) {
    std::array<float, 5> out{};
    // The position is cast to Coefficient, so callers must list b0, b1, b2, a1, a2 in that order;
    // index 3 reports a1.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto narrowed = narrow_to_f32(values[i]);
        if (!narrowed)
            return base::Err(InvalidCoefficient{section, static_cast<Coefficient>(i), values[i]});
        out[i] = *narrowed;
    }
    return out;
}

} // namespace

base::Result<SecondOrderSection, InvalidCoefficient>
SecondOrderSection::make(float b0, float b1, float b2, float a1, float a2) {
    const auto c = BASE_TRY(narrow_all({b0, b1, b2, a1, a2}, 0));
    return SecondOrderSection(c[0], c[1], c[2], c[3], c[4]);
}

// a0 is not read, so the result describes the same filter when a0 is 1.
base::Result<SecondOrderSection, InvalidCoefficient>
SecondOrderSection::narrow(const Section& section) {
    const auto c =
        BASE_TRY(narrow_all({section.b0, section.b1, section.b2, section.a1, section.a2}, 0));
    return SecondOrderSection(c[0], c[1], c[2], c[3], c[4]);
}

base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
sections_to_f32(const std::vector<Section>& sections) {
    std::vector<SecondOrderSection> out;
    out.reserve(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        auto narrowed = SecondOrderSection::narrow(sections[i]);
        if (!narrowed.has_value()) {
            auto error = narrowed.error();
            error.section = i;
            return base::Err(error);
        }
        out.push_back(*narrowed);
    }
    return out;
}

} // namespace dsp
