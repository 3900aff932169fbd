/*
 * Turns a configuration record into TOML text, puts it on disk and reads it back. The text tests
 * pin number formats, key order and when the integrity key appears; the file tests work in a
 * temporary folder and cover the round trip and the removal of leftover temporary files. The saver
 * tests prepare numbered jobs first and run them later, out of order or on several threads, and
 * expect one complete text with no older save on top of a newer one.
 */
#include "gui/config/loader.h"
#include "gui/config/saver.h"
#include "gui/config/toml_numbers.h"
#include "gui/config/writer.h"
#include "test_support.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace merovane::config {
namespace {

using merovane::testing::fixture;
using merovane::testing::read_text;
using merovane::testing::TempFolder;

TEST(ConfigWriter, DefaultRecordMatchesTheGoldenFile) {
    // The comparison is byte for byte, so a changed default, key order or spacing needs the
    // fixture changed with it.
    EXPECT_EQ(config_to_toml(Config{}), read_text(fixture("config/default_v5.toml")));
}

TEST(ConfigWriter, FloatTexts) {
    // Whole numbers keep their ".0", so that TOML reads them back as floats, and 1e20F is written
    // out without an exponent. Zero and infinity keep their sign; NaN loses it.
    struct Case {
        float value;
        std::string text;
    };
    // Shortest round-trip forms of the widened values, from Python:
    // repr(float(numpy.float32(v))).
    for (const auto& c : {Case{25.0F, "25.0"}, Case{1.05F, "1.0499999523162842"},
                          Case{-0.1F, "-0.10000000149011612"}, Case{0.0F, "0.0"},
                          Case{-0.0F, "-0.0"}, Case{1e20F, "100000002004087734272.0"},
                          Case{std::numeric_limits<float>::quiet_NaN(), "nan"},
                          Case{-std::numeric_limits<float>::quiet_NaN(), "nan"},
                          Case{std::numeric_limits<float>::infinity(), "inf"},
                          Case{-std::numeric_limits<float>::infinity(), "-inf"}})
        EXPECT_EQ(toml_float_text(c.value), c.text) << c.text;
}

// C++ leaves the conversion of a double beyond float's range undefined, so the function has to
// settle the result itself: an infinity of the same sign.
TEST(TomlNumbers, NarrowingNeverOverflows) {
    // Rounds like the hardware: half an ulp above FLT_MAX still rounds down.
    EXPECT_EQ(narrow_to_float(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_float(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_float(static_cast<double>(FLT_MAX)), FLT_MAX);
    // Neighbouring floats at this size lie about 6e-8 apart in relative terms, so an excess of
    // 1e-9 is far below half a step and rounds back to FLT_MAX.
    EXPECT_EQ(narrow_to_float(static_cast<double>(FLT_MAX) * (1 + 1e-9)), FLT_MAX);
    EXPECT_EQ(narrow_to_float(0.1), 0.1F);
    EXPECT_TRUE(std::isnan(narrow_to_float(std::nan(""))));

    // The 24 below is the exact length of the pair's text in the fixture. If the fixture's wording
    // changed, find would return npos and replace would throw.
    auto text = read_text(fixture("config/default_v5.toml"));
    // A position, which has no range of its own (the zoom falls back to 1).
    text.replace(text.find("position = [25.0, 100.0]"), 24, "position = [1e39, 100.0]");
    EXPECT_EQ(config_from_text(text).window.position.first, std::numeric_limits<float>::infinity());
}

TEST(ConfigWriter, ChartChoicesAndPairsAreWrittenByName) {
    Config config;
    config.app.chart_options.crossover.range = FrequencyRange::Full;
    config.app.chart_options.crossover.magnitude = MagnitudeRange::Wide;
    config.app.chart_options.eq.range = FrequencyRange::Low;
    config.window.scale_factor = 1.05F;
    auto text = config_to_toml(config);
    // The searched text runs from the section header over several lines, so it also pins the order
    // of the keys and that nothing stands between them.
    EXPECT_NE(text.find("[app.chart_options.crossover]\nshow_phase = false\nshow_all_traces = "
                        "false\nrange = \"full\"\nmagnitude = \"wide\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("[app.chart_options.eq]\nshow_phase = false\nshow_all_traces = "
                        "false\nrange = \"low\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("position = [25.0, 100.0]\n"), std::string::npos);
    EXPECT_NE(text.find("scale_factor = 1.0499999523162842\n"), std::string::npos);
}

TEST(ConfigWriter, SaveThenLoadGivesTheRecordBack) {
    Config config;
    config.app.show_safety_message_on_startup = false;
    config.app.log_level = LogLevel::Error;
    config.app.chart_options.show_chain = true;
    config.app.chart_options.fir = {false, true, FrequencyRange::Low, MagnitudeRange::Fine};
    // The values reach from 1e-7F to 3.4e38F, just under FLT_MAX. The loaded record is compared
    // for equality, so the written digits must bring back the very same floats.
    config.window.position = {-12.75F, 1e-7F};
    config.window.size = {3.4e38F, 0.1F};
    config.window.scale_factor = 1.05F;
    std::array<std::uint8_t, 32> key{};
    key[0] = 0xAB;
    config.app.profile_file_key = file_ops::IntegrityKey(key);

    TempFolder tmp;
    // load_config is given no path and works it out from the environment, so the path saved to
    // below has to match the one derived from XDG_CONFIG_HOME. This also keeps the test away from
    // the user's own settings.
    auto env = Environment::fixed({{"XDG_CONFIG_HOME", tmp.str()}});
    auto path = tmp.path() / "Merovane" / "Merovane.toml";
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(save_config(config, path));
    base::ScopedLogCapture capture;
    EXPECT_EQ(load_config(env), config);
    EXPECT_TRUE(capture.with_message("Failed to parse raw configuration").empty());
}

// A save killed midway leaves its temporary file; the next save, not only
// the next start, removes it, and leaves the rest of the folder alone.
TEST(ConfigWriter, ASaveRemovesTheLeftoversOfKilledSaves) {
    TempFolder tmp;
    const auto path = tmp.path() / "Merovane.toml";
    const std::string left[] = {".Merovane.toml.99999999.205.tmp", ".Merovane.toml.99999998.0.tmp"};
    // The first name has the same shape as the leftovers above and must still survive, so the
    // shape alone does not decide. The others differ in the target's name, the leading dot or the
    // ending.
    const std::string kept[] = {".Merovane.toml.1.0.tmp", ".Other.toml.99999999.0.tmp",
                                "Merovane.toml.rejected", "notes.tmp"};
    for (const auto& name : left)
        merovane::testing::write_text(tmp.path() / name, "version = 5\n[app");
    for (const auto& name : kept)
        merovane::testing::write_text(tmp.path() / name, "x");
    ASSERT_TRUE(save_config(Config{}, path));
    for (const auto& name : left)
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(tmp.path() / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(ConfigWriter, OnlyAChangedIntegrityKeyIsWritten) {
    Config config;
    EXPECT_EQ(config_to_toml(config).find("profile_file_key"), std::string::npos);
    // 64 hex digits make the 32 bytes of a key. The same digits must come back in lower case in
    // the text.
    auto custom = file_ops::IntegrityKey::from_hex(std::string(64, 'f'));
    ASSERT_TRUE(custom);
    config.app.profile_file_key = *custom;
    EXPECT_NE(config_to_toml(config).find("profile_file_key = \"" + std::string(64, 'f') + "\""),
              std::string::npos);
}

TEST(ConfigWriter, ABadIntegrityKeyFallsBackWithoutShowingIt) {
    auto text = read_text(fixture("config/default_v5.toml"));
    // Replacing zero characters is an insertion: the bad key lands directly before log_level and
    // so in the same section.
    text.replace(text.find("log_level"), 0, "profile_file_key = \"secret-ish\"\n");
    base::ScopedLogCapture capture;
    auto config = config_from_text(text);
    EXPECT_TRUE(config.app.profile_file_key.is_built_in());
    auto events = capture.events();
    // Exactly one event is expected, and both its message and its fields are checked, since a
    // value could leak through either.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message.find("secret-ish"), std::string::npos);
    EXPECT_TRUE(events[0].fields.empty());
}

TEST(ConfigSaver, AnOlderSaveNeverLandsAfterANewerOne) {
    TempFolder tmp;
    auto path = tmp.path() / "Merovane.toml";
    ConfigSaver saver;
    Config older;
    older.window.scale_factor = 1.5F;
    Config newer;
    newer.window.scale_factor = 2.5F;
    // Each job is tied to its number and record when it is prepared, not when it runs. Job 2 runs
    // first and writes 2.5; job 1 then finds a newer save in place, writes nothing and is counted
    // as skipped.
    auto first = saver.prepare(1, older, path);
    auto second = saver.prepare(2, newer, path);
    second();
    first();
    EXPECT_EQ(read_text(path), config_to_toml(newer));
    EXPECT_EQ(saver.skipped(), 1u);
}

TEST(ConfigSaver, ConcurrentSavesLeaveOneCompleteText) {
    TempFolder tmp;
    auto path = tmp.path() / "Merovane.toml";
    ConfigSaver saver;
    std::vector<std::function<void()>> jobs;
    std::vector<std::string> texts;
    // Numbers start at 1 and rise with the record. Each record has its own position, so the eight
    // texts differ and the file can be matched against them.
    for (int i = 0; i < 8; ++i) {
        Config c;
        c.window.position = {static_cast<float>(i), 0.0F};
        texts.push_back(config_to_toml(c));
        jobs.push_back(saver.prepare(static_cast<std::uint64_t>(i + 1), c, path));
    }
    std::vector<std::thread> threads;
    for (auto& job : jobs)
        threads.emplace_back(job);
    for (auto& t : threads)
        t.join();
    auto text = read_text(path);
    // A cut or mixed file would match none of the eight texts. Which of them remains is not
    // asserted here.
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end());
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace merovane::config
