#include "gui/config/location.h"

#include <system_error>

namespace merovane::config {

base::Result<std::filesystem::path, std::string> config_dir(const Environment& env) {
    std::string base_folder;
    if (auto xdg = env.absolute_xdg("XDG_CONFIG_HOME")) {
        base_folder = *xdg;
    } else if (auto home = env.home()) {
        base_folder = join_path(*home, ".config");
    } else {
        return base::Err(std::string("Couldn't find default configuration directory"));
    }
    const std::string folder = join_path(base_folder, "Merovane");
    std::error_code error;
    // Whatever already exists there is left alone; only a failed status query
    // leads to creating the folder.
    (void)std::filesystem::status(folder, error);
    if (error) {
        std::error_code create_error;
        std::filesystem::create_directories(folder, create_error);
        if (create_error)
            return base::Err(create_error.message());
    }
    return std::filesystem::path(join_path(folder, config_file_name));
}

} // namespace merovane::config
