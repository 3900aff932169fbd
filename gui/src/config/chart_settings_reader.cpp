/*
 * Turns the chart part of a parsed settings document into ChartSettings and never fails: an absent
 * key silently leaves the default, while a wrong type or an unknown name leaves it with a warning.
 * read_chart_options walks editor_type_keys and hands each type's node, possibly null, to
 * read_chart_type_options, which starts from that type's defaults and overlays the keys found. The
 * two read helpers write their output only on success, so the default has to be in place before
 * they run.
 */
#include "gui/config/chart_settings_reader.h"

#include "base/log.h"

#include <string>
#include <toml++/toml.h>

namespace merovane::config {
namespace {

constexpr std::string_view target = "merovane::config";

void warn_invalid(std::string_view key) {
    base::warn(target, "invalid chart option value; falling back to the default",
               base::field("key", key));
}

// Reads a boolean key: absent keeps the default silently, a wrong type keeps
// it with a warning.
void read_bool(const toml::table& table, std::string_view key, std::string_view path, bool& out) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return;
    if (const auto* value = node->as_boolean())
        out = value->get();
    else
        warn_invalid(path);
}

template <class T, class Parse>
void read_choice(const toml::table& table, std::string_view key, std::string_view path, T& out,
                 Parse parse) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return;
    if (const auto* text = node->as_string()) {
        // A value that is not a string and a string that parse turns down both fall through to the
        // same warning, with out untouched.
        if (auto value = parse(std::string_view(text->get()))) {
            out = *value;
            return;
        }
    }
    warn_invalid(path);
}

std::string_view type_key(EditorType type) {
    for (const auto& entry : editor_type_keys)
        if (entry.value == type)
            return entry.key;
    return "eq";
}

} // namespace

ChartOptions read_chart_type_options(const toml::node* value, EditorType type) {
    ChartOptions options = ChartOptions::defaults_for(type);
    if (value == nullptr)
        return options;
    const auto* table = value->as_table();
    if (table == nullptr) {
        base::warn(target, "chart options table was not a table; using this type's defaults",
                   base::field("key", type_key(type)));
        return options;
    }
    // The prefix serves the warnings only: for the key "eq" a bad range is logged as "eq.range",
    // while the lookup uses plain "range".
    const std::string prefix = std::string(type_key(type)) + ".";
    read_bool(*table, "show_phase", prefix + "show_phase", options.show_phase);
    read_bool(*table, "show_all_traces", prefix + "show_all_traces", options.show_all_traces);
    read_choice(*table, "range", prefix + "range", options.range, frequency_range_from_name);
    read_choice(*table, "magnitude", prefix + "magnitude", options.magnitude,
                magnitude_range_from_name);
    return options;
}

ChartSettings read_chart_options(const toml::node& value) {
    ChartSettings settings;
    const auto* table = value.as_table();
    if (table == nullptr) {
        base::warn(target, "chart_options was not a table; using defaults for every chart type");
        return settings;
    }
    read_bool(*table, "show_chain", "show_chain", settings.show_chain);
    // A type without an entry passes null and gets its defaults. Keys that match no type are not
    // looked at, so they cause no warning.
    for (const auto& entry : editor_type_keys)
        settings.options(entry.value) = read_chart_type_options(table->get(entry.key), entry.value);
    return settings;
}

} // namespace merovane::config
