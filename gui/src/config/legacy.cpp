/*
 * Reads a version-1 settings document and rebuilds it as a clean table from which the migrations
 * can start. read_config_v1 accepts each record as a table or as an array whose positions stand
 * for the keys, and returns an error at the first missing or mistyped value. rebuild_v1_table
 * writes the keyed form only, so the later steps find app and window as tables whichever form was
 * read.
 */
#include "gui/config/legacy.h"

#include "gui/config/toml_numbers.h"

#include <fmt/format.h>

namespace merovane::config {
namespace {

using ReadError = base::Err<std::string>;

// A member of a version-1 record: looked up by key in a table, or by position
// in an array standing for that table.
const toml::node* member(const toml::node& parent, std::string_view key, std::size_t index) {
    if (const auto* table = parent.as_table())
        return table->get(key);
    // An index past the end gives null, just like an absent key, so callers report both as
    // missing. For example, window = [[10.0, 20.0], [800.0, 600.0], 1.0] holds position at 0, size
    // at 1 and scale_factor at 2.
    if (const auto* array = parent.as_array())
        return array->get(index);
    return nullptr;
}

// Lets through only the two shapes that member can look into, so a null from member afterwards
// means a missing entry and not a wrong container.
base::Result<const toml::node*, std::string> record(const toml::node* node, std::string_view key) {
    if (node == nullptr)
        return ReadError(fmt::format("missing key `{}`", key));
    if (!node->is_table() && !node->is_array())
        return ReadError(fmt::format("invalid type for `{}`: expected a table", key));
    return node;
}

base::Result<float, std::string> number(const toml::node* node, std::string_view path) {
    if (node == nullptr)
        return ReadError(fmt::format("missing key `{}`", path));
    if (auto value = number_as_float(*node))
        return *value;
    return ReadError(fmt::format("invalid type for `{}`: expected a number", path));
}

base::Result<Pair, std::string> pair(const toml::node* node, std::string_view path) {
    if (node == nullptr)
        return ReadError(fmt::format("missing key `{}`", path));
    const auto* array = node->as_array();
    if (array == nullptr)
        return ReadError(fmt::format("invalid type for `{}`: expected an array", path));
    // Elements after the second are ignored here, while the reader of the current layout insists
    // on exactly two.
    if (array->size() < 2)
        return ReadError(fmt::format("invalid length for `{}`: expected at least 2 numbers", path));
    Pair out;
    out.first = BASE_TRY(number(array->get(0), path));
    out.second = BASE_TRY(number(array->get(1), path));
    return out;
}

} // namespace

base::Result<ConfigV1, std::string> read_config_v1(const toml::table& table) {
    ConfigV1 config;
    const toml::node* app = BASE_TRY(record(table.get("app"), "app"));
    const toml::node* window = BASE_TRY(record(table.get("window"), "window"));
    const toml::node* message = member(*app, "show_startup_message", 0);
    if (message == nullptr)
        return ReadError(std::string("missing key `app.show_startup_message`"));
    const auto* flag = message->as_boolean();
    if (flag == nullptr)
        return ReadError(
            std::string("invalid type for `app.show_startup_message`: expected a boolean"));
    config.show_startup_message = flag->get();
    config.position = BASE_TRY(pair(member(*window, "position", 0), "window.position"));
    config.size = BASE_TRY(pair(member(*window, "size", 1), "window.size"));
    config.scale_factor =
        BASE_TRY(number(member(*window, "scale_factor", 2), "window.scale_factor"));
    return config;
}

// No version key is written, because the loader sets it once the migrations have run.
toml::table rebuild_v1_table(const ConfigV1& config) {
    toml::table app;
    app.insert_or_assign("show_startup_message", config.show_startup_message);
    toml::table window;
    window.insert_or_assign("position",
                            float_pair_value(config.position.first, config.position.second));
    window.insert_or_assign("size", float_pair_value(config.size.first, config.size.second));
    window.insert_or_assign("scale_factor", widen_float(config.scale_factor));
    toml::table document;
    document.insert_or_assign("app", std::move(app));
    document.insert_or_assign("window", std::move(window));
    return document;
}

} // namespace merovane::config
