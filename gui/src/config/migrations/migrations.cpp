/*
 * Upgrades a document in place by running the steps from index version - 1 onwards: version 3
 * starts at steps[2].
 */
#include "gui/config/migrations.h"

namespace merovane::config::migrations {

void migrate(toml::table& document, std::uint32_t version, const Config& defaults) {
    if (version < 1 || version > steps.size())
        return;
    for (std::size_t i = version - 1; i < steps.size(); ++i)
        steps[i](document, defaults);
}

} // namespace merovane::config::migrations
