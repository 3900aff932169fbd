/*
 * Imports equaliser and crossover filters from the text of a filter file. The first characters
 * choose among four formats: two hold bare coefficients and become custom filters, and two hold
 * one described filter a line. For the described ones a table maps the type name to a kind and to
 * the positions of its values, so both share read_line and add_result. A malformed line refuses
 * the file, while an unsupported type is noted as an exception and passed over. Files with too
 * many filters are refused with the number found.
 */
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

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// In UTF-8 the bytes after the first of a character have the top bits 10: in C3 A9 the second byte
// masks to 0x80. A cut in front of such a byte would split a character.
bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What one filter line becomes.
enum class Side : std::uint8_t { High, Low };
// A crossover carries its side because it goes into one of two single slots and not into the
// equaliser list.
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
    // The position must lie between 1 and size(). The token count is checked against the type's
    // entry before any value is read, and that check is what keeps this index in range.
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
    // Zero means that the kind has no such value, and it must not be passed to Tokens::at. In "Fc
    // 100 Hz Gain -3.0 dB Q 4.00" the frequency is token 2, the gain token 5 and the Q token 8.
    std::size_t frequency = 0;
    std::size_t gain = 0;
    std::size_t q = 0;
    std::size_t slope = 0;
    std::size_t shape = 0;
    std::size_t fp = 0;
    std::size_t qp = 0;
};

// One type name of a format, with the kind it stands for and where its values are. Adding a type
// means keeping counts and positions in step: no position may exceed the smaller count, or, in the
// formatted table, that count plus the four leading fields.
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

// The name must match exactly, including case. The pointer refers to a constant table and stays
// valid.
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
    // Gain and Q are read on demand, as not every kind has them. Reading them up front would ask
    // for token 0 on a plain notch.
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
        // This type gives no Q, so a fixed one is used. It is in thousandths like the result of
        // parse_q, which makes it a Q of 30.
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
        // The file lists frequency, Q, target frequency and target Q, whereas the filter takes
        // both frequencies before both Qs.
        auto q0 = q();
        auto fp = parse_frequency(t.at(at.fp));
        auto qp = parse_q(t.at(at.qp));
        if (!q0 || !fp || !qp)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::LinkwitzTransform{enabled, *frequency, *fp, *q0, *qp});
    }
    case LineKind::SlopeShelf: {
        auto g = gain();
        // Shelves use the general slope list, hence false.
        auto slope = parse_slope(t.at(at.slope), false);
        if (!g || !slope)
            return std::nullopt;
        return dsp::EqFilter(dsp::eq::Shelf{enabled, *frequency, *g, *slope, entry.low});
    }
    case LineKind::Crossover: {
        auto shape = parse_shape(t.at(at.shape));
        if (!shape)
            return std::nullopt;
        // The shape has to be known first because the slope is stored as an index into a list that
        // depends on it: 24 dB is index 3 in the general list and 1 in the Linkwitz-Riley one.
        auto slope = parse_slope(t.at(at.slope), *shape == CrossoverShape::LinkwitzRiley);
        if (!slope)
            return std::nullopt;
        dsp::Crossover crossover;
        crossover.shape = *shape;
        crossover.slope = *slope;
        // The line has no field for the normalisation or the parameter, so each imported crossover
        // gets these fixed values.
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
    // Because markers go in at the front, an extra high pass followed by an extra low pass is
    // listed with the low pass first. Both stand ahead of the unsupported types noted so far.
    if (std::find(out.exceptions.begin(), out.exceptions.end(), marker) == out.exceptions.end())
        out.exceptions.insert(out.exceptions.begin(), marker);
}

// Types with one accepted count have it in both places, so one test serves all entries.
bool count_accepted(const TypeEntry& entry, std::size_t count) {
    return count == entry.counts[0] || count == entry.counts[1];
}

// What a filter line after "Filter N:" says, before its type is looked at.
struct FilterLineState {
    std::string_view rest;  // after the colon, trimmed
    bool described = false; // not an empty ("None") slot
    bool enabled = false;
};

std::optional<FilterLineState> filter_line_state(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    FilterLineState state;
    state.rest = trim_white_space(line.substr(colon + 1));
    // The state takes four characters, "OFF " or "ON  ", which is why the second text has two
    // spaces. The trimming above puts the state at the start of the text.
    state.described = !starts_with(state.rest, "OFF None") && !starts_with(state.rest, "ON  None");
    state.enabled = starts_with(state.rest, "ON");
    return state;
}

// The equaliser line echoed in the error, shortened so that a file with one
// enormous line cannot make an enormous dialog.
std::string shortened_line(std::string_view line) {
    constexpr std::size_t most_characters = 80;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (is_continuation_byte(line[i]))
            continue;
        // Counts characters and not bytes, and cuts in front of a first byte, so no character is
        // split. A line of exactly 80 characters comes back whole; one of 81 keeps its first 80
        // and gets an ellipsis.
        if (characters == most_characters)
            return std::string(line.substr(0, i)) + "\u2026";
        ++characters;
    }
    return std::string(line);
}

