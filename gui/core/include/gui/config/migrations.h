// The steps that lift a settings table of schema 1 to 4 to schema 5, in memory.
#pragma once

#include "gui/config/config.h"

#include <array>
#include <toml++/toml.h>

namespace merovane::config::migrations {

// A step changes the document in place, taking the values of the keys it adds
// from the default Config. It cannot fail: a missing or mistyped table makes
// it do nothing, and the strict read afterwards reports what is wrong.
using Step = void (*)(toml::table& document, const Config& defaults);

void migrate_v1_to_v2(toml::table& document, const Config& defaults);
void migrate_v2_to_v3(toml::table& document, const Config& defaults);
void migrate_v3_to_v4(toml::table& document, const Config& defaults);
void migrate_v4_to_v5(toml::table& document, const Config& defaults);

// Indexed by the version a step starts from, minus one.
inline constexpr std::array<Step, 4> steps{migrate_v1_to_v2, migrate_v2_to_v3, migrate_v3_to_v4,
                                           migrate_v4_to_v5};

// Runs every step from `version` (1 to 4) up to 5; other versions run none.
void migrate(toml::table& document, std::uint32_t version, const Config& defaults);

} // namespace merovane::config::migrations
