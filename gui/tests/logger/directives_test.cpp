/*
 * Checks how a chosen log level becomes one filter string for the terminal and another for the log
 * file, and how those strings then treat single events. The directive functions build the text,
 * LevelFilter::parse turns it into a filter, and enabled() answers for a level and a target. The
 * other tests cover the most verbose level a filter reports, the strings parse refuses, and how
 * the level is read from the environment.
 */
#include "gui/logger/directives.h"
#include "gui/logger/logging.h"

#include <gtest/gtest.h>

namespace merovane::logger {
namespace {

using base::Level;

TEST(Directives, ExactStrings) {
    // Both outputs end with the same three error-only entries, whatever level is chosen, so the
    // expectations differ only in front of this suffix.
    const std::string desktop =
        ",qt::dbus=error,qt::qpa::clipboard=error,qt::qpa::wayland::decoration=error";
    EXPECT_EQ(terminal_directives("info"), "warn,merovane=info,dsp_device=info" + desktop);
    // Choosing warn also tightens the default for other components from warn to error, so the
    // terminal default is not fixed.
    EXPECT_EQ(terminal_directives("warn"), "error,merovane=warn,dsp_device=warn" + desktop);
    EXPECT_EQ(terminal_directives("error"), "error,merovane=error,dsp_device=error" + desktop);
    EXPECT_EQ(terminal_directives("debug"), "warn,merovane=debug,dsp_device=debug" + desktop);
    // The file has a floor: warn and error both give info for the two main targets, and only debug
    // and trace go beyond it.
    EXPECT_EQ(file_directives("warn"), "warn,merovane=info,dsp_device=info" + desktop);
    EXPECT_EQ(file_directives("error"), "warn,merovane=info,dsp_device=info" + desktop);
    EXPECT_EQ(file_directives("debug"), "warn,merovane=debug,dsp_device=debug" + desktop);
    EXPECT_EQ(file_directives("trace"), "warn,merovane=trace,dsp_device=trace" + desktop);
}

struct FilterRow {
    std::string chosen;
    std::string target;
    Level level;
    bool terminal;
    bool file;
};

TEST(Directives, FiltersAtEachChosenLevel) {
    // With "warn" chosen, an Info event from merovane::config fails merovane=warn on the terminal
    // but passes merovane=info in the file, hence false and true.
    const FilterRow rows[] = {
        // The application and the device layer follow the chosen level on the
        // terminal; the file keeps info and above whatever is chosen.
        {"trace", "merovane::config", Level::Trace, true, true},
        {"debug", "dsp_device::session::supervisor", Level::Trace, false, false},
        {"debug", "dsp_device::session::supervisor", Level::Debug, true, true},
        {"info", "merovane::config", Level::Debug, false, false},
        {"info", "merovane::config", Level::Info, true, true},
        {"warn", "merovane::config", Level::Info, false, true},
        {"error", "merovane::config", Level::Warn, false, true},
        {"error", "merovane", Level::Error, true, true},
        // Other components: warn, or error on the terminal for warn/error.
        {"trace", "qt::qpa::xcb", Level::Info, false, false},
        {"info", "qt::qpa::xcb", Level::Warn, true, true},
        {"warn", "qt::qpa::xcb", Level::Warn, false, true},
        {"error", "libusb", Level::Error, true, true},
        // A module path must match whole segments.
        {"trace", "merovane_tools", Level::Info, false, false},
        // The desktop components: errors only, everywhere.
        {"trace", "qt::dbus::integration", Level::Warn, false, false},
        {"trace", "qt::qpa::clipboard", Level::Error, true, true},
        {"debug", "qt::qpa::wayland::decoration", Level::Warn, false, false},
    };
    for (const auto& row : rows) {
        auto terminal = LevelFilter::parse(terminal_directives(row.chosen));
        auto file = LevelFilter::parse(file_directives(row.chosen));
        // Both results are dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(terminal && file);
        EXPECT_EQ(terminal->enabled(row.level, row.target), row.terminal)
            << row.chosen << " " << row.target << " " << base::to_string(row.level);
        EXPECT_EQ(file->enabled(row.level, row.target), row.file)
            << row.chosen << " " << row.target << " " << base::to_string(row.level);
    }
}

TEST(Directives, MostVerboseLevel) {
    // The entries for single targets count as well as the default: here the default is error, but
    // merovane=warn makes the answer Warn.
    EXPECT_EQ(LevelFilter::parse(terminal_directives("warn"))->most_verbose(), Level::Warn);
    EXPECT_EQ(LevelFilter::parse(file_directives("warn"))->most_verbose(), Level::Info);
    EXPECT_EQ(LevelFilter::parse(terminal_directives("trace"))->most_verbose(), Level::Trace);
}

TEST(Directives, MalformedStringsFail) {
    // One bad entry spoils the whole string: "warn,,info" fails for its empty middle entry
    // although both neighbours are valid.
    for (std::string bad : {"", "verbose", "warn,,info", "merovane=", "=info", "a=loud"})
        EXPECT_FALSE(LevelFilter::parse(bad)) << bad;
}

TEST(EnvLogLevel, FoldsCapitalsOnly) {
    struct Case {
        std::optional<std::string> value;
        std::string_view level;
    };
    // Capitals are folded, but blanks are not trimmed, so " debug" is an unknown level and falls
    // back to warn, as do unset and empty values.
    for (const auto& c : {Case{std::nullopt, "warn"}, Case{"DEBUG", "debug"}, Case{"Info", "info"},
                          Case{" debug", "warn"}, Case{"verbose", "warn"}, Case{"trace", "trace"},
                          Case{"", "warn"}, Case{std::string("\xff"), "warn"}}) {
        std::map<std::string, std::string, std::less<>> vars;
        if (c.value)
            vars["MEROVANE_LOG"] = *c.value;
        EXPECT_EQ(env_log_level(config::Environment::fixed(vars)), c.level)
            << c.value.value_or("<unset>");
    }
}

} // namespace
} // namespace merovane::logger
