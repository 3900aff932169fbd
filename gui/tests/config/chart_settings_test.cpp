/*
 * Checks that chart settings are read key by key, so one bad value costs that key alone and leaves
 * its neighbours as written. The parameterised cases parse a small TOML document, run the reader
 * under a log capture, and compare both the settings and the ordered warnings. The later tests pin
 * the defaults of the editor types, the wording of the refusals, and how the shared show_chain
 * switch joins the options of a single editor.
 */
#include "gui/config/chart_settings_reader.h"
#include "test_support.h"

namespace merovane::config {
namespace {

using merovane::testing::field_of;

// One document with the settings and the warnings it must produce; the name also becomes the
// test's suffix.
struct ChartCase {
    std::string name;
    std::string document; // the value of chart_options, as `chart_options = ...`
    ChartSettings expected;
    // Each warning, in order: "field@context", "filter_type=Type" or "" (no fields).
    std::vector<std::string> warnings;
    friend void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }
};

// Reduces an event to the short form used in the cases. The filter_type field is looked at first,
// as it marks a whole sub-table that was refused; a single refused key must also carry an error
// text. An event with neither gives an empty string, as when chart_options itself is not a table.
std::string warning_of(const base::CapturedEvent& event) {
    if (event.find("filter_type"))
        return "filter_type=" + field_of(event, "filter_type");
    if (event.find("field")) {
        EXPECT_NE(field_of(event, "error"), "<absent>");
        return field_of(event, "field") + "@" + field_of(event, "context");
    }
    return "";
}

class ReadChartOptions : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ReadChartOptions, ReadsKeyByKey) {
    const auto& c = GetParam();
    // The result of the lookup below is dereferenced, so each case's document has to define
    // chart_options at the top level.
    auto document = toml::parse(c.document);
    base::ScopedLogCapture capture;
    auto settings = read_chart_options(*document.get("chart_options"));
    EXPECT_EQ(settings, c.expected);
    auto events = capture.events();
    // Stops the test on a mismatch, because the loop indexes the expected warnings by the event's
    // position.
    ASSERT_EQ(events.size(), c.warnings.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].level, base::Level::Warn);
        EXPECT_EQ(events[i].target, "merovane::widget::chart::options");
        EXPECT_EQ(warning_of(events[i]), c.warnings[i]);
    }
}

// Starts from the defaults and applies one change, so a case spells out just what differs. The
// callable has to take its argument by reference, or the edit would be lost on a copy.
ChartSettings with(auto change) {
    ChartSettings s;
    change(s);
    return s;
}

// Warnings come in the reader's order and not the document's. In the magnitude case the file lists
// fir before crossover, yet Crossover is expected first; in the show_phase case Eq comes before
// Fir in the same way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChartOptions,
    ::testing::Values(
        ChartCase{"Empty", "chart_options = {}", ChartSettings{}, {}},
        ChartCase{"Full",
                  "[chart_options]\nshow_chain = true\n[chart_options.eq]\nshow_phase = "
                  "true\nshow_all_traces = true\nrange = \"low\"\nmagnitude = \"wide\"\n",
                  with([](ChartSettings& s) {
                      s.show_chain = true;
                      // The order is show_phase, show_all_traces, range, magnitude.
                      s.eq = {true, true, FrequencyRange::Low, MagnitudeRange::Wide};
                  }),
                  {}},
        ChartCase{"BadValuesFallBackOneByOne",
                  "[chart_options]\nshow_chain = \"yes\"\nunknown = 3\n[chart_options.fir]\n"
                  "show_phase = false\nshow_all_traces = 1\nrange = \"Low\"\nmagnitude = "
                  "\"fine\"\n",
                  with([](ChartSettings& s) {
                      // Two of the four fir keys survive: false and "fine" are valid, while the
                      // integer 1 is no boolean and "Low" has the wrong case. The key named
                      // unknown is passed over without a warning.
                      s.fir.show_phase = false;
                      s.fir.magnitude = MagnitudeRange::Fine;
                  }),
                  {"show_chain@chart_options", "show_all_traces@Fir", "range@Fir"}},
        ChartCase{"SubTableNotATable",
                  "[chart_options]\ncrossover = [1]\n",
                  ChartSettings{},
                  {"filter_type=Crossover"}},
        ChartCase{"NotATable", "chart_options = 5", ChartSettings{}, {""}},
        ChartCase{"OnlyShowChain",
                  "chart_options = { show_chain = true }",
                  with([](ChartSettings& s) { s.show_chain = true; }),
                  {}},
        ChartCase{"EqNotATableOthersRead",
                  "[chart_options]\neq = \"x\"\n[chart_options.fir]\nrange = \"low\"\n",
                  with([](ChartSettings& s) { s.fir.range = FrequencyRange::Low; }),
                  {"filter_type=Eq"}},
        ChartCase{"RangeIsCaseSensitive",
                  "[chart_options.crossover]\nrange = \"Full\"\nshow_all_traces = true\n",
                  with([](ChartSettings& s) { s.crossover.show_all_traces = true; }),
                  {"range@Crossover"}},
        ChartCase{"MagnitudeNumberTakesTheTypesDefault",
                  "[chart_options.fir]\nmagnitude = 1\n[chart_options.crossover]\nmagnitude = "
                  "1\n",
                  ChartSettings{},
                  {"magnitude@Crossover", "magnitude@Fir"}},
        ChartCase{"ShowPhaseStringTakesTheTypesDefault",
                  "[chart_options.fir]\nshow_phase = \"true\"\n[chart_options.eq]\nshow_phase = "
                  "\"true\"\n",
                  ChartSettings{},
                  {"show_phase@Eq", "show_phase@Fir"}},
        ChartCase{"MissingShowPhaseDefaultsPerType",
                  "[chart_options.fir]\nrange = \"full\"\n[chart_options.eq]\nrange = \"full\"\n",
                  ChartSettings{},
                  {}}),
    [](const auto& info) { return info.param.name; });

