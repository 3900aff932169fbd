// A typed filter coefficient: the text being edited beside its committed
// value, and the canonical text every coefficient is written in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::filter_import {

// Shortest round-trip digits; positional with at least one fraction digit
// when the leading digit's exponent is -5..=15 ("1.0", "0.00001"), else
// scientific with a signed exponent ("1e+16", "1.5e-6"); "0.0" and "-0.0".
[[nodiscard]] std::string canonical_coefficient_text(double value);

// One coefficient field. After a reset or a commit: text is the canonical
// text of value, valid and not modified.
struct CoefficientValue {
    std::string text = "0.0";
    double value = 0.0;
    // The text reads as a number with a finite single-precision value, or is
    // one of the partial texts "", ".", "-", "-.".
    bool valid = true;
    // The text is not exactly the canonical text of value.
    bool modified = false;

    [[nodiscard]] static CoefficientValue of(double value);
    friend bool operator==(const CoefficientValue&, const CoefficientValue&) = default;
};

// Applies a new text typed into the field. A text with a character other
// than digits, '-', '.' and 'e' (after lower-casing), a '-' past the first
// character, a second '.' or a second 'e' is dropped. The committed value
// never changes here.
void edit_coefficient(CoefficientValue& field, std::string_view new_text);

// Throws the typed text away.
void reset_coefficient(CoefficientValue& field);

// Takes the text as the new value when it reads as a finite number with a
// finite single-precision value (the partial texts give 0.0 or -0.0), else
// keeps the old value; the text becomes canonical either way.
void commit_coefficient(CoefficientValue& field);

// The strict reading of a coefficient text, signed exponents included; none
// for anything else (the words inf and nan parse to non-finite values, which
// are returned as such so the caller can tell them from a syntax error).
[[nodiscard]] std::optional<double> read_coefficient_text(std::string_view text);

// One custom section's five fields: b0, b1, b2, a1, a2.
struct CustomSection {
    std::array<CoefficientValue, 5> coefficients{
        CoefficientValue::of(1.0), CoefficientValue::of(0.0), CoefficientValue::of(0.0),
        CoefficientValue::of(0.0), CoefficientValue::of(0.0)};
    friend bool operator==(const CustomSection&, const CustomSection&) = default;
};

// The custom band as edited: 1 to 4 sections and the one shown.
struct CustomParams {
    std::vector<CustomSection> sections{CustomSection{}};
    std::uint8_t current = 0;
    friend bool operator==(const CustomParams&, const CustomParams&) = default;
};

} // namespace merovane::filter_import
