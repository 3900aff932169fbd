/*
 * Keeps an editable coefficient as text beside its last committed number. An edit changes the text
 * and its flags and leaves the number alone; a commit takes over the number if it can be stored,
 * then rewrites the text in canonical form. That form also decides whether a field counts as
 * modified, so changing how numbers are written changes the flag too.
 */
#include "gui/filter_import/coefficient_value.h"

#include "dsp/section.h"
#include "gui/filter_import/text_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace merovane::filter_import {
namespace {

// Ignores case for ASCII letters in the text only, so the word must be given in lower case.
bool is_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// The partial texts a user passes through while typing a number.
std::optional<double> partial_value(std::string_view text) {
    if (text.empty() || text == ".")
        return 0.0;
    if (text == "-" || text == "-.")
        return -0.0;
    return std::nullopt;
}

// A value the unit can hold: finite, and finite in single precision.
bool storable(double value) {
    return dsp::narrow_to_f32(value).has_value();
}

} // namespace

std::string canonical_coefficient_text(double value) {
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "inf" : "-inf");
    // The shortest form that reads back as the same double has at most 17 digits, so the buffer is
    // large enough and the error needs no check.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific);
    std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string out = value < 0 ? "-" : "";
    // Exponents from -5 to 15 are written out in plain notation, others in scientific.
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            out += "0.";
            // For 0.00123 the digits are "123" and the exponent is -3, so two zeros go in between.
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const auto integer = static_cast<std::size_t>(exponent) + 1;
            // 1500 has the digits "15" and four integer places, giving "1500.0"; 12.5 has "125"
            // and two places, giving "12.5".
            if (digits.size() <= integer) {
                out += digits;
                out.append(integer - digits.size(), '0');
                out += ".0";
            } else {
                out += digits.substr(0, integer);
                out += '.';
                out += digits.substr(integer);
            }
        }
        return out;
    }
    // 1.5e-7 comes out as "1.5e-7" and 1e20 as "1e+20", without a padded exponent.
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
}

std::optional<double> read_coefficient_text(std::string_view text) {
    std::string_view unsigned_part = text;
    bool negative = false;
    if (!unsigned_part.empty() && (unsigned_part[0] == '+' || unsigned_part[0] == '-')) {
        negative = unsigned_part[0] == '-';
        unsigned_part.remove_prefix(1);
    }
    if (is_word(unsigned_part, "inf") || is_word(unsigned_part, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (is_word(unsigned_part, "nan"))
        return std::nan("");
    return read_decimal(text);
}

CoefficientValue CoefficientValue::of(double value) {
    return CoefficientValue{canonical_coefficient_text(value), value, true, false};
}

// Text that is refused returns before anything is assigned, so the field keeps its last accepted
// text and flags.
void edit_coefficient(CoefficientValue& field, std::string_view new_text) {
    std::string text(new_text);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (text.find_first_not_of("0123456789-.e") != std::string::npos)
        return;
    if (text.find('-', 1) != std::string::npos)
        return;
    if (std::count(text.begin(), text.end(), '.') > 1 ||
        std::count(text.begin(), text.end(), 'e') > 1)
        return;
    field.text = text;
    if (auto number = read_coefficient_text(text)) {
        field.valid = storable(*number);
        // Unmodified means the text is exactly what a reset would write. With 0.5 stored, "0.50"
        // has the same value and still counts as modified.
        field.modified =
            !(field.valid && *number == field.value && canonical_coefficient_text(*number) == text);
    } else if (partial_value(text)) {
        // A lone "-" or an empty field is not shown as an error, as the user may still be typing.
        field.valid = true;
        field.modified = true;
    } else {
        field.valid = false;
        field.modified = true;
    }
}

void reset_coefficient(CoefficientValue& field) {
    field = CoefficientValue::of(field.value);
}

// Text that is unreadable or too large leaves the number as it was, and the reset then brings the
// old text back. With 0.5 stored, committing "1e39" shows "0.5" again.
void commit_coefficient(CoefficientValue& field) {
    if (auto number = read_coefficient_text(field.text)) {
        if (storable(*number))
            field.value = *number;
    } else if (auto partial = partial_value(field.text)) {
        field.value = *partial;
    }
    reset_coefficient(field);
}

} // namespace merovane::filter_import
