// The process environment as the settings and logging code sees it: variables
// and the account's home folder, injected so that tests control them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::config {

// Read-only view of environment variables and the user's account entry. The
// logic never calls getenv itself; it asks an Environment.
class Environment {
public:
    using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;
    using HomeLookup = std::function<std::optional<std::string>()>;

    Environment(VariableLookup variable, HomeLookup account_home)
        : variable_(std::move(variable)), account_home_(std::move(account_home)) {}

    // The real process environment and the passwd entry of the current user.
    [[nodiscard]] static Environment process();
    // A fixed set of variables and account home folder, for tests.
    [[nodiscard]] static Environment
    fixed(std::map<std::string, std::string, std::less<>> variables,
          std::optional<std::string> account_home = std::nullopt);

    // The variable's value, or nothing when it is unset.
    [[nodiscard]] std::optional<std::string> variable(std::string_view name) const {
        return variable_(name);
    }
    // The variable's value when it is set and not empty.
    [[nodiscard]] std::optional<std::string> non_empty(std::string_view name) const;
    // The home folder: HOME when set and not empty (even when relative), else
    // the account entry's home directory when that is not empty.
    [[nodiscard]] std::optional<std::string> home() const;
    // The base folder named by an XDG variable when it is set, not empty and
    // absolute; a relative value is ignored as the XDG base-directory rules ask.
    [[nodiscard]] std::optional<std::string> absolute_xdg(std::string_view name) const;

private:
    VariableLookup variable_;
    HomeLookup account_home_;
};

// Joins two path parts with one "/" between them, adding none when the left
// part already ends in one.
[[nodiscard]] std::string join_path(std::string_view left, std::string_view right);

} // namespace merovane::config
