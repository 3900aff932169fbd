#include "gui/filter_import/filter_file.h"

#include "dsp/numeric.h"
#include "gui/filter_import/coefficient_files.h"
#include "gui/filter_import/text_scan.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace merovane::filter_import {
namespace {

using dsp::CrossoverShape;

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What one filter line becomes.
enum class Side : std::uint8_t { High, Low };
struct CrossoverLine {
    Side side;
    dsp::Crossover crossover;
};
using LineResult = std::variant<dsp::EqFilter, CrossoverLine>;

// A line's tokens, counted from 1 as the formats number them.
class Tokens {
public:
    explicit Tokens(std::vector<std::string_view> tokens) : tokens_(std::move(tokens)) {}
    [[nodiscard]] std::size_t size() const { return tokens_.size(); }
    [[nodiscard]] std::string_view at(std::size_t position) const { return tokens_[position - 1]; }

private:
    std::vector<std::string_view> tokens_;
};

// The kinds a filter line can describe, whatever its form's type names.
enum class LineKind : std::uint8_t {
    Peak,
    RbjShelf,
    QShelf,
    Notch,
    NotchQ,
    AllPassQ,
    LinkwitzTransform,
    SlopeShelf,
    Crossover,
};

// Where a kind's values stand in one form's token list.
struct Layout {
    std::size_t frequency = 0;
    std::size_t gain = 0;
    std::size_t q = 0;
    std::size_t slope = 0;
    std::size_t shape = 0;
    std::size_t fp = 0;
    std::size_t qp = 0;
};

struct TypeEntry {
    std::string_view name;
    LineKind kind;
    bool low;                          // low shelf or low-pass side
    std::array<std::size_t, 2> counts; // accepted token counts (equal when one)
    Layout at;
};

// Plain REW settings: token positions after the type.
constexpr std::array<TypeEntry, 13> rew_types{{
    {"PK", LineKind::Peak, false, {8, 8}, {.frequency = 2, .gain = 5, .q = 8}},
    {"HS", LineKind::RbjShelf, false, {6, 6}, {.frequency = 2, .gain = 5}},
    {"LS", LineKind::RbjShelf, true, {6, 6}, {.frequency = 2, .gain = 5}},
    {"HS Q", LineKind::QShelf, false, {8, 8}, {.frequency = 2, .gain = 5, .q = 8}},
    {"LS Q", LineKind::QShelf, true, {8, 8}, {.frequency = 2, .gain = 5, .q = 8}},
    {"Notch", LineKind::Notch, false, {3, 3}, {.frequency = 2}},
    {"Notch Q", LineKind::NotchQ, false, {5, 5}, {.frequency = 2, .q = 5}},
    {"All pass", LineKind::AllPassQ, false, {5, 5}, {.frequency = 2, .q = 5}},
    {"L-T", LineKind::LinkwitzTransform, false, {9, 9}, {.frequency = 2, .q = 5, .fp = 7, .qp = 9}},
    {"High shelf", LineKind::SlopeShelf, false, {8, 9}, {.frequency = 2, .gain = 5, .slope = 8}},
    {"Low shelf", LineKind::SlopeShelf, true, {8, 9}, {.frequency = 2, .gain = 5, .slope = 8}},
    {"High pass", LineKind::Crossover, false, {7, 8}, {.frequency = 2, .slope = 7, .shape = 5}},
    {"Low pass", LineKind::Crossover, true, {7, 8}, {.frequency = 2, .slope = 7, .shape = 5}},
}};

// Formatted REW settings: field positions; counts are of the parameters
// after the four leading fields.
constexpr std::array<TypeEntry, 13> formatted_types{{
    {"PK", LineKind::Peak, false, {4, 4}, {.frequency = 5, .gain = 6, .q = 7}},
    {"HS", LineKind::RbjShelf, false, {2, 2}, {.frequency = 5, .gain = 6}},
    {"LS", LineKind::RbjShelf, true, {2, 2}, {.frequency = 5, .gain = 6}},
    {"HS_Q", LineKind::QShelf, false, {3, 3}, {.frequency = 5, .gain = 6, .q = 7}},
    {"LS_Q", LineKind::QShelf, true, {3, 3}, {.frequency = 5, .gain = 6, .q = 7}},
    {"Notch", LineKind::Notch, false, {1, 1}, {.frequency = 5}},
    {"Notch_Q", LineKind::NotchQ, false, {3, 3}, {.frequency = 5, .q = 7}},
    {"All_pass", LineKind::AllPassQ, false, {3, 3}, {.frequency = 5, .q = 7}},
    {"L-T", LineKind::LinkwitzTransform, false, {4, 4}, {.frequency = 5, .q = 6, .fp = 7, .qp = 8}},
    {"High_shelf", LineKind::SlopeShelf, false, {3, 3}, {.frequency = 5, .gain = 6, .slope = 7}},
    {"Low_shelf", LineKind::SlopeShelf, true, {3, 3}, {.frequency = 5, .gain = 6, .slope = 7}},
    {"High_pass", LineKind::Crossover, false, {3, 3}, {.frequency = 5, .slope = 7, .shape = 6}},
    {"Low_pass", LineKind::Crossover, true, {3, 3}, {.frequency = 5, .slope = 7, .shape = 6}},
}};

const TypeEntry* find_type(const std::array<TypeEntry, 13>& table, std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

std::optional<CrossoverShape> parse_shape(std::string_view token) {
    if (token == "BE")
        return CrossoverShape::Bessel;
    if (token == "BU")
        return CrossoverShape::Butterworth;
    if (token == "L-R")
        return CrossoverShape::LinkwitzRiley;
    return std::nullopt;
}

// The line's values by its entry; none when a value fails its rule.
std::optional<LineResult> read_line(const TypeEntry& entry, const Tokens& t, bool enabled) {
    const Layout& at = entry.at;
    auto frequency = parse_frequency(t.at(at.frequency));
    if (!frequency)
        return std::nullopt;
    auto gain = [&] { return parse_gain(t.at(at.gain)); };
    auto q = [&] { return parse_q(t.at(at.q)); };
    switch (entry.kind) {
    case LineKind::Peak: {
        auto g = gain();
        auto qv = q();
        if (!g || !qv)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::Peak{enabled, *frequency, *g, *qv});
    }
    case LineKind::RbjShelf: {
        auto g = gain();
        if (!g)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::ShelfRbj{enabled, *frequency, *g, entry.low});
    }
    case LineKind::QShelf: {
        auto g = gain();
        auto qv = q();
        if (!g || !qv)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::ShelfQ{enabled, *frequency, *g, *qv, entry.low});
    }
    case LineKind::Notch:
        return dsp::EqFilter(dsp::eq::Notch{enabled, *frequency, 30000});
    case LineKind::NotchQ: {
        auto qv = q();
        if (!qv)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::Notch{enabled, *frequency, *qv});
    }
    case LineKind::AllPassQ: {
        auto qv = q();
        if (!qv)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::AllPassQ{enabled, *frequency, *qv});
    }
    case LineKind::LinkwitzTransform: {
        auto q0 = q();
        auto fp = parse_frequency(t.at(at.fp));
        auto qp = parse_q(t.at(at.qp));
        if (!q0 || !fp || !qp)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::LinkwitzTransform{enabled, *frequency, *fp, *q0, *qp});
    }
    case LineKind::SlopeShelf: {
        auto g = gain();
        auto slope = parse_slope(t.at(at.slope), false);
        if (!g || !slope)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::Shelf{enabled, *frequency, *g, *slope, entry.low});
    }
    case LineKind::Crossover: {
        auto shape = parse_shape(t.at(at.shape));
        if (!shape)
            return std::nullopt;
        auto slope = parse_slope(t.at(at.slope), *shape == CrossoverShape::LinkwitzRiley);
        if (!slope)
            return std::nullopt;
        dsp::Crossover crossover;
        crossover.shape = *shape;
        crossover.slope = *slope;
        crossover.normalisation = dsp::BesselNormalisation::Magnitude;
        crossover.frequency = *frequency;
        crossover.parameter = 0;
        crossover.enabled = enabled;
        return LineResult(CrossoverLine{entry.low ? Side::Low : Side::High, crossover});
    }
    }
    return std::nullopt;
}

