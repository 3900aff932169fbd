// Schema 4 added the telemetry window's geometry.
#include "gui/config/migrations.h"
#include "gui/config/toml_numbers.h"

namespace merovane::config::migrations {

// Both keys get the default geometry, replacing values already present, because read_window
// requires them. If window is absent or not a table nothing is added, and config_from_table later
// fails on it.
void migrate_v3_to_v4(toml::table& document, const Config& defaults) {
    auto* window = document.get_as<toml::table>("window");
    if (window == nullptr)
        return;
    const auto& d = defaults.window;
    window->insert_or_assign("telemetry_position", float_pair_value(d.telemetry_position.first,
                                                                    d.telemetry_position.second));
    window->insert_or_assign("telemetry_size",
                             float_pair_value(d.telemetry_size.first, d.telemetry_size.second));
}

} // namespace merovane::config::migrations
