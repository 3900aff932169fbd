/*
 * Reads chart settings from a TOML node and converts them to and from the options the chart itself
 * uses. Reading is tolerant: it starts from defaults, overwrites a field only when its value is
 * valid, and logs a warning for a bad value instead of failing. Range and magnitude words are
 * looked up in shared name tables, which also supply the accepted words listed in the warnings.
 * Each editor type has its own options, while `show_chain` is held once for all of them.
 */
#include "base/log.h"
#include "gui/config/chart_settings_reader.h"

#include <fmt/format.h>
#include <toml++/toml.h>

namespace merovane::config {
namespace {

constexpr std::string_view chart_options_log_target = "merovane::widget::chart::options";

void warn_invalid(std::string_view field, std::string_view context, const std::string& error) {
    base::warn(chart_options_log_target, "invalid chart option value; falling back to the default",
               base::field("field", field), base::field("context", context),
               base::field("error", error));
}

// Names only the type, never the value, so a warning about a wrong type doesn't repeat what the
// user wrote.
std::string_view bare_toml_type_name(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table:
        return "table";
    case toml::node_type::array:
        return "array";
    case toml::node_type::string:
        return "string";
    case toml::node_type::integer:
        return "integer";
    case toml::node_type::floating_point:
        return "float";
    case toml::node_type::boolean:
        return "boolean";
    case toml::node_type::date:
        return "date";
    case toml::node_type::time:
        return "time";
    case toml::node_type::date_time:
        return "date-time";
    default:
        return "value";
    }
}

std::string invalid_type_text(const toml::node& node, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", bare_toml_type_name(node), expected);
}

// Reads a boolean key: absent keeps the default silently, a wrong type keeps
// it with a warning.
void read_bool(const toml::table& table, std::string_view key, std::string_view context,
               bool& out) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return;
    // There is no conversion from other types: `show_phase = 1` is an integer, so it draws a
    // warning and leaves `out` as it was.
    if (const auto* value = node->as_boolean())
        out = value->get();
    else
        warn_invalid(key, context, invalid_type_text(*node, "a boolean"));
}

// Reads a key whose value is one of a set of words. `parse` returns an empty optional for an
// unknown word, and `unknown_text` then builds the warning. `out` must already hold the default,
// since it is written only on success and an absent key passes silently.
template <class T, class Parse, class Unknown>
void read_choice(const toml::table& table, std::string_view key, std::string_view context, T& out,
                 Parse parse, Unknown unknown_text) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return;
    const auto* text = node->as_string();
    if (text == nullptr) {
        warn_invalid(key, context, invalid_type_text(*node, "a string"));
        return;
    }
    const std::string_view word(text->get());
    if (auto value = parse(word))
        out = *value;
    else
        warn_invalid(key, context, unknown_text(word));
}

// Joins the names in backquotes as an English list. Two names give "`a` or `b`"; with three, i = 1
// adds ", " and i = 2, the last, adds ", or ", giving "`a`, `b`, or `c`". A single name gets no
// separator.
std::string expected_words(auto names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += i + 1 == names.size() ? (names.size() == 2 ? " or " : ", or ") : ", ";
        text += fmt::format("`{}`", names[i].text);
    }
    return text;
}

} // namespace

std::string unknown_frequency_range_text(std::string_view word) {
    return fmt::format("unknown variant `{}`, expected {}", word,
                       expected_words(frequency_range_texts));
}

std::string unknown_magnitude_range_text(std::string_view word) {
    return fmt::format("unknown variant `{}`, expected one of {}", word,
                       expected_words(magnitude_range_texts));
}

// The match is exact, including case; anything else gives an empty optional, which `read_choice`
// turns into a warning.
std::optional<FrequencyRange> frequency_range_from_name(std::string_view name) {
    for (const auto& entry : frequency_range_texts)
        if (entry.text == name)
            return entry.value;
    return std::nullopt;
}

std::optional<MagnitudeRange> magnitude_range_from_name(std::string_view name) {
    for (const auto& entry : magnitude_range_texts)
        if (entry.text == name)
            return entry.value;
    return std::nullopt;
}

// Takes over the chart's own defaults except `show_chain`, which isn't kept per type.
ChartOptions ChartOptions::defaults_for(EditorType type) {
    const chart::ChartOptions defaults = chart::default_chart_options(type, false);
    return {defaults.show_phase, defaults.show_all_traces, defaults.range, defaults.magnitude};
}

const ChartOptions& ChartSettings::options(EditorType type) const {
    switch (type) {
    case EditorType::Eq:
        return eq;
    case EditorType::Crossover:
        return crossover;
    case EditorType::Fir:
        return fir;
    }
    // Reached only by a value outside the three enumerators; the EQ options then stand in, so a
    // valid reference is still returned.
    return eq;
}

ChartOptions& ChartSettings::options(EditorType type) {
    // Reuses the const lookup so that the switch exists once. Casting const away is allowed
    // because this overload runs only on a non-const object.
    return const_cast<ChartOptions&>(std::as_const(*this).options(type));
}

chart::ChartOptions ChartSettings::chart_options(EditorType type) const {
    const ChartOptions& kept = options(type);
    // The values are matched by position, so their order must follow the fields of
    // `chart::ChartOptions`.
    return {show_chain, kept.show_phase, kept.show_all_traces, kept.range, kept.magnitude};
}

// Stores the options under `type`, but `show_chain` changes for every type: turning it on while
// editing FIR also turns it on for EQ and crossover.
void ChartSettings::set_chart_options(EditorType type, const chart::ChartOptions& chosen) {
    show_chain = chosen.show_chain;
    options(type) = {chosen.show_phase, chosen.show_all_traces, chosen.range, chosen.magnitude};
}

// A missing node gives the type's defaults silently, and a node that isn't a table gives them with
// a warning. Keys are read independently, so a bad `range` doesn't discard a valid `show_phase`.
ChartOptions read_chart_type_options(const toml::node* value, EditorType type) {
    ChartOptions options = ChartOptions::defaults_for(type);
    if (value == nullptr)
        return options;
    const auto* table = value->as_table();
    if (table == nullptr) {
        base::warn(chart_options_log_target,
                   "chart options table was not a table; using this type's defaults",
                   base::field("filter_type", chart::editor_type_name(type)));
        return options;
    }
    const std::string_view context = chart::editor_type_name(type);
    read_bool(*table, "show_phase", context, options.show_phase);
    read_bool(*table, "show_all_traces", context, options.show_all_traces);
    read_choice(*table, "range", context, options.range, frequency_range_from_name,
                unknown_frequency_range_text);
    read_choice(*table, "magnitude", context, options.magnitude, magnitude_range_from_name,
                unknown_magnitude_range_text);
    return options;
}

ChartSettings read_chart_options(const toml::node& value) {
    ChartSettings settings;
    const auto* table = value.as_table();
    if (table == nullptr) {
        base::warn(chart_options_log_target,
                   "chart_options was not a table; using defaults for every chart type");
        return settings;
    }
    read_bool(*table, "show_chain", "chart_options", settings.show_chain);
    // A type without an entry passes a null node and so gets its own defaults.
    for (const auto& entry : editor_type_keys)
        settings.options(entry.value) = read_chart_type_options(table->get(entry.key), entry.value);
    return settings;
}

} // namespace merovane::config