// Adds one line's result: the first crossover of a side is kept; a later one
// is dropped and its side's marker put at the front, once.
void add_result(ImportedFilters& out, LineResult result) {
    if (auto* filter = std::get_if<dsp::EqFilter>(&result)) {
        out.eq_filters.push_back(std::move(*filter));
        return;
    }
    auto& line = std::get<CrossoverLine>(result);
    auto& slot = line.side == Side::High ? out.high_pass : out.low_pass;
    if (!slot) {
        slot = line.crossover;
        return;
    }
    const ImportException marker = line.side == Side::High
                                       ? ImportException(exception::ExtraHighPass{})
                                       : ImportException(exception::ExtraLowPass{});
    if (std::find(out.exceptions.begin(), out.exceptions.end(), marker) == out.exceptions.end())
        out.exceptions.insert(out.exceptions.begin(), marker);
}

bool count_accepted(const TypeEntry& entry, std::size_t count) {
    return count == entry.counts[0] || count == entry.counts[1];
}

ImportOutcome parse_rew(std::string_view text, bool skip_disabled) {
    const auto malformed = [] { return ImportOutcome(base::Err(import_error::Rew{})); };
    const auto lines = split_lines(text);
    if (lines.size() < 8)
        return malformed();
    if (lines[7] != "Equaliser: Extended")
        return ImportOutcome(base::Err(import_error::Rew{std::string(lines[7])}));
    ImportedFilters out;
    for (std::size_t i = 9; i < lines.size() && starts_with(lines[i], "Filter"); ++i) {
        const std::string_view line = lines[i];
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return malformed();
        const std::string_view rest = trim_white_space(line.substr(colon + 1));
        if (starts_with(rest, "OFF None") || starts_with(rest, "ON  None"))
            continue;
        if (skip_disabled && starts_with(rest, "OFF"))
            continue;
        const bool enabled = starts_with(rest, "ON");
        if (rest.size() < 4 || (rest.size() > 4 && is_continuation_byte(rest[4])))
            return malformed();
        const std::string_view after_state = rest.substr(4);
        const auto gap = after_state.find("  ");
        if (gap == std::string_view::npos)
            return malformed();
        const std::string_view type = after_state.substr(0, gap);
        const TypeEntry* entry = find_type(rew_types, type);
        if (!entry) {
            out.exceptions.emplace_back(exception::UnsupportedType{std::string(type)});
            continue;
        }
        const Tokens tokens(split_white_space(after_state.substr(gap + 2)));
        if (!count_accepted(*entry, tokens.size()))
            return malformed();
        auto result = read_line(*entry, tokens, enabled);
        if (!result)
            return malformed();
        add_result(out, std::move(*result));
    }
    return out;
}

