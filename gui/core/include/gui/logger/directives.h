// Level filters built from directive strings ("warn,merovane=info,..."), and
// the two directive strings the application uses.
#pragma once

#include "base/log.h"
#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::logger {

// The five level names, most verbose first, as directives and MEROVANE_LOG
// write them.
[[nodiscard]] std::optional<base::Level> level_from_name(std::string_view name);
[[nodiscard]] std::string_view lower_level_name(base::Level level);

// A parsed filter: a default level and per-target levels. A target directive
// covers the target itself and every module path below it ("merovane" covers
// "merovane::config" but not "merovane_x"); the longest match wins.
class LevelFilter {
public:
    // Parses comma-separated directives: a bare level sets the default, and
    // "target=level" one target. Fails on an unknown level or an empty part.
    [[nodiscard]] static base::Result<LevelFilter, std::string> parse(std::string_view directives);

    [[nodiscard]] bool enabled(base::Level level, std::string_view target) const;
    // The most verbose level any directive lets through.
    [[nodiscard]] base::Level most_verbose() const;

private:
    struct Directive {
        std::string target;
        base::Level level;
    };
    base::Level default_level_ = base::Level::Error;
    std::vector<Directive> directives_;
};

// The log targets of the desktop-bus client, the clipboard and the
// window-decoration component, whose chatter is cut to errors.
inline constexpr std::string_view desktop_bus_target = "qt::dbus";
inline constexpr std::string_view clipboard_target = "qt::qpa::clipboard";
inline constexpr std::string_view window_decoration_target = "qt::qpa::wayland::decoration";

// The terminal's directives for chosen level `level` (a level name): the
// application and the device layer at that level, other components at warn
// (error when the chosen level is warn or error), the desktop components at
// error.
[[nodiscard]] std::string terminal_directives(std::string_view level);

// The file's directives: the application and the device layer at info, or at
// the chosen level when that is debug or trace; other components at warn.
[[nodiscard]] std::string file_directives(std::string_view level);

} // namespace merovane::logger
