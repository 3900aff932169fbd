// Schema 3 added the update check and renamed the start-up message switch to
// the safety message switch.
#include "gui/config/migrations.h"

namespace merovane::config::migrations {

void migrate_v2_to_v3(toml::table& document, const Config& defaults) {
    auto* app = document.get_as<toml::table>("app");
    if (app == nullptr)
        return;
    app->insert_or_assign("check_for_updates_on_startup",
                          defaults.app.check_for_updates_on_startup);
    // The old value is copied whatever its type; the strict read reports a bad one.
    if (const toml::node* old = app->get("show_startup_message")) {
        app->insert_or_assign("show_safety_message_on_startup", *old);
    } else {
        app->insert_or_assign("show_safety_message_on_startup",
                              defaults.app.show_safety_message_on_startup);
    }
}

} // namespace merovane::config::migrations
