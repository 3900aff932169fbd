// Where the settings file lives.
#pragma once

#include "base/result.h"
#include "gui/config/environment.h"

#include <filesystem>
#include <string>

namespace merovane::config {

inline constexpr std::string_view config_file_name = "Merovane.toml";

// The settings file's path: Merovane/Merovane.toml under XDG_CONFIG_HOME when
// that is absolute, else under the home folder's .config. Creates the folder
// (with its parents) when it is missing; never touches the file. Fails with
// "Couldn't find default configuration directory" or the system's text.
[[nodiscard]] base::Result<std::filesystem::path, std::string> config_dir(const Environment& env);

} // namespace merovane::config
