// Loading the settings at start-up: find, read, recognise the schema, migrate
// in memory and read strictly. Never fails.
#pragma once

#include "gui/config/config.h"
#include "gui/config/environment.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace merovane::config {

// The Config the application runs with: read from the settings file, or the
// defaults whenever the file cannot be used (logged under merovane::config).
// A file that was read but rejected (not UTF-8, larger than the reader
// takes, not TOML, not a schema it knows) is copied beside itself with the
// suffix ".rejected" before anything can overwrite it. Blocks on file access; does
// not write the file, but may create its folder and removes the temporary
// files of saves that were killed midway.
[[nodiscard]] Config load_config(const Environment& env);

// What load_config read, and whether the user must be told that their file
// was refused (read but unusable, the defaults in its place).
struct LoadedConfig {
    Config config;
    bool rejected = false;
    // The copy kept beside a rejected file, unless it could not be made.
    std::optional<std::filesystem::path> kept_as;
};
[[nodiscard]] LoadedConfig load_config_telling_rejection(const Environment& env);

// The same, from a document's text already read (for tests and tools).
[[nodiscard]] Config config_from_text(std::string_view text);

// Whether `text` is well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

} // namespace merovane::config
