// Schema 2 added the filter-editor window's geometry.
#include "gui/config/migrations.h"
#include "gui/config/toml_numbers.h"

namespace merovane::config::migrations {

// Changes the window table in place and overwrites either key if it is already there. Without such
// a table the document is left alone and no error is raised, because config_from_table reports the
// problem afterwards.
void migrate_v1_to_v2(toml::table& document, const Config& defaults) {
    auto* window = document.get_as<toml::table>("window");
    if (window == nullptr)
        return;
    const auto& d = defaults.window;
    window->insert_or_assign(
        "filter_editor_position",
        float_pair_value(d.filter_editor_position.first, d.filter_editor_position.second));
    window->insert_or_assign("filter_editor_size", float_pair_value(d.filter_editor_size.first,
                                                                    d.filter_editor_size.second));
}

} // namespace merovane::config::migrations
