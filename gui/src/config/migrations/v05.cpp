// Schema 5 added the log level.
#include "gui/config/migrations.h"

#include <string>

namespace merovane::config::migrations {

void migrate_v4_to_v5(toml::table& document, const Config& defaults) {
    auto* app = document.get_as<toml::table>("app");
    if (app == nullptr)
        return;
    // Stored as text because read_app requires a string, and the name has to be one that
    // log_level_from_name finds.
    app->insert_or_assign("log_level", std::string(to_string(defaults.app.log_level)));
}

} // namespace merovane::config::migrations
