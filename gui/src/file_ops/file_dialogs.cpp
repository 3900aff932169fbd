/*
 * Describes the save and open dialogs for profile files; both use one .dat filter, so a file
 * exported under the proposed name is also listed on import.
 */
#include "gui/file_ops/file_dialogs.h"

namespace merovane::file_ops {
namespace {

std::vector<FileFilter> profile_filters() {
    return {FileFilter{"DSP Profile", {"dat"}}};
}

} // namespace

SaveDialog profile_save_dialog(std::string_view base_name) {
    return SaveDialog{"Choose a destination to save the profile", std::string(base_name) + ".dat",
                      profile_filters()};
}

OpenDialog profile_open_dialog() {
    return OpenDialog{"Select a profile to import", profile_filters()};
}

} // namespace merovane::file_ops
