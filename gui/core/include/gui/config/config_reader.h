// The strict reader of a schema-5 settings table.
#pragma once

#include "base/result.h"
#include "gui/config/config.h"

#include <string>
#include <toml++/toml.h>

namespace merovane::config {

// Reads the whole document (already migrated to version 5) as a Config. A
// missing required key, a wrong type or a pair of another length fails the
// whole record with a text naming the key; only `chart_options` is read
// leniently. Unknown keys are ignored. The table is not changed.
[[nodiscard]] base::Result<Config, std::string> config_from_table(const toml::table& table);

// The top-level `version`: a TOML integer from 0 to 4294967295.
[[nodiscard]] base::Result<std::uint32_t, std::string> schema_version_of(const toml::table& table);

// The name of a TOML value's type as error texts use it ("an integer").
[[nodiscard]] std::string_view toml_type_name(const toml::node& node);

} // namespace merovane::config