ImportOutcome too_many_filters(std::size_t found) {
    return base::Err(import_error::TooManyFilters{found, max_imported_filters});
}

// The filters the rest of a REW block would import, counted without reading
// their values.
std::size_t count_rew_filters(LineCursor& cursor, bool skip_disabled) {
    // Counting uses up the cursor, so this is meant for the error path, where the block is not
    // read any further.
    std::size_t count = 0;
    while (auto line = cursor.next()) {
        if (!starts_with(*line, "Filter"))
            break;
        const auto state = filter_line_state(*line);
        if (!state)
            break;
        // An empty slot is not counted, and a disabled one only when disabled filters are wanted.
        if (state->described && !(skip_disabled && !state->enabled))
            ++count;
    }
    return count;
}

ImportOutcome parse_rew(std::string_view text, bool skip_disabled) {
    const auto malformed = [] { return ImportOutcome(base::Err(import_error::Rew{})); };
    LineCursor cursor(text);
    std::optional<std::string_view> line;
    // A file with fewer than eight lines is refused. After the loop the line variable holds the
    // eighth, which names the equaliser.
    for (int number = 1; number <= 8; ++number)
        if (!(line = cursor.next()))
            return malformed();
    if (*line != "Equaliser: Extended")
        return ImportOutcome(base::Err(import_error::Rew{shortened_line(*line)}));
    (void)cursor.next();
    // The line just passed over, after the equaliser line, is not looked at. Filters begin with
    // the next one.
    ImportedFilters out;
    // The first line that does not start with "Filter" ends the block without an error, and what
    // follows is ignored.
    while ((line = cursor.next()) && starts_with(*line, "Filter")) {
        const auto state = filter_line_state(*line);
        if (!state)
            return malformed();
        if (!state->described)
            continue;
        if (skip_disabled && starts_with(state->rest, "OFF"))
            continue;
        const std::string_view rest = state->rest;
        // Makes sure that the four characters of the state can be cut off: the text must be long
        // enough, and the cut must not fall inside a character.
        if (rest.size() < 4 || (rest.size() > 4 && is_continuation_byte(rest[4])))
            return malformed();
        const std::string_view after_state = rest.substr(4);
        // Type names may contain single spaces, such as "High pass" or "LS Q", so the name ends at
        // the first double space. "High pass  Fc 80 Hz" splits into the type and its values there.
        const auto gap = after_state.find("  ");
        if (gap == std::string_view::npos)
            return malformed();
        const std::string_view type = after_state.substr(0, gap);
        const TypeEntry* entry = find_type(rew_types, type);
        // An unknown type costs only its own line. It is recorded by name so that the user can be
        // told, and the import goes on.
        if (!entry) {
            out.exceptions.emplace_back(exception::UnsupportedType{std::string(type)});
            continue;
        }
        // Asks for one token more than the type accepts, so that a line with extra tokens fails
        // the count below without being split to its end.
        const Tokens tokens(split_white_space(after_state.substr(gap + 2), entry->counts[1] + 1));
        if (!count_accepted(*entry, tokens.size()))
            return malformed();
        auto result = read_line(*entry, tokens, state->enabled);
        if (!result)
            return malformed();
        add_result(out, std::move(*result));
        // Stops at the first filter past the limit. The lines left are merely counted, so that the
        // error can give a total without storing more filters.
        if (out.eq_filters.size() > max_imported_filters)
            return too_many_filters(out.eq_filters.size() +
                                    count_rew_filters(cursor, skip_disabled));
    }
    return out;
}

// The fields of a formatted line, at most `limit`.
std::vector<std::string_view> formatted_fields(std::string_view line, std::size_t limit) {
    // One comma anywhere in the line makes commas the separators; otherwise spaces separate.
    const char separator = line.find(',') != std::string_view::npos ? ',' : ' ';
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size() && fields.size() < limit) {
        std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos)
            end = line.size();
        const std::string_view piece = trim_white_space(line.substr(start, end - start));
        // Empty pieces are dropped, so a run of spaces does not shift the field numbers that the
        // table relies on.
        if (!piece.empty())
            fields.push_back(piece);
        start = end + 1;
    }
    return fields;
}

ImportOutcome parse_formatted_rew(std::string_view text, bool skip_disabled) {
    const auto fail = [] { return ImportOutcome(base::Err(import_error::FormattedRew{})); };
    // The block ends at the first empty line.
    LineCursor cursor(text);
    // The first three lines are required and must not be empty. Only the second is checked for its
    // content.
    std::array<std::string_view, 3> head;
    for (auto& line : head) {
        auto next = cursor.next();
        if (!next || next->empty())
            return fail();
        line = *next;
    }
    if (head[1] != "Extended")
        return fail();
    // Four leading fields, at most four parameters and one more, so that a line with too many
    // fields can still be noticed.
    constexpr std::size_t most_fields = 4 + 4 + 1;
    ImportedFilters out;
    // Set by any line in the block, even an unused slot. A block of "None" lines is thus a valid
    // import of nothing, while a block with no lines is refused.
    bool any = false;
    while (auto next = cursor.next()) {
        const std::string_view line = *next;
        if (line.empty())
            break;
        any = true;
        auto fields = formatted_fields(line, most_fields);
        if (fields.size() < 4)
            return fail();
        // Of the four leading fields two are used: the second says whether the filter is on, and
        // the fourth names its type.
        const bool enabled = fields[1] == "True";
        const std::string_view type = fields[3];
        // Unused slots are passed over before the table lookup, or they would be reported as an
        // unsupported type.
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
        // The fields are moved into the tokens, so their number has to be checked before this. The
        // type stays usable afterwards, as it refers to the file's text and not to the list.
        auto result = read_line(*entry, Tokens(std::move(fields)), enabled);
        if (!result)
            return fail();
        add_result(out, std::move(*result));
        if (out.eq_filters.size() > max_imported_filters) {
            std::size_t rest = 0;
            while (auto more = cursor.next()) {
                if (more->empty())
                    break;
                ++rest;
            }
            return too_many_filters(out.eq_filters.size() + rest);
        }
    }
    if (!any)
        return fail();
    return out;
}