// The types differ in two places: crossover starts with the wide magnitude, and fir starts with
// its phase shown. A fallback therefore has to use the defaults of the type being read, not one
// common record.
TEST(ChartOptions, DefaultsPerEditorType) {
    ChartSettings s;
    EXPECT_EQ(s.eq, (ChartOptions{false, false, FrequencyRange::Full, MagnitudeRange::Standard}));
    EXPECT_EQ(s.crossover,
              (ChartOptions{false, false, FrequencyRange::Full, MagnitudeRange::Wide}));
    EXPECT_EQ(s.fir, (ChartOptions{true, false, FrequencyRange::Full, MagnitudeRange::Standard}));
    EXPECT_FALSE(s.show_chain);
}

TEST(ChartOptions, RefusalReasons) {
    // The table sits at the top level because the per-type reader is handed the table itself,
    // without the chart_options level around it.
    auto document = toml::parse("[fir]\nshow_phase = 3\nrange = \"Full\"\nmagnitude = \"huge\"\n");
    base::ScopedLogCapture capture;
    (void)read_chart_type_options(document.get("fir"), EditorType::Fir);
    auto events = capture.events();
    ASSERT_EQ(events.size(), 3u);
    // Events follow the key order show_phase, range, magnitude. The wording of an unknown variant
    // depends on the number of choices: two are joined by "or", three are listed after "one of".
    EXPECT_EQ(field_of(events[0], "error"), "invalid type: integer, expected a boolean");
    EXPECT_EQ(field_of(events[1], "error"), "unknown variant `Full`, expected `low` or `full`");
    EXPECT_EQ(field_of(events[2], "error"),
              "unknown variant `huge`, expected one of `fine`, `standard`, or `wide`");
}

// The chart's record has show_chain as its first field, ahead of the four per-editor ones.
// ChartSettings stores that switch once for all editors.
TEST(ChartOptions, ChartRecordCombinesTheGlobalShowChain) {
    ChartSettings s;
    s.show_chain = true;
    EXPECT_EQ(
        s.chart_options(EditorType::Crossover),
        (chart::ChartOptions{true, false, false, FrequencyRange::Full, MagnitudeRange::Wide}));
    // Writing the record back for one editor also overwrites the shared switch, so the true set
    // above becomes false for the other editors as well. Their own options stay as they were,
    // which the eq check confirms.
    s.set_chart_options(EditorType::Fir,
                        {false, false, true, FrequencyRange::Low, MagnitudeRange::Fine});
    EXPECT_FALSE(s.show_chain);
    EXPECT_EQ(s.fir, (ChartOptions{false, true, FrequencyRange::Low, MagnitudeRange::Fine}));
    EXPECT_EQ(s.eq, ChartOptions::defaults_for(EditorType::Eq));
}

// Four reads give three warnings. A null table means the section is absent, which is normal and
// silent; a value of the wrong kind is reported.
TEST(ChartOptions, WarningTexts) {
    auto document = toml::parse("a = 5\nb = { x = 1 }\nc = { range = 2 }");
    base::ScopedLogCapture capture;
    (void)read_chart_options(*document.get("a"));
    (void)read_chart_type_options(document.get("a"), EditorType::Fir);
    (void)read_chart_type_options(document.get("c"), EditorType::Eq);
    (void)read_chart_type_options(nullptr, EditorType::Eq);
    auto events = capture.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].message,
              "chart_options was not a table; using defaults for every chart type");
    EXPECT_EQ(events[1].message, "chart options table was not a table; using this type's defaults");
    EXPECT_EQ(events[2].message, "invalid chart option value; falling back to the default");
}

} // namespace
} // namespace merovane::config
