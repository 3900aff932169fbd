/*
 * Builds the filter strings for the terminal and the log file and turns such strings into filters
 * that decide which events pass. LevelFilter::parse splits a string at its commas into one default
 * level and a list of per-target levels. A lookup with enabled then takes the longest directive
 * covering the target, or the default if there is none. Lower levels count as more verbose
 * throughout, so the comparisons depend on the order of base::Level.
 */
#include "gui/logger/directives.h"

#include <fmt/format.h>

namespace merovane::logger {
namespace {

struct Name {
    base::Level level;
    std::string_view name;
};
constexpr Name level_names[] = {{base::Level::Trace, "trace"},
                                {base::Level::Debug, "debug"},
                                {base::Level::Info, "info"},
                                {base::Level::Warn, "warn"},
                                {base::Level::Error, "error"}};

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Matches whole path segments: "merovane" covers "merovane" and "merovane::logger", but not
// "merovane_x", because "::" must follow the prefix. A target shorter than the directive fails the
// first test, so the second substr cannot start past the end.
bool covers(std::string_view directive, std::string_view target) {
    if (target.substr(0, directive.size()) != directive)
        return false;
    return target.size() == directive.size() || target.substr(directive.size(), 2) == "::";
}

std::string desktop_components() {
    return fmt::format(",{}=error,{}=error,{}=error", desktop_bus_target, clipboard_target,
                       window_decoration_target);
}

} // namespace

std::optional<base::Level> level_from_name(std::string_view name) {
    for (const auto& entry : level_names)
        if (entry.name == name)
            return entry.level;
    return std::nullopt;
}

std::string_view lower_level_name(base::Level level) {
    for (const auto& entry : level_names)
        if (entry.level == level)
            return entry.name;
    return "error";
}

base::Result<LevelFilter, std::string> LevelFilter::parse(std::string_view directives) {
    LevelFilter filter;
    while (true) {
        auto comma = directives.find(',');
        std::string_view part = trim(directives.substr(0, comma));
        // An empty string, a doubled comma and a trailing comma all end up here: "warn," leaves an
        // empty rest after its comma, and the whole string is refused.
        if (part.empty())
            return base::Err(std::string("empty directive"));
        auto equals = part.find('=');
        if (equals == std::string_view::npos) {
            auto level = level_from_name(part);
            if (!level)
                return base::Err(fmt::format("unknown level `{}`", part));
            // A bare level sets the default, so of several the last one wins.
            filter.default_level_ = *level;
        } else {
            auto target = trim(part.substr(0, equals));
            auto level = level_from_name(trim(part.substr(equals + 1)));
            if (target.empty() || !level)
                return base::Err(fmt::format("invalid directive `{}`", part));
            filter.directives_.push_back({std::string(target), *level});
        }
        if (comma == std::string_view::npos)
            break;
        directives.remove_prefix(comma + 1);
    }
    return filter;
}

bool LevelFilter::enabled(base::Level level, std::string_view target) const {
    const Directive* best = nullptr;
    // With >= a later directive replaces an equally long one: "merovane=info,merovane=debug" gives
    // debug.
    for (const auto& d : directives_)
        if (covers(d.target, target) && (best == nullptr || d.target.size() >= best->target.size()))
            best = &d;
    return level >= (best != nullptr ? best->level : default_level_);
}

base::Level LevelFilter::most_verbose() const {
    base::Level out = default_level_;
    for (const auto& d : directives_)
        out = std::min(out, d.level);
    return out;
}

std::string terminal_directives(std::string_view level) {
    // Foreign targets are held to warn, or to error once the chosen level is warn or error.
    // "debug" gives "warn,merovane=debug,dsp_device=debug" plus the desktop components at error.
    std::string_view others = (level == "warn" || level == "error") ? "error" : "warn";
    return fmt::format("{},merovane={},dsp_device={}{}", others, level, level,
                       desktop_components());
}

std::string file_directives(std::string_view level) {
    // The file keeps at least info for the application's own targets: "error" still gives
    // merovane=info, while "trace" stays trace.
    std::string_view app = (level == "debug" || level == "trace") ? level : "info";
    return fmt::format("warn,merovane={},dsp_device={}{}", app, app, desktop_components());
}

} // namespace merovane::logger
