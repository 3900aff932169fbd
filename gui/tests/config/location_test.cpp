/*
 * Checks where the configuration file is looked for and what is created on the way. An absolute
 * XDG_CONFIG_HOME comes first, then .config below HOME, then .config below the account's home
 * folder. The result is the file's path or an error text, and one test passes the path on to
 * save_config to see a later failure reported.
 */
#include "gui/config/loader.h"
#include "gui/config/location.h"
#include "gui/config/saver.h"
#include "test_support.h"

namespace merovane::config {
namespace {

using merovane::testing::TempFolder;

// An environment and the path it must lead to; the placeholder is filled in at run time.
struct PathCase {
    std::string name;
    std::map<std::string, std::string, std::less<>> vars; // "{tmp}" is the temp folder
    std::optional<std::string> account_home;
    std::string expected; // relative to the temp folder
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigDir : public ::testing::TestWithParam<PathCase> {};

TEST_P(ConfigDir, ResolvesAndCreatesTheFolder) {
    const auto& c = GetParam();
    TempFolder tmp;
    // Replaces the first placeholder, whose length is 5 characters, and returns text without one
    // unchanged, so "cfg" stays relative.
    auto expand = [&](std::string s) {
        auto at = s.find("{tmp}");
        if (at != std::string::npos)
            s.replace(at, 5, tmp.str());
        return s;
    };
    std::map<std::string, std::string, std::less<>> vars;
    for (const auto& [k, v] : c.vars)
        vars[k] = expand(v);
    std::optional<std::string> home;
    if (c.account_home)
        home = expand(*c.account_home);
    auto path = config_dir(Environment::fixed(vars, home));
    ASSERT_TRUE(path) << path.error();
    // Compared as text, so the slash ending "{tmp}/cfg/" must not turn into a double slash.
    EXPECT_EQ(path->string(), tmp.str() + c.expected);
    // Resolving the path creates the folder but not the file itself.
    EXPECT_TRUE(std::filesystem::is_directory(path->parent_path()));
    EXPECT_FALSE(std::filesystem::exists(*path));
}

// An empty variable counts as unset: an empty XDG_CONFIG_HOME leads on to HOME, and an empty HOME
// to the account.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigDir,
    ::testing::Values(
        PathCase{
            "AbsoluteXdg", {{"XDG_CONFIG_HOME", "{tmp}/cfg"}}, {}, "/cfg/Merovane/Merovane.toml"},
        PathCase{"TrailingSlash",
                 {{"XDG_CONFIG_HOME", "{tmp}/cfg/"}},
                 {},
                 "/cfg/Merovane/Merovane.toml"},
        PathCase{"RelativeXdgIgnored",
                 {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "{tmp}/home"}},
                 {},
                 "/home/.config/Merovane/Merovane.toml"},
        PathCase{"EmptyXdgIgnored",
                 {{"XDG_CONFIG_HOME", ""}, {"HOME", "{tmp}/home"}},
                 {},
                 "/home/.config/Merovane/Merovane.toml"},
        PathCase{"EmptyHomeUsesAccount",
                 {{"HOME", ""}},
                 "{tmp}/acct",
                 "/acct/.config/Merovane/Merovane.toml"},
        PathCase{"UnsetHomeUsesAccount", {}, "{tmp}/acct", "/acct/.config/Merovane/Merovane.toml"}),
    [](const auto& info) { return info.param.name; });

TEST(ConfigDirFailure, NoHomeAnywhere) {
    // The account's home is given but empty, which must be treated like having none.
    auto path = config_dir(Environment::fixed({{"HOME", ""}}, std::string()));
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), "Couldn't find default configuration directory");
}

// Resolving the path succeeds although a plain file occupies the folder's name, and that file is
// left alone. The problem comes to light on saving, which returns false and logs the error.
TEST(ConfigDirFailure, AFileWhereTheFolderShouldBe) {
    TempFolder tmp;
    merovane::testing::write_text(tmp.path() / "Merovane", "not a folder");
    auto path = config_dir(Environment::fixed({{"XDG_CONFIG_HOME", tmp.str()}}));
    ASSERT_TRUE(path);
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp.path() / "Merovane"));
    base::ScopedLogCapture capture;
    EXPECT_FALSE(save_config(Config{}, *path));
    auto events = capture.with_message("Failed to save config file to disk");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].target, "merovane::config");
    EXPECT_NE(merovane::testing::field_of(events[0], "error"), "<absent>");
    // The user can tell which file could not be written.
    EXPECT_EQ(merovane::testing::field_of(events[0], "config_path"), path->string());
}

// A folder cannot be made below a regular file, so here resolving itself fails. The expected text
// is taken from the standard library, as its wording varies between systems.
TEST(ConfigDirFailure, UncreatableFolderGivesTheSystemText) {
    TempFolder tmp;
    merovane::testing::write_text(tmp.path() / "file", "x");
    auto path = config_dir(Environment::fixed({{"XDG_CONFIG_HOME", tmp.str() + "/file/sub"}}));
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error(), std::make_error_code(std::errc::not_a_directory).message());
}

} // namespace
} // namespace merovane::config
