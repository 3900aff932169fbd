/*
 * Exercises configuration loading from the file on disk through to the typed record. Most tests
 * place a file under a temporary XDG_CONFIG_HOME, call load_config with a fixed environment, and
 * compare the record with the captured log events. The version decides the route: the current one
 * is read directly, older ones are migrated in memory first, and unsupported ones are refused. A
 * refused file yields the defaults and a copy beside it ending in .rejected, so that a later save
 * cannot destroy what the user wrote. The ConfigFromText tests skip the file system and feed text
 * straight in.
 */
#include "gui/config/loader.h"
#include "test_support.h"

#include <fstream>
#include <gmock/gmock.h>
#include <iterator>

namespace merovane::config {
namespace {

using merovane::testing::event_lines;
using merovane::testing::field_of;
using merovane::testing::fixture;
using merovane::testing::read_text;
using merovane::testing::TempFolder;
using ::testing::ElementsAre;

// The record expected wherever a file is refused or absent.
Config defaults() {
    return Config{};
}

// The file fixture placed where XDG_CONFIG_HOME points, loaded with logging
// captured.
struct Loaded {
    Config config;
    std::vector<base::CapturedEvent> events;
    std::string path;
    // The copy kept beside a rejected file, when there is one.
    std::optional<std::string> kept;
    // Bytes of the fixture itself, for comparison with the kept copy.
    std::string original;
};

// Runs one fixture through load_config and gathers what the tests look at. The file contents are
// read into strings here, because the temporary folder's lifetime ends with this function.
Loaded load_fixture(const std::string& name) {
    TempFolder folder;
    const auto path = folder.path() / "Merovane" / "Merovane.toml";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(fixture("config/" + name), path);
    base::ScopedLogCapture capture;
    auto env = Environment::fixed({{"XDG_CONFIG_HOME", folder.str()}});
    // The order of the members matters: braced initialisers are evaluated left to right, so
    // loading finishes before the events are fetched. With the events member placed first, the
    // list would be taken before anything was logged.
    Loaded out{load_config(env), capture.events(), path.string(), std::nullopt, {}};
    // Opened in binary so that line endings and invalid UTF-8 bytes come through unchanged.
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto kept = path;
    // Appends to the file name and gives Merovane.toml.rejected; the / operator would name an
    // entry inside a folder instead.
    kept += ".rejected";
    if (std::filesystem::exists(kept))
        out.kept = slurp(kept);
    out.original = slurp(fixture("config/" + name));
    return out;
}

// The leftover is a half-written save and there is no real configuration next to it. The folder
// must end up empty, which also shows that loading does not write a default file itself.
TEST(LoadConfig, RemovesTheTemporaryFilesOfKilledSaves) {
    TempFolder folder;
    const auto dir = folder.path() / "Merovane";
    merovane::testing::write_text(dir / ".Merovane.toml.99999999.0.tmp", "version = 5\n[app");
    auto env = Environment::fixed({{"XDG_CONFIG_HOME", folder.str()}});
    base::ScopedLogCapture capture;
    (void)load_config(env);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(LoadConfig, CurrentFileIsReadAsWritten) {
    auto loaded = load_fixture("v5.toml");
    // A file of the current version logs that it was found and nothing else, so no migration
    // notice may appear.
    EXPECT_THAT(event_lines(loaded.events),
                ElementsAre("INFO merovane::config: Configuration file found"));
    EXPECT_EQ(field_of(loaded.events[0], "config_path"), loaded.path);

    // Built on the defaults, so a field not assigned here is expected to hold its default after
    // loading.
    Config expected;
    expected.app.show_safety_message_on_startup = false;
    expected.app.check_for_updates_on_startup = false;
    expected.app.log_level = LogLevel::Debug;
    expected.app.chart_options.show_chain = true;
    expected.app.chart_options.crossover = {true, false, FrequencyRange::Low, MagnitudeRange::Fine};
    // Every pair is different, so two window fields swapped by the reader would fail the
    // comparison. The negative coordinate checks that positions left of the origin are kept.
    expected.window = {{10.0F, 20.0F}, {1280.5F, 720.25F}, {-5.0F, 6.0F}, {7.0F, 8.0F},
                       {9.0F, 10.0F},  {11.0F, 12.0F},     2.0F};
    EXPECT_EQ(loaded.config, expected);
}

// An old fixture, the version it is written in, and the record it must turn into.
struct MigrationCase {
    std::string file;
    int from;
    Config expected;
    friend void PrintTo(const MigrationCase& c, std::ostream* os) { *os << c.file; }
};

class LoadMigrated : public ::testing::TestWithParam<MigrationCase> {};

// Even a file several versions behind logs a single notice naming the first and last version, for
// example "from v1 to v5", and not one line per step. Exactly two events are allowed.
TEST_P(LoadMigrated, MigratesInMemoryWithTheNotice) {
    const auto& c = GetParam();
    auto loaded = load_fixture(c.file);
    EXPECT_THAT(event_lines(loaded.events),
                ElementsAre("INFO merovane::config: Configuration file found",
                            "INFO merovane::config::migrations: Migrating app configuration "
                            "settings from v" +
                                std::to_string(c.from) + " to v5"));
    EXPECT_EQ(loaded.config, c.expected);
    // The record carries the version reached by the migration, not the one in the file, so the
    // next save writes the current format.
    EXPECT_EQ(loaded.config.version, 5u);
}

// Window fields not set here, such as those of the filter editor, are expected at their defaults.
MigrationCase v1_case() {
    Config c;
    c.app.show_safety_message_on_startup = false;
    c.window.position = {10.0F, 20.0F};
    c.window.size = {800.0F, 600.0F};
    c.window.scale_factor = 1.25F;
    return {"v1.toml", 1, c};
}

// The safety switch stays at its default in this case, unlike in the other version-1 file.
MigrationCase v1_arrays_case() {
    Config c;
    c.window.position = {1.5F, 2.5F};
    c.window.size = {640.0F, 480.0F};
    c.window.scale_factor = 2.0F;
    return {"v1_arrays.toml", 1, c};
}

// Window values shared by the fixtures of versions 2 to 4. The telemetry window is left at its
// default, and the version-4 case adds it on top.
Config small_windows() {
    Config c;
    c.window.position = {1.0F, 2.0F};
    c.window.size = {3.0F, 4.0F};
    c.window.filter_editor_position = {5.0F, 6.0F};
    c.window.filter_editor_size = {7.0F, 8.0F};
    c.window.scale_factor = 0.75F;
    return c;
}

MigrationCase v2_case() {
    // The old start-up switch becomes the safety switch; the update check and
    // the telemetry window take their defaults.
    Config c = small_windows();
    c.app.show_safety_message_on_startup = false;
    return {"v2.toml", 2, c};
}

MigrationCase v3_case() {
    // A version-3 file keeps its own update switch.
    Config c = small_windows();
    c.app.show_safety_message_on_startup = false;
    c.app.check_for_updates_on_startup = false;
    return {"v3.toml", 3, c};
}

MigrationCase v4_case() {
    // Only the log level is set, replacing the one already there.
    Config c = small_windows();
    c.app.show_safety_message_on_startup = false;
    c.window.telemetry_position = {9.0F, 10.0F};
    c.window.telemetry_size = {11.0F, 12.0F};
    return {"v4.toml", 4, c};
}

INSTANTIATE_TEST_SUITE_P(EveryOldVersion, LoadMigrated,
                         ::testing::Values(v1_case(), v1_arrays_case(), v2_case(), v3_case(),
                                           v4_case()),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, so the part from the dot on is cut: "v1_arrays.toml" becomes
                             // "v1_arrays".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

// A file that must be refused, with the log lines that come before the notice about the kept copy.
// An empty field name means that no structured field is checked.
struct RejectedCase {
    std::string file;
    std::vector<std::string> lines;
    std::string field;
    std::string value;
    friend void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.file; }
};

class LoadRejected : public ::testing::TestWithParam<RejectedCase> {};

const std::string not_toml =
    "WARN merovane::config: The configuration file is not valid TOML; using the defaults";
const std::string no_version =
    "WARN merovane::config: Invalid configuration; it has no version this program can read";
const std::string kept_line =
    "WARN merovane::config: The rejected configuration file is kept beside the new one";

// Checks three things for a refused file: the defaults are returned, the reason is logged, and the
// user's bytes are preserved.
TEST_P(LoadRejected, FallsBackToDefaultsWithTheExactWarning) {
    const auto& c = GetParam();
    auto loaded = load_fixture(c.file);
    EXPECT_EQ(loaded.config, defaults());
    auto lines = c.lines;
    // The notice about the kept copy is shared by these cases and comes last, after the reason for
    // the refusal.
    lines.push_back(kept_line);
    EXPECT_EQ(event_lines(loaded.events), lines);
    if (!c.field.empty()) {
        // Event 0 reports the file as found, so the reason is event 1; the size check guards that
        // index.
        ASSERT_GE(loaded.events.size(), 2U);
        EXPECT_EQ(field_of(loaded.events[1], c.field), c.value);
    }
    // The user's file survives the defaults that the next save writes.
    ASSERT_TRUE(loaded.kept);
    EXPECT_EQ(*loaded.kept, loaded.original);
    // Calling back() on an empty vector is undefined, hence the hard stop.
    ASSERT_FALSE(loaded.events.empty());
    EXPECT_EQ(field_of(loaded.events.back(), "kept_as"), loaded.path + ".rejected");
    EXPECT_EQ(field_of(loaded.events.back(), "config_path"), loaded.path);
}

const std::string found = "INFO merovane::config: Configuration file found";
const std::string parse_failed = "WARN merovane::config: Failed to parse raw configuration";
const std::string too_new =
    "WARN merovane::config: Invalid configuration; version greater than maximum supported";

// One missing key, wrong type or unknown log level refuses the whole file, unlike the chart
// options, which fall back one by one. The pair with three elements is refused as well and not cut
// to two. Version 4000000000 does not fit a signed 32-bit integer, so it must be reported digit
// for digit and not as a wrapped negative number.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, LoadRejected,
    ::testing::Values(
        RejectedCase{"v5_missing_key.toml",
                     {found, parse_failed},
                     "error",
                     "missing key `window.telemetry_size`"},
        RejectedCase{"v5_wrong_level.toml",
                     {found, parse_failed},
                     "error",
                     "invalid value for `app.log_level`: \"Trace\" is not one of default, trace, "
                     "debug, info, warn, error"},
        RejectedCase{"v5_wrong_type.toml",
                     {found, parse_failed},
                     "error",
                     "invalid type for `app.check_for_updates_on_startup`: expected a boolean, "
                     "found a string"},
        RejectedCase{"v5_long_pair.toml",
                     {found, parse_failed},
                     "error",
                     "invalid length for `window.position`: expected an array of 2 numbers, found "
                     "3 elements"},
        RejectedCase{"not_toml.txt", {found, not_toml}, "", ""},
        RejectedCase{"version_string.toml", {found, no_version}, "", ""},
        RejectedCase{"v7.toml", {found, too_new}, "version", "7"},
        RejectedCase{"v4000000000.toml", {found, too_new}, "version", "4000000000"}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST(LoadConfig, TooNewNamesTheSupportedMaximum) {
    auto loaded = load_fixture("v7.toml");
    // The three events are the file being found, the refusal, and the kept copy.
    ASSERT_EQ(loaded.events.size(), 3u);
    EXPECT_EQ(field_of(loaded.events[1], "max_supported"), "5");
}

// The read fails before the file is reported as found, so the warning is event 0 here, where the
// other refusals have it at 1.
TEST(LoadConfig, NotUtf8IsAReadFailure) {
    auto loaded = load_fixture("not_utf8.toml");
    EXPECT_EQ(loaded.config, defaults());
    ASSERT_EQ(loaded.events.size(), 2u);
    EXPECT_EQ(loaded.events[0].level, base::Level::Warn);
    EXPECT_EQ(loaded.events[0].message, "Failed to read configuration file at '" + loaded.path +
                                            "'; creating a new default configuration instead");
    EXPECT_EQ(field_of(loaded.events[0], "error"), "stream did not contain valid UTF-8");
    // Replaced by the defaults at the next save, so kept like any refused file.
    EXPECT_EQ(event_lines({loaded.events[1]}), std::vector<std::string>{kept_line});
    ASSERT_TRUE(loaded.kept);
    EXPECT_EQ(*loaded.kept, loaded.original);
}

// What start-up tells the user: whether the file was refused, and the copy.
TEST(LoadConfig, ARefusedFileIsReportedWithItsKeptCopy) {
    // Holds the text to write and whether loading must refuse it; the name labels a failure.
    struct Case {
        std::string name;
        std::string text;
        bool rejected;
    };
    // Each refused text fails for its own reason. In the second, 0xC3 opens a two-byte sequence
    // that 0x28 cannot complete, and it sits in a comment, so the TOML around it is well formed.
    // The third is 16777217 '#' characters, one long valid comment, and can be refused for its
    // size alone.
    const Case cases[] = {
        {"not TOML", "version = 5\n[app", true},
        {"not UTF-8", "version = 5\n# \xC3\x28\n", true},
        {"larger than the reader takes", std::string(16 * 1024 * 1024 + 1, '#'), true},
        {"current", read_text(fixture("config/default_v5.toml")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto path = folder.path() / "Merovane" / "Merovane.toml";
        merovane::testing::write_text(path, c.text);
        base::ScopedLogCapture capture;
        // This variant returns the record together with the refusal and the path of the copy,
        // which load_config leaves to the log.
        const auto loaded =
            load_config_telling_rejection(Environment::fixed({{"XDG_CONFIG_HOME", folder.str()}}));
        EXPECT_EQ(loaded.rejected, c.rejected);
        auto kept = path;
        kept += ".rejected";
        // An accepted file must leave no copy behind, and the remaining checks concern refused
        // files, so the loop moves on.
        if (!c.rejected) {
            EXPECT_FALSE(loaded.kept_as);
            EXPECT_FALSE(std::filesystem::exists(kept));
            continue;
        }
        EXPECT_EQ(loaded.config, defaults());
        ASSERT_TRUE(loaded.kept_as);
        EXPECT_EQ(*loaded.kept_as, kept);
        // Comparing sizes shows the copy is complete, including the one past 16 MiB; the bytes
        // themselves are compared in the LoadRejected tests.
        EXPECT_EQ(std::filesystem::file_size(kept), c.text.size());
    }
}

TEST(LoadConfig, MissingFileOrFolderInItsPlaceGivesDefaults) {
    // The first round has no file at all, the second a folder named Merovane.toml. Both count as
    // "not found" at the info level, and neither is treated as a refused file.
    for (bool folder_in_place : {false, true}) {
        TempFolder folder;
        if (folder_in_place)
            std::filesystem::create_directories(folder.path() / "Merovane" / "Merovane.toml");
        base::ScopedLogCapture capture;
        auto config = load_config(Environment::fixed({{"XDG_CONFIG_HOME", folder.str()}}));
        EXPECT_EQ(config, defaults());
        EXPECT_THAT(event_lines(capture.events()),
                    ElementsAre("INFO merovane::config: No configuration file found; creating a "
                                "new default configuration"));
    }
}

// A relative XDG_CONFIG_HOME is ignored, and with no HOME given there is nowhere left to look.
// Loading still returns a usable record and puts the reason in the error field.
TEST(LoadConfig, NoPathWarnsWithTheError) {
    base::ScopedLogCapture capture;
    auto config = load_config(Environment::fixed({{"XDG_CONFIG_HOME", "relative"}}));
    EXPECT_EQ(config, defaults());
    auto events = capture.events();
    EXPECT_THAT(event_lines(events), ElementsAre("WARN merovane::config: Couldn't get config "
                                                 "filepath; creating new default configuration"));
    EXPECT_EQ(field_of(events[0], "error"), "Couldn't find default configuration directory");
}

// The file exists only below HOME, so reading its log level back shows which folder was used.
TEST(LoadConfig, RelativeXdgConfigHomeFallsBackToTheHomeFolder) {
    TempFolder home;
    merovane::testing::write_text(home.path() / ".config" / "Merovane" / "Merovane.toml",
                                  merovane::testing::read_text(fixture("config/v5.toml")));
    base::ScopedLogCapture capture;
    auto config =
        load_config(Environment::fixed({{"XDG_CONFIG_HOME", "cfg"}, {"HOME", home.str()}}));
    EXPECT_EQ(config.app.log_level, LogLevel::Debug);
}

TEST(ConfigFromText, ExplicitVersionOneIsMigratedNotRebuilt) {
    // Keys beyond the first schema stay, and the filter-editor position is
    // replaced by the default.
    base::ScopedLogCapture capture;
    // The integers in this text are accepted where the record holds floats: [1, 2] is read as 1.0
    // and 2.0. The position [9, 9] is discarded in favour of 200, 200.
    auto config = config_from_text(R"(version = 1
[app]
show_startup_message = true
check_for_updates_on_startup = false
[window]
position = [1, 2]
size = [3, 4]
filter_editor_position = [9, 9]
scale_factor = 1
)");
    // The step to version 3 sets the update check to its default.
    EXPECT_TRUE(config.app.check_for_updates_on_startup);
    EXPECT_EQ(config.window.filter_editor_position, (Pair{200.0F, 200.0F}));
    EXPECT_EQ(config.window.position, (Pair{1.0F, 2.0F}));
}

TEST(ConfigFromText, VersionsZeroAndSixAreRefused) {
    // The neighbours of the supported range, which runs from 1 to 5.
    for (int version : {0, 6}) {
        base::ScopedLogCapture capture;
        auto text = std::string(merovane::testing::read_text(fixture("config/v5.toml")));
        // The 11 characters replaced are the length of "version = 5", so the digit goes with them.
        text.replace(text.find("version = 5"), 11, "version = " + std::to_string(version));
        EXPECT_EQ(config_from_text(text), defaults());
        auto events = capture.events();
        // One event is expected, because the messages about a found file and a kept copy belong to
        // loading from disk and do not occur for plain text.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].level, base::Level::Warn);
        EXPECT_EQ(field_of(events[0], "version"), std::to_string(version));
    }
}

TEST(ConfigFromText, ChartOptionsAbsentOrBadKeepTheRest) {
    auto base_text = merovane::testing::read_text(fixture("config/default_v5.toml"));
    {
        base::ScopedLogCapture capture;
        std::string text = base_text;
        // The 18 characters cover "show_chain = false" in full. An integer is no boolean, so the
        // key falls back to false and the record equals the defaults.
        text.replace(text.find("show_chain = false"), 18, "show_chain = 5");
        auto config = config_from_text(text);
        EXPECT_THAT(
            event_lines(capture.events()),
            ElementsAre(
                "WARN merovane::widget::chart::options: invalid chart option value; falling back "
                "to the default"));
        EXPECT_EQ(config, defaults());
    }
    {
        base::ScopedLogCapture capture;
        // The app section is written out so that chart_options can be a number, and the window
        // section is borrowed from the default file, since a missing key there would refuse the
        // text as a whole.
        auto config = config_from_text("version = 5\n[app]\nshow_safety_message_on_startup = "
                                       "false\ncheck_for_updates_on_startup = true\nlog_level = "
                                       "\"trace\"\nchart_options = 5\n" +
                                       base_text.substr(base_text.find("[window]")));
        EXPECT_THAT(
            event_lines(capture.events()),
            ElementsAre(
                "WARN merovane::widget::chart::options: chart_options was not a table; using "
                "defaults for every chart type"));
        // The settings beside the bad chart_options must survive; they differ from plain refusal,
        // where the defaults would replace them.
        EXPECT_EQ(config.app.log_level, LogLevel::Trace);
        EXPECT_FALSE(config.app.show_safety_message_on_startup);
    }
}

// An unusable zoom costs that one value and not the file. The replacement is 1.0 and not the
// nearest limit, so 50 is read as 1.0 and not as 3.0.
TEST(ConfigFromText, ZoomOutsideItsRangeFallsBackToOneAndKeepsTheRest) {
    const auto base_text = merovane::testing::read_text(fixture("config/default_v5.toml"));
    struct Case {
        std::string_view written;
        float read;
        bool warned;
    };
    // Both limits belong to the range: 0.1 and 3.0 pass without a warning, while 0.05 and 3.0001
    // do not. Comparisons with nan are false, so a check that merely asks whether the value is
    // below 0.1 or above 3.0 would let it through.
    for (const Case& c :
         {Case{"50", 1.0F, true}, Case{"nan", 1.0F, true}, Case{"-inf", 1.0F, true},
          Case{"0.05", 1.0F, true}, Case{"3.0001", 1.0F, true}, Case{"3.0", 3.0F, false},
          Case{"0.1", 0.1F, false}, Case{"1.25", 1.25F, false}}) {
        SCOPED_TRACE(c.written);
        base::ScopedLogCapture capture;
        std::string text = base_text;
        text.replace(text.find("scale_factor = 1.0"), 18,
                     "scale_factor = " + std::string(c.written));
        // Moves the window away from its default position, so that a fallback to the complete
        // defaults would be noticed below.
        text.replace(text.find("position = [25.0, 100.0]"), 24, "position = [40.0, 60.0]");
        const Config config = config_from_text(text);
        EXPECT_EQ(config.window.scale_factor, c.read);
        EXPECT_EQ(config.window.position, (Pair{40.0F, 60.0F})) << "the rest is kept";
        if (c.warned)
            EXPECT_THAT(event_lines(capture.events()),
                        ElementsAre("WARN merovane::config: scale_factor is outside 0.1 to 3.0; "
                                    "using 1.0"));
        else
            EXPECT_THAT(event_lines(capture.events()), ::testing::IsEmpty());
    }
}

} // namespace
} // namespace merovane::config