ImportOutcome parse_formatted_rew(std::string_view text, bool skip_disabled) {
    const auto fail = [] { return ImportOutcome(base::Err(import_error::FormattedRew{})); };
    auto lines = split_lines(text);
    const auto block_end = std::find(lines.begin(), lines.end(), std::string_view{});
    lines.erase(block_end, lines.end());
    if (lines.size() < 4 || lines[1] != "Extended")
        return fail();
    ImportedFilters out;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const char separator = line.find(',') != std::string_view::npos ? ',' : ' ';
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(separator, start);
            if (end == std::string_view::npos)
                end = line.size();
            const std::string_view piece = trim_white_space(line.substr(start, end - start));
            if (!piece.empty())
                fields.push_back(piece);
            start = end + 1;
        }
        if (fields.size() < 4)
            return fail();
        const bool enabled = fields[1] == "True";
        const std::string_view type = fields[3];
        if (type == "None")
            continue;
        if (!enabled && skip_disabled)
            continue;
        const TypeEntry* entry = find_type(formatted_types, type);
        if (!entry) {
            out.exceptions.emplace_back(exception::UnsupportedType{std::string(type)});
            continue;
        }
        if (!count_accepted(*entry, fields.size() - 4))
            return fail();
        auto result = read_line(*entry, Tokens(std::move(fields)), enabled);
        if (!result)
            return fail();
        add_result(out, std::move(*result));
    }
    return out;
}

} // namespace

std::optional<std::uint32_t> parse_frequency(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x || std::signbit(*x))
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::uint32_t>(*x * 10.0);
    if (v < 100 || v > 400000)
        return std::nullopt;
    return v;
}

std::optional<std::int16_t> parse_gain(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x)
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::int16_t>(*x * 10.0);
    if (v < -1200 || v > 300)
        return std::nullopt;
    return v;
}

std::optional<std::uint16_t> parse_q(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x || std::signbit(*x))
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::uint16_t>(std::round(*x * 1000.0));
    if (v < 100 || v > 50000)
        return std::nullopt;
    return v;
}

std::optional<std::uint8_t> parse_slope(std::string_view token, bool linkwitz_riley) {
    constexpr std::string_view unit = "dB/Oct";
    while (token.size() >= unit.size() && token.substr(token.size() - unit.size()) == unit)
        token.remove_suffix(unit.size());
    constexpr std::array<std::string_view, 8> slopes{"6", "12", "18", "24", "30", "36", "42", "48"};
    constexpr std::array<std::string_view, 4> lr_slopes{"12", "24", "36", "48"};
    if (linkwitz_riley) {
        for (std::size_t i = 0; i < lr_slopes.size(); ++i)
            if (token == lr_slopes[i])
                return static_cast<std::uint8_t>(i);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < slopes.size(); ++i)
        if (token == slopes[i])
            return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

ImportOutcome parse_filter_file(std::string_view text, bool skip_disabled) {
    if (text.size() >= 6 && starts_with(text, "biquad")) {
        auto sections = parse_minidsp_sections(text);
        if (!sections)
            return base::Err(import_error::MiniDsp{});
        ImportedFilters out;
        out.eq_filters = sections_to_custom_filters(*sections);
        return out;
    }
    if (text.size() >= 6 && starts_with(text, "Filter"))
        return parse_rew(text, skip_disabled);
    if (text.size() >= 5 && starts_with(text, "Notes"))
        return parse_formatted_rew(text, skip_disabled);
    if (text.size() < 2 || (text.size() > 2 && is_continuation_byte(text[2])))
        return base::Err(import_error::UnknownFormat{});
    if (parse_decimal(text.substr(0, 2))) {
        std::size_t left_over = 0;
        auto sections = parse_sigma_sections(text, &left_over);
        if (!sections)
            return base::Err(import_error::SigmaStudio{});
        ImportedFilters out;
        out.eq_filters = sections_to_custom_filters(*sections);
        out.left_over_numbers = left_over;
        return out;
    }
    return base::Err(import_error::UnknownFormat{});
}

} // namespace merovane::filter_import
