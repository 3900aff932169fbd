// How this copy of Merovane was installed, the upgrade command for a
// package-managed copy, and the new-version notice.
#pragma once

#include "gui/self_update/version.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::self_update {

enum class InstallMethod : std::uint8_t {
    // From the maker's apt repository.
    Apt,
    // From the maker's dnf repository.
    Dnf,
    // Anything else.
    SelfManaged,
};

inline constexpr std::string_view packaged_executable = "/usr/bin/merovane";
inline constexpr std::string_view apt_repository_file =
    "/etc/apt/sources.list.d/velmora-merovane.sources";
inline constexpr std::string_view dnf_repository_file = "/etc/yum.repos.d/velmora-merovane.repo";

// What the decision reads: the running executable's path (none when the
// system cannot tell) and the folder the repository files' paths are taken
// under ("/" in the application; a scratch folder in tests).
struct InstallProbe {
    std::optional<std::filesystem::path> executable;
    std::filesystem::path root = "/";
};

// The probe of the running process: /proc/self/exe, and "/".
[[nodiscard]] InstallProbe running_install_probe();

// Apt when the executable is /usr/bin/merovane and the apt repository file
// exists; else Dnf when the dnf file exists; otherwise SelfManaged. A file
// exists when its metadata can be read through symbolic links; any error
// counts as absence. Reads only the file system; cannot fail.
[[nodiscard]] InstallMethod detect_install_method(const InstallProbe& probe);
[[nodiscard]] InstallMethod detect_install_method();

// Whether two paths name the same file as texts: equal component by
// component, ignoring repeated and trailing separators and "." components.
[[nodiscard]] bool same_path(std::string_view a, std::string_view b);

// The package manager's command that upgrades Merovane; none for
// SelfManaged.
[[nodiscard]] std::optional<std::string_view> upgrade_command(InstallMethod method);

// "Merovane 26.10.0 is now available. Navigate to our website to download it",
// or "... is available through your package manager" when `package_managed`.
[[nodiscard]] std::string update_available_text(bool package_managed, const Version& version);

} // namespace merovane::self_update
