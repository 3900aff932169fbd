/*
 * Works out whether the running executable came from a system package, and words the upgrade
 * advice to match. The executable's path must equal the packaged location; the repository file
 * found then decides between apt and dnf. Whatever cannot be established falls back to
 * SelfManaged.
 */
#include "gui/self_update/install_method.h"

#include <system_error>
#include <vector>

namespace merovane::self_update {

namespace {

// Splits without touching the disk: "/usr//bin/./x" gives "/", "usr", "bin", "x", while ".." is
// kept as it is. The pieces point into `path`, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    if (path.starts_with("/"))
        out.push_back("/");
    std::size_t at = 0;
    // `at` may equal the size after a trailing slash; substr then yields an empty piece, which is
    // skipped.
    while (at <= path.size()) {
        auto slash = path.find('/', at);
        auto piece = path.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (!piece.empty() && piece != ".")
            out.push_back(piece);
        if (slash == std::string_view::npos)
            break;
        at = slash + 1;
    }
    return out;
}

bool metadata_readable(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while looking counts as absent.
    return std::filesystem::exists(path, ec) && !ec;
}

std::filesystem::path under(const std::filesystem::path& root, std::string_view absolute) {
    // Joining an absolute path directly would discard `root`. Made relative first, /etc/x under /r
    // becomes /r/etc/x.
    return root / std::filesystem::path(absolute).relative_path();
}

} // namespace

bool same_path(std::string_view a, std::string_view b) {
    return a == b || components(a) == components(b);
}

InstallProbe running_install_probe() {
    InstallProbe probe;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // On failure `executable` stays empty, which detect_install_method treats as SelfManaged.
    if (!ec)
        probe.executable = exe;
    return probe;
}

InstallMethod detect_install_method(const InstallProbe& probe) {
    if (!probe.executable || !same_path(probe.executable->native(), packaged_executable))
        return InstallMethod::SelfManaged;
    // apt is looked for first, so it wins if both repository files exist.
    if (metadata_readable(under(probe.root, apt_repository_file)))
        return InstallMethod::Apt;
    if (metadata_readable(under(probe.root, dnf_repository_file)))
        return InstallMethod::Dnf;
    return InstallMethod::SelfManaged;
}

InstallMethod detect_install_method() {
    return detect_install_method(running_install_probe());
}

std::optional<std::string_view> upgrade_command(InstallMethod method) {
    switch (method) {
    case InstallMethod::Apt:
        return "sudo apt update && sudo apt install --only-upgrade merovane";
    case InstallMethod::Dnf:
        return "sudo dnf upgrade merovane";
    case InstallMethod::SelfManaged:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string update_available_text(bool package_managed, const Version& version) {
    if (package_managed)
        return "Merovane " + version_text(version) + " is available through your package manager";
    return "Merovane " + version_text(version) +
           " is now available. Navigate to our website to download it";
}

} // namespace merovane::self_update
