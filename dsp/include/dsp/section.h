// Second-order sections in double precision (as designed) and in single
// precision (as the unit runs them and profiles store them), and the checked
// narrowing between the two.
#pragma once

#include "base/enum_text.h"
#include "base/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dsp {

// One section in double precision: H(z) = (b0 + b1 z^-1 + b2 z^-2) /
// (a0 + a1 z^-1 + a2 z^-2). Every designer of this library returns a0 = 1.
struct Section {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;

    friend bool operator==(const Section&, const Section&) = default;
};

// Names the five stored coefficients, in their stored order.
enum class Coefficient : std::uint8_t { B0 = 0, B1 = 1, B2 = 2, A1 = 3, A2 = 4 };
inline constexpr std::array<base::EnumText<Coefficient>, 5> coefficient_texts = {{
    {Coefficient::B0, "b0"},
    {Coefficient::B1, "b1"},
    {Coefficient::B2, "b2"},
    {Coefficient::A1, "a1"},
    {Coefficient::A2, "a2"},
}};
static_assert(base::tabled_in_order(coefficient_texts, Coefficient::A2));
[[nodiscard]] constexpr std::string_view to_string(Coefficient coefficient) {
    return base::text_in(coefficient_texts, coefficient);
}

// A coefficient that has no finite single-precision value: infinite, NaN, or
// a finite double beyond the single-precision range (1e39 typed into a custom
// row, say). `section` is the section's position in the list being narrowed
// (0 when a single section is checked).
struct InvalidCoefficient {
    std::size_t section = 0;
    Coefficient coefficient = Coefficient::B0;
    double value = 0.0;

    friend bool operator==(const InvalidCoefficient&, const InvalidCoefficient&) = default;
};

// "coefficient a1 of section 3 is not a finite single-precision value (1e+39)";
// the section is counted from 1.
[[nodiscard]] std::string describe(const InvalidCoefficient& error);

// Rounds `value` to the nearest float when it has a finite single-precision
// value; none for NaN, infinities and magnitudes beyond FLT_MAX. Never UB.
[[nodiscard]] std::optional<float> narrow_to_f32(double value);

// One section in single precision: b0, b1, b2, a1, a2 with a0 = 1 implied.
// Every coefficient is finite: the checked factories are the only way to set
// them, so a section read from a file or typed by the user cannot carry an
// infinity or NaN into a design or a stability check. Default: the identity.
class SecondOrderSection {
public:
    constexpr SecondOrderSection() = default;

    // Checks that every value is finite.
    [[nodiscard]] static base::Result<SecondOrderSection, InvalidCoefficient>
    make(float b0, float b1, float b2, float a1, float a2);

    // Narrows b0, b1, b2, a1, a2 of `section` (a0 is dropped, not divided
    // out: designers already return a0 = 1).
    [[nodiscard]] static base::Result<SecondOrderSection, InvalidCoefficient>
    narrow(const Section& section);

    [[nodiscard]] constexpr float b0() const { return b0_; }
    [[nodiscard]] constexpr float b1() const { return b1_; }
    [[nodiscard]] constexpr float b2() const { return b2_; }
    [[nodiscard]] constexpr float a1() const { return a1_; }
    [[nodiscard]] constexpr float a2() const { return a2_; }

    // b0, b1, b2, a1, a2 in that order.
    [[nodiscard]] constexpr std::array<float, 5> coefficients() const {
        return {b0_, b1_, b2_, a1_, a2_};
    }

    // The same section in double precision with a0 = 1.
    [[nodiscard]] constexpr Section widen() const { return {b0_, b1_, b2_, 1.0, a1_, a2_}; }

    friend bool operator==(const SecondOrderSection&, const SecondOrderSection&) = default;

private:
    constexpr SecondOrderSection(float b0, float b1, float b2, float a1, float a2)
        : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}

    float b0_ = 1.0f;
    float b1_ = 0.0f;
    float b2_ = 0.0f;
    float a1_ = 0.0f;
    float a2_ = 0.0f;
};

// The profile format's name for the same thing.
using SectionF32 = SecondOrderSection;

// Narrows every section, in order. The first coefficient without a finite
// single-precision value is reported with its section's position; the list is
// never cut short on success. An empty list yields an empty list.
[[nodiscard]] base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
sections_to_f32(const std::vector<Section>& sections);

} // namespace dsp
