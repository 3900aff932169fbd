/*
 * Answers questions about environment variables and the home directory through two stored
 * functions, so the same lookups work on the real process or on fixed values. The process variant
 * asks the system at each call, while the fixed one answers from captured copies. The lookups
 * built on top treat an empty value as unset, and absolute_xdg also drops relative paths.
 */
#include "gui/config/environment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace merovane::config {

Environment Environment::process() {
    return Environment(
        [](std::string_view name) -> std::optional<std::string> {
            const char* value = std::getenv(std::string(name).c_str());
            if (value == nullptr)
                return std::nullopt;
            return std::string(value);
        },
        []() -> std::optional<std::string> {
            long size = sysconf(_SC_GETPW_R_SIZE_MAX);
            // sysconf returns -1 when it has no limit to give, hence the fallback size. pw_dir
            // points into this buffer, so it is copied into a string before returning.
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry{};
            passwd* found = nullptr;
            // A user without an entry gives a return value of 0 with found left null, so both are
            // tested.
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
                found == nullptr || found->pw_dir == nullptr)
                return std::nullopt;
            return std::string(found->pw_dir);
        });
}

Environment Environment::fixed(std::map<std::string, std::string, std::less<>> variables,
                               std::optional<std::string> account_home) {
    return Environment(
        [vars = std::move(variables)](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end())
                return std::nullopt;
            return it->second;
        },
        [home = std::move(account_home)] { return home; });
}

std::optional<std::string> Environment::non_empty(std::string_view name) const {
    auto value = variable(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> Environment::home() const {
    if (auto home = non_empty("HOME"))
        return home;
    auto entry = account_home_();
    if (!entry || entry->empty())
        return std::nullopt;
    return entry;
}

std::optional<std::string> Environment::absolute_xdg(std::string_view name) const {
    auto value = non_empty(name);
    if (!value || value->front() != '/')
        return std::nullopt;
    return value;
}

// An empty left adds no slash, so joining "" and "a" gives "a".
std::string join_path(std::string_view left, std::string_view right) {
    std::string out(left);
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += right;
    return out;
}

} // namespace merovane::config
