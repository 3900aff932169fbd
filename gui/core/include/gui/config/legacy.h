// Settings files of schema version 1, which carry no `version` key.
#pragma once

#include "base/result.h"
#include "gui/config/config.h"

#include <string>
#include <toml++/toml.h>

namespace merovane::config {

// The record of a version-1 file. Every member is required.
struct ConfigV1 {
    bool show_startup_message = true;
    Pair position;
    Pair size;
    float scale_factor = 1.0F;

    friend bool operator==(const ConfigV1&, const ConfigV1&) = default;
};

// Reads a version-1 document. Numbers may be integers or floats; a pair needs
// at least two elements (further ones are ignored); a table may also be given
// as the array of its members in order. Anything else fails.
[[nodiscard]] base::Result<ConfigV1, std::string> read_config_v1(const toml::table& table);

// A new table holding exactly the record's values, to enter the migrations as
// version 1. Keys the record does not name are dropped.
[[nodiscard]] toml::table rebuild_v1_table(const ConfigV1& config);

} // namespace merovane::config