// Custom filters of `sections` sections at most: one per group of four.
std::size_t custom_filters_of(std::size_t sections) {
    // Rounds up: four sections make one filter and five make two.
    return sections / 4 + (sections % 4 != 0 ? 1 : 0);
}

} // namespace

// The result is in tenths of a hertz, so "1000" gives 10000, and 10 Hz to 40 kHz is accepted. The
// sign test also refuses "-0". A number too big for the type saturates and then fails the range
// check; it cannot wrap round into a valid one.
std::optional<std::uint32_t> parse_frequency(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x || std::signbit(*x))
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::uint32_t>(*x * 10.0);
    if (v < 100 || v > 400000)
        return std::nullopt;
    return v;
}

// The result is in tenths of a decibel: "-3.5" gives -35. Accepted are -120 dB to +30 dB, and
// out-of-range values are refused, not clamped.
std::optional<std::int16_t> parse_gain(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x)
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::int16_t>(*x * 10.0);
    if (v < -1200 || v > 300)
        return std::nullopt;
    return v;
}

// The result is in thousandths, so "0.707" gives 707, and a Q from 0.1 to 50 is accepted. The
// product is rounded first, as a decimal fraction times 1000 may land just below the whole number.
std::optional<std::uint16_t> parse_q(std::string_view token) {
    auto x = parse_decimal(token);
    if (!x || std::signbit(*x))
        return std::nullopt;
    const auto v = dsp::saturating_cast<std::uint16_t>(std::round(*x * 1000.0));
    if (v < 100 || v > 50000)
        return std::nullopt;
    return v;
}

// Returns an index into the list of slopes and not the slope itself, so the order of both lists
// must not change. The text has to match an entry exactly: "24" is known, "24.0" is not.
std::optional<std::uint8_t> parse_slope(std::string_view token, bool linkwitz_riley) {
    constexpr std::string_view unit = "dB/Oct";
    // The unit may be joined to the number. "24dB/Oct" is one token and loses its ending here,
    // while "24 dB/Oct" arrives as two tokens, of which only "24" is passed in. That is why the
    // plain format accepts two token counts for sloped types.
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

// Tries the formats by their opening words, and bare numbers last because they have none. Skipping
// disabled filters applies to the two described formats; coefficient files have no such state.
ImportOutcome parse_filter_file(std::string_view text, bool skip_disabled) {
    if (text.size() >= 6 && starts_with(text, "biquad")) {
        // Six lines a section: the length alone tells a file of too many.
        const std::size_t lines = LineCursor(text).count_rest();
        // Sections and then filters are rounded up, so 60 lines are ten sections and count as
        // three filters. The check comes before parsing, so an oversized file is reported as such
        // even if its lines are also malformed.
        if (const auto found = custom_filters_of(lines / 6 + (lines % 6 != 0 ? 1 : 0));
            found > max_imported_filters)
            return too_many_filters(found);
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
    // The first two bytes are examined next, so there must be that many, and the cut after them
    // must not fall inside a character.
    if (text.size() < 2 || (text.size() > 2 && is_continuation_byte(text[2])))
        return base::Err(import_error::UnknownFormat{});
    // This format has no heading, so it is recognised by its first two bytes reading as a number.
    if (parse_decimal(text.substr(0, 2))) {
        // Five lines a section, up to the first empty line.
        std::size_t numbers = 0;
        for (LineCursor cursor(text); auto line = cursor.next(); ++numbers)
            if (line->empty())
                break;
        // Only whole sections count here: 100 numbers are 20 sections and make five filters.
        if (const auto found = custom_filters_of(numbers / 5); found > max_imported_filters)
            return too_many_filters(found);
        std::size_t left_over = 0;
        auto sections = parse_sigma_sections(text, &left_over);
        if (!sections)
            return base::Err(import_error::SigmaStudio{});
        ImportedFilters out;
        out.eq_filters = sections_to_custom_filters(*sections);
        // Numbers that do not fill a last section do not refuse the file; their count is handed on
        // with the result.
        out.left_over_numbers = left_over;
        return out;
    }
    return base::Err(import_error::UnknownFormat{});
}

} // namespace merovane::filter_import
