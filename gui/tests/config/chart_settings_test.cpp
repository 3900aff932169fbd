#include "gui/config/chart_settings_reader.h"
#include "test_support.h"

namespace merovane::config {
namespace {

using merovane::testing::field_of;

struct ChartCase {
    std::string name;
    std::string document; // the value of chart_options, as `chart_options = ...`
    ChartSettings expected;
    std::vector<std::string> warnings; // the `key` field of each warning, in order
    friend void PrintTo(const ChartCase& c, std::ostream* os) { *os << c.name; }
};

class ReadChartOptions : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ReadChartOptions, ReadsKeyByKey) {
    const auto& c = GetParam();
    auto document = toml::parse(c.document);
    base::ScopedLogCapture capture;
    auto settings = read_chart_options(*document.get("chart_options"));
    EXPECT_EQ(settings, c.expected);
    auto events = capture.events();
    ASSERT_EQ(events.size(), c.warnings.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].level, base::Level::Warn);
        EXPECT_EQ(field_of(events[i], "key"), c.warnings[i]);
    }
}

ChartSettings with(auto change) {
    ChartSettings s;
    change(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChartOptions,
    ::testing::Values(
        ChartCase{"Empty", "chart_options = {}", ChartSettings{}, {}},
        ChartCase{"Full",
                  "[chart_options]\nshow_chain = true\n[chart_options.eq]\nshow_phase = "
                  "true\nshow_all_traces = true\nrange = \"low\"\nmagnitude = \"wide\"\n",
                  with([](ChartSettings& s) {
                      s.show_chain = true;
                      s.eq = {true, true, FrequencyRange::Low, MagnitudeRange::Wide};
                  }),
                  {}},
        ChartCase{"BadValuesFallBackOneByOne",
                  "[chart_options]\nshow_chain = \"yes\"\nunknown = 3\n[chart_options.fir]\n"
                  "show_phase = false\nshow_all_traces = 1\nrange = \"Low\"\nmagnitude = "
                  "\"fine\"\n",
                  with([](ChartSettings& s) {
                      s.fir.show_phase = false;
                      s.fir.magnitude = MagnitudeRange::Fine;
                  }),
                  {"show_chain", "fir.show_all_traces", "fir.range"}},
        ChartCase{"SubTableNotATable",
                  "[chart_options]\ncrossover = [1]\n",
                  ChartSettings{},
                  {"crossover"}},
        ChartCase{"NotATable", "chart_options = 5", ChartSettings{}, {"<absent>"}}),
    [](const auto& info) { return info.param.name; });

TEST(ChartOptions, DefaultsPerEditorType) {
    ChartSettings s;
    EXPECT_EQ(s.eq, (ChartOptions{false, false, FrequencyRange::Full, MagnitudeRange::Standard}));
    EXPECT_EQ(s.crossover,
              (ChartOptions{false, false, FrequencyRange::Full, MagnitudeRange::Wide}));
    EXPECT_EQ(s.fir, (ChartOptions{true, false, FrequencyRange::Full, MagnitudeRange::Standard}));
    EXPECT_FALSE(s.show_chain);
}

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
