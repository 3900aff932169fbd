/*
 * Reads biquad coefficients from two text formats into sections, and packs sections into custom
 * equaliser filters of up to four each. Both parsers give the five values in the order b0, b1, b2,
 * a1, a2 with one sign convention, so the packing need not know the format. A single unreadable
 * number refuses the whole text.
 */
#include "gui/filter_import/coefficient_files.h"

#include "gui/filter_import/text_scan.h"

namespace merovane::filter_import {
namespace {

// A coefficient must survive the unit's single precision: a finite double
// beyond it (1e39) would become an infinity there.
std::optional<double> parse_coefficient(std::string_view text) {
    auto value = parse_decimal(text);
    if (!value || !dsp::narrow_to_f32(*value))
        return std::nullopt;
    return value;
}

// -0.0 and 0.0 both become +0.
double negate(double value) {
    return value == 0.0 ? 0.0 : -value;
}

// Such a section passes the signal on unchanged, as b0 is one and the rest are zero.
bool is_pass_through(const CoefficientSection& s) {
    return s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0;
}

} // namespace

std::optional<std::vector<CoefficientSection>> parse_minidsp_sections(std::string_view text) {
    const auto lines = split_lines(text);
    std::vector<CoefficientSection> sections;
    sections.reserve(80);
    // A section takes six lines: a heading, which is skipped unread, and five values. With twelve
    // lines the groups start at 0 and 6.
    for (std::size_t group = 0; group < lines.size(); group += 6) {
        double values[5] = {};
        std::size_t count = 0;
        for (std::size_t k = group + 1; k < lines.size() && k < group + 6; ++k) {
            std::string_view line = lines[k];
            const auto equals = line.find('=');
            if (equals == std::string_view::npos)
                return std::nullopt;
            // Of "b0=1.0," only "1.0" is left to be read.
            std::string_view value = line.substr(equals + 1);
            while (!value.empty() && value.back() == ',')
                value.remove_suffix(1);
            auto number = parse_coefficient(trim_white_space(value));
            if (!number)
                return std::nullopt;
            values[count++] = *number;
        }
        // Only a last group that is cut short can fail here.
        if (count != 5)
            return std::nullopt;
        // The two feedback values change sign, so 1.9 in the file is stored as -1.9. The other
        // parser takes its values as they stand.
        sections.push_back({values[0], values[1], values[2], negate(values[3]), negate(values[4])});
    }
    return sections;
}

std::optional<std::vector<CoefficientSection>> parse_sigma_sections(std::string_view text,
                                                                    std::size_t* left_over) {
    std::vector<double> numbers;
    for (std::string_view line : split_lines(text)) {
        if (line.empty())
            break;
        auto number = parse_coefficient(line);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
    }
    // Too few numbers for one section is refused: an empty success would
    // clear the channel's filters for a file that held none.
    if (numbers.size() < 5)
        return std::nullopt;
    // Twelve numbers make two sections and leave two over. The caller's count is written only on
    // success.
    const std::size_t whole = numbers.size() / 5;
    if (left_over)
        *left_over = numbers.size() - whole * 5;
    std::vector<CoefficientSection> sections;
    sections.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        const double* n = &numbers[i * 5];
        sections.push_back({n[0], n[1], n[2], n[3], n[4]});
    }
    return sections;
}

std::vector<dsp::EqFilter>
sections_to_custom_filters(const std::vector<CoefficientSection>& sections) {
    std::vector<dsp::EqFilter> filters;
    // Groups go by position: six sections fill one group of four and one of two.
    for (std::size_t group = 0; group < sections.size(); group += 4) {
        dsp::eq::Custom custom;
        for (std::size_t k = group; k < sections.size() && k < group + 4; ++k) {
            const auto& s = sections[k];
            // A pass-through section ends its group, and the next group still starts at its own
            // multiple of four.
            if (is_pass_through(s))
                break;
            // The parsers only hand over values with a finite single-precision
            // form, so the narrowing cannot fail here.
            auto narrowed = dsp::SecondOrderSection::narrow({s.b0, s.b1, s.b2, 1.0, s.a1, s.a2});
            if (!narrowed)
                break;
            custom.sections.push_back(*narrowed);
        }
        // A group that begins with a pass-through section yields no filter.
        if (!custom.sections.empty())
            filters.emplace_back(std::move(custom));
    }
    return filters;
}

} // namespace merovane::filter_import
