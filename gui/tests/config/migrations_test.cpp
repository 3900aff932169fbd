/*
 * Takes settings tables written under older schemas and checks how they reach version 5. A
 * first-schema table is read strictly into a record, rebuilt as a clean table, and then changed in
 * place by the steps that follow its version. Whole tables are compared as rendered text, single
 * steps by the keys they leave behind. The parameterised cases probe the strict first-schema
 * reader alone, and the last test holds the current reader to pairs of exactly two numbers.
 */
#include "gui/config/config_reader.h"
#include "gui/config/legacy.h"
#include "gui/config/migrations.h"
#include "test_support.h"

#include <sstream>

namespace merovane::config {
namespace {

// The document rendered by toml++ (keys sorted), to compare whole tables.
std::string render(const toml::table& table) {
    std::ostringstream out;
    out << table;
    return out.str();
}

TEST(Migrations, FirstSchemaFileThroughRebuildAndEveryStep) {
    auto parsed = toml::parse(R"(extra = 1
[app]
show_startup_message = false
[window]
position = [10, 20]
size = [800, 600]
scale_factor = 1.25
)");
    auto v1 = read_config_v1(parsed);
    ASSERT_TRUE(v1) << v1.error();
    // The rebuilt table holds just what the record kept, so the unknown key extra is gone and the
    // integers 10 and 800 come back as 10.0 and 800.0.
    auto table = rebuild_v1_table(*v1);
    migrations::migrate(table, 1, Config{});
    // show_safety_message_on_startup is false here because it copies the old switch. A table
    // without that switch would get true, as the safety switch test shows.
    auto expected = toml::parse(R"([app]
show_startup_message = false
check_for_updates_on_startup = true
show_safety_message_on_startup = false
log_level = "default"
[window]
position = [10.0, 20.0]
size = [800.0, 600.0]
scale_factor = 1.25
filter_editor_position = [200.0, 200.0]
filter_editor_size = [1024.0, 768.0]
telemetry_position = [250.0, 250.0]
telemetry_size = [900.0, 700.0]
)");
    EXPECT_EQ(render(table), render(expected));
    EXPECT_EQ(table.get("extra"), nullptr);
    EXPECT_TRUE(table["window"]["position"][0].is_floating_point());
}

TEST(Migrations, StepsRunFromTheFileVersionOn) {
    // Each step leaves a mark only its own key shows.
    for (std::uint32_t version = 1; version <= 5; ++version) {
        // Both tables must exist, even empty, because the steps skip a table that is missing. From
        // version 3, for example, telemetry_size and log_level appear, but filter_editor_size and
        // check_for_updates_on_startup do not; from version 5 nothing is added.
        auto table = toml::parse("[app]\n[window]\n");
        migrations::migrate(table, version, Config{});
        EXPECT_EQ(table["window"]["filter_editor_size"].is_array(), version <= 1) << version;
        EXPECT_EQ(table["app"]["check_for_updates_on_startup"].is_boolean(), version <= 2)
            << version;
        EXPECT_EQ(table["window"]["telemetry_size"].is_array(), version <= 3) << version;
        EXPECT_EQ(table["app"]["log_level"].is_string(), version <= 4) << version;
    }
}

TEST(Migrations, SafetySwitchCopiesTheOldValueWhateverItIs) {
    struct Case {
        std::string app;
        std::string expected; // rendered value of show_safety_message_on_startup
    };
    // The old value is copied without a type check: the string "no" arrives as a string, which
    // toml++ renders in single quotes. With no old value the result is true.
    for (const auto& c : {Case{"", "true"}, Case{"show_startup_message = false", "false"},
                          Case{"show_startup_message = \"no\"", "'no'"}}) {
        auto table = toml::parse("[app]\n" + c.app + "\n");
        migrations::migrate_v2_to_v3(table, Config{});
        std::ostringstream out;
        out << table["app"]["show_safety_message_on_startup"];
        EXPECT_EQ(out.str(), c.expected) << c.app;
        // The step copies and does not move, so the old key stays wherever it was present.
        EXPECT_EQ(table["app"]["show_startup_message"].node() != nullptr, !c.app.empty());
    }
}

TEST(Migrations, MissingOrMistypedTablesAreLeftAlone) {
    // Both names are present but neither is a table: one is an integer, the other an array. Every
    // step runs over them and the text must come out unchanged.
    auto table = toml::parse("window = 3\napp = [1]\n");
    const auto before = render(table);
    migrations::migrate(table, 1, Config{});
    EXPECT_EQ(render(table), before);
}

TEST(Migrations, LogLevelIsReplaced) {
    // A level the user had set is overwritten too: "trace" becomes "default", while the
    // neighbouring key keeps its value.
    auto table = toml::parse("[app]\nlog_level = \"trace\"\nother = 1\n");
    migrations::migrate_v4_to_v5(table, Config{});
    EXPECT_EQ(table["app"]["log_level"].value<std::string>(), "default");
    EXPECT_EQ(table["app"]["other"].value<int>(), 1);
}

struct V1Case {
    std::string name;
    std::string text;
    bool ok;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const V1Case& c, std::ostream* os) { *os << c.name; }
};

class ReadConfigV1 : public ::testing::TestWithParam<V1Case> {};

TEST_P(ReadConfigV1, AcceptsWhatTheFirstSchemaAllowed) {
    auto table = toml::parse(GetParam().text);
    EXPECT_EQ(read_config_v1(table).has_value(), GetParam().ok);
}

// A pair with three elements is accepted and a pair with one is not. A whole table may also be
// given as an array with one entry for each field, as in TablesAsArrays, but a number given as a
// string is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadConfigV1,
    ::testing::Values(
        V1Case{"LongPairIsCut",
               "[app]\nshow_startup_message = true\n[window]\nposition = [10, 20, 30]\nsize = "
               "[1, 2]\nscale_factor = 1\n",
               true},
        V1Case{"ShortPair",
               "[app]\nshow_startup_message = true\n[window]\nposition = [10]\nsize = [1, "
               "2]\nscale_factor = 1\n",
               false},
        V1Case{"MissingSwitch",
               "[app]\n[window]\nposition = [1, 2]\nsize = [1, 2]\nscale_factor = 1\n", false},
        V1Case{"StringNumber",
               "[app]\nshow_startup_message = true\n[window]\nposition = [1, 2]\nsize = [1, "
               "2]\nscale_factor = \"1\"\n",
               false},
        V1Case{"TablesAsArrays", "app = [false]\nwindow = [[1, 2], [3, 4], 1.5]\n", true}),
    [](const auto& info) { return info.param.name; });

TEST(ConfigFromTable, ThreeOrOneElementPairsFail) {
    Config defaults;
    // Unlike the first-schema reader, this one refuses a third element. The last pair has the
    // right length and fails on its string element.
    for (std::string pair : {"[1.0]", "[1.0, 2.0, 3.0]", "[1.0, \"2\"]"}) {
        std::string text = "version = 5\n[app]\nshow_safety_message_on_startup = "
                           "true\ncheck_for_updates_on_startup = true\nlog_level = "
                           "\"default\"\n[window]\nposition = " +
                           pair +
                           "\nsize = [1, 2]\nfilter_editor_position = [1, 2]\nfilter_editor_size "
                           "= [1, 2]\ntelemetry_position = [1, 2]\ntelemetry_size = [1, "
                           "2]\nscale_factor = 50\n";
        EXPECT_FALSE(config_from_table(toml::parse(text))) << pair;
    }
}

} // namespace
} // namespace merovane::config
