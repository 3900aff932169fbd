/*
 * Builds a Config from a parsed TOML document that is already in the current layout.
 * config_from_table reads the version, finds the two tables and passes each to its reader; the
 * first error goes straight up through BASE_TRY, so a partly filled Config is not returned. Errors
 * name the full key path and, for a wrong type, what was found instead. Chart options, the profile
 * file key and the range of the zoom are lenient: a bad value there gives way to a default and the
 * read goes on.
 */
#include "gui/config/config_reader.h"

#include "base/log.h"
#include "gui/config/chart_settings_reader.h"
#include "gui/config/toml_numbers.h"

#include <cmath>
#include <fmt/format.h>

namespace merovane::config {
namespace {

using ReadError = base::Err<std::string>;

std::string missing(std::string_view path) {
    return fmt::format("missing key `{}`", path);
}

std::string wrong_type(std::string_view path, std::string_view expected, const toml::node& found) {
    return fmt::format("invalid type for `{}`: expected {}, found {}", path, expected,
                       toml_type_name(found));
}

// key is what is looked up in table, while path is only shown in the error, so that `log_level`
// inside the app table is reported as `app.log_level`.
base::Result<const toml::node*, std::string> required(const toml::table& table,
                                                      std::string_view key, std::string_view path) {
    const toml::node* node = table.get(key);
    if (node == nullptr)
        return ReadError(missing(path));
    return node;
}

base::Result<const toml::table*, std::string> required_table(const toml::table& table,
                                                             std::string_view key) {
    const toml::node* node = BASE_TRY(required(table, key, key));
    if (const auto* sub = node->as_table())
        return sub;
    return ReadError(wrong_type(key, "a table", *node));
}

base::Result<bool, std::string> required_bool(const toml::table& table, std::string_view key,
                                              std::string_view path) {
    const toml::node* node = BASE_TRY(required(table, key, path));
    if (const auto* value = node->as_boolean())
        return value->get();
    return ReadError(wrong_type(path, "a boolean", *node));
}

base::Result<float, std::string> float_value(const toml::node& node, std::string_view path) {
    if (auto value = number_as_float(node))
        return *value;
    return ReadError(wrong_type(path, "a number", node));
}

base::Result<float, std::string> required_number(const toml::table& table, std::string_view key,
                                                 std::string_view path) {
    const toml::node* node = BASE_TRY(required(table, key, path));
    return float_value(*node, path);
}

base::Result<Pair, std::string> required_pair(const toml::table& table, std::string_view key) {
    const std::string path = fmt::format("window.{}", key);
    const toml::node* node = BASE_TRY(required(table, key, path));
    const auto* array = node->as_array();
    if (array == nullptr)
        return ReadError(wrong_type(path, "an array of 2 numbers", *node));
    // Exactly two elements are accepted, where the version-1 reader ignores extra ones. The check
    // also guarantees that get(0) and get(1) below are not null before they are dereferenced.
    if (array->size() != 2)
        return ReadError(fmt::format("invalid length for `{}`: expected an array of 2 numbers, "
                                     "found {} elements",
                                     path, array->size()));
    Pair pair;
    // Both elements report under the path of the whole array, so a string inside `window.size` is
    // an error for `window.size`, without an index.
    pair.first = BASE_TRY(float_value(*array->get(0), path));
    pair.second = BASE_TRY(float_value(*array->get(1), path));
    return pair;
}

} // namespace

// The loader also calls this on the raw document, before any migration, and takes an error of any
// kind as the sign to try the version-1 layout. Whether the number is a known schema is decided
// there, not here.
base::Result<std::uint32_t, std::string> schema_version_of(const toml::table& table) {
    const toml::node* node = BASE_TRY(required(table, "version", "version"));
    const auto* integer = node->as_integer();
    if (integer == nullptr)
        return ReadError(wrong_type("version", "an integer", *node));
    const std::int64_t value = integer->get();
    // TOML integers are signed 64-bit, so the range is tested before narrowing: 4294967296 would
    // otherwise become version 0, and -1 would become 4294967295.
    if (value < 0 || value > std::int64_t{0xFFFFFFFF})
        return ReadError(
            fmt::format("invalid value for `version`: {} is outside 0 to 4294967295", value));
    return static_cast<std::uint32_t>(value);
}

namespace {

// An absent key selects the built-in key silently; a value that is not a string, or that from_hex
// rejects, selects it with a warning. Neither case stops the rest of the settings from loading.
file_ops::IntegrityKey read_profile_file_key(const toml::table& app) {
    const toml::node* node = app.get("profile_file_key");
    if (node == nullptr)
        return file_ops::IntegrityKey::built_in();
    if (const auto* text = node->as_string())
        if (auto key = file_ops::IntegrityKey::from_hex(text->get()))
            return *key;
    // The value itself is never logged.
    base::warn("merovane::config",
               "profile_file_key is not 64 hexadecimal digits; using the built-in key");
    return file_ops::IntegrityKey::built_in();
}

base::Result<App, std::string> read_app(const toml::table& table) {
    App app;
    app.show_safety_message_on_startup = BASE_TRY(required_bool(
        table, "show_safety_message_on_startup", "app.show_safety_message_on_startup"));
    app.check_for_updates_on_startup = BASE_TRY(
        required_bool(table, "check_for_updates_on_startup", "app.check_for_updates_on_startup"));
    const toml::node* level = BASE_TRY(required(table, "log_level", "app.log_level"));
    const auto* name = level->as_string();
    if (name == nullptr)
        return ReadError(wrong_type("app.log_level", "a string", *level));
    // A string that is no known level fails the whole read, whereas a bad chart option only costs
    // a warning.
    auto parsed = log_level_from_name(name->get());
    if (!parsed)
        return ReadError(fmt::format("invalid value for `app.log_level`: \"{}\" is not one of "
                                     "default, trace, debug, info, warn, error",
                                     name->get()));
    app.log_level = *parsed;
    // This key is optional: without it, app keeps the chart options it was constructed with.
    if (const toml::node* chart = table.get("chart_options"))
        app.chart_options = read_chart_options(*chart);
    app.profile_file_key = read_profile_file_key(table);
    return app;
}

// The zoom the window opens at: a hand-edited value outside the range the
// zoom keys reach, or not a number, would draw the window unusable (or
// write positions of NaN), so it gives way to 1.0 and the rest is kept.
float usable_zoom(float zoom) {
    // Both bounds are accepted. A value outside them is replaced rather than clamped, so 5.0
    // becomes 1.0 and not 3.0.
    if (std::isfinite(zoom) && zoom >= min_scale_factor && zoom <= max_scale_factor)
        return zoom;
    base::warn("merovane::config", "scale_factor is outside 0.1 to 3.0; using 1.0",
               base::field("scale_factor", static_cast<double>(zoom)));
    return 1.0F;
}

// All the geometry keys are required, so an older document must have been through the migrations
// that add the filter editor and telemetry ones before it gets here.
base::Result<Window, std::string> read_window(const toml::table& table) {
    Window window;
    window.position = BASE_TRY(required_pair(table, "position"));
    window.size = BASE_TRY(required_pair(table, "size"));
    window.filter_editor_position = BASE_TRY(required_pair(table, "filter_editor_position"));
    window.filter_editor_size = BASE_TRY(required_pair(table, "filter_editor_size"));
    window.telemetry_position = BASE_TRY(required_pair(table, "telemetry_position"));
    window.telemetry_size = BASE_TRY(required_pair(table, "telemetry_size"));
    // Only the range is lenient: a missing or non-numeric scale_factor returns an error before
    // usable_zoom is called.
    window.scale_factor =
        usable_zoom(BASE_TRY(required_number(table, "scale_factor", "window.scale_factor")));
    return window;
}

} // namespace

// The names carry their article because wrong_type puts them straight after "found", as in
// "expected a boolean, found a string".
std::string_view toml_type_name(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table:
        return "a table";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "an integer";
    case toml::node_type::floating_point:
        return "a float";
    case toml::node_type::boolean:
        return "a boolean";
    case toml::node_type::date:
        return "a date";
    case toml::node_type::time:
        return "a time";
    case toml::node_type::date_time:
        return "a date-time";
    case toml::node_type::none:
        break;
    }
    return "nothing";
}

base::Result<Config, std::string> config_from_table(const toml::table& table) {
    Config config;
    config.version = BASE_TRY(schema_version_of(table));
    // Read both tables before looking inside either, so that a missing table
    // is reported as such.
    const toml::table* app = BASE_TRY(required_table(table, "app"));
    const toml::table* window = BASE_TRY(required_table(table, "window"));
    config.app = BASE_TRY(read_app(*app));
    config.window = BASE_TRY(read_window(*window));
    return config;
}

} // namespace merovane::config
