/*
 * Checks how a frequency range and a plot width become axis ticks, grid lines and label text. The
 * main path runs from frequency_major_ticks, which picks the ticks and the decimals they need, to
 * format_frequency_label, which prints them. Later tests take the steps one by one: linear and
 * logarithmic tick choice, decimal counts, number formatting and label spacing. The last test
 * feeds extreme ranges and widths through the whole path. The tests share no state and can run in
 * any order.
 */
#include "gui/widget/chart/frequency_ticks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::chart {
namespace {

// Each label uses the decimals chosen for the whole set, so a wrong count shows up as wrong text.
// Trailing zeros are dropped, which is why 1k can stand beside 1.02k.
std::vector<std::string> labels_of(const MajorTicks& t) {
    std::vector<std::string> labels;
    for (const float tick : t.ticks)
        labels.push_back(format_frequency_label(tick, t.hz_decimals, t.khz_decimals));
    return labels;
}

struct LabelCase {
    // Becomes the end of the test's name, so it must be unique within the suite and use only
    // characters GoogleTest accepts there.
    const char* name;
    Bounds bounds;
    float width;
    std::vector<std::string> labels;
};

class MajorTickLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(MajorTickLabels, MatchTheView) {
    const auto& c = GetParam();
    const MajorTicks ticks = frequency_major_ticks(c.bounds, c.width);
    EXPECT_EQ(labels_of(ticks), c.labels);
    EXPECT_TRUE(std::is_sorted(ticks.ticks.begin(), ticks.ticks.end()));
    // Both limits are inclusive. The check is on the value, not the text: for an upper limit of
    // 47999.8 the last tick must not pass it, although its label rounds to 48k.
    for (const float tick : ticks.ticks) {
        EXPECT_GE(tick, c.bounds.lo);
        EXPECT_LE(tick, c.bounds.hi);
    }
}

// The 20 to 48000 range gives 18 labels at width 900, 11 at 500 and 7 at 300; zero and NaN widths
// count as 900. The upper limit is labelled even off the regular steps: 45k gives way to 48k when
// too close, while 47.8k stays, being about 60 of the 300 width away from the end.
INSTANTIATE_TEST_SUITE_P(
    Views, MajorTickLabels,
    ::testing::Values(
        LabelCase{"Full48k900",
                  {20, 48000, 0},
                  900,
                  {"20", "30", "50", "70", "100", "200", "300", "500", "700", "1k", "2k", "3k",
                   "5k", "7k", "10k", "20k", "30k", "48k"}},
        LabelCase{"Full48k500",
                  {20, 48000, 0},
                  500,
                  {"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k", "48k"}},
        LabelCase{
            "Full48k300", {20, 48000, 0}, 300, {"20", "100", "300", "1k", "3k", "10k", "48k"}},
        LabelCase{"ZeroWidthIs900",
                  {20, 48000, 0},
                  0,
                  {"20", "30", "50", "70", "100", "200", "300", "500", "700", "1k", "2k", "3k",
                   "5k", "7k", "10k", "20k", "30k", "48k"}},
        LabelCase{"NanWidthIs900",
                  {20, 48000, 0},
                  std::numeric_limits<float>::quiet_NaN(),
                  {"20", "30", "50", "70", "100", "200", "300", "500", "700", "1k", "2k", "3k",
                   "5k", "7k", "10k", "20k", "30k", "48k"}},
        LabelCase{
            "Low900",
            {10, 200, 0},
            900,
            {"10", "20", "30", "40", "50", "60", "70", "80", "100", "120", "140", "160", "200"}},
        LabelCase{"Narrow1kTo1200",
                  {1000, 1200, 0},
                  600,
                  {"1k", "1.02k", "1.04k", "1.06k", "1.08k", "1.1k", "1.12k", "1.14k", "1.16k",
                   "1.18k", "1.2k"}},
        LabelCase{"UpperLimitLabelled",
                  {40000, 48000, 0},
                  600,
                  {"40k", "41k", "42k", "43k", "44k", "45k", "46k", "47k", "48k"}},
        LabelCase{"UpperLimitReplacesCrowdedTick",
                  {20000, 48000, 0},
                  300,
                  {"20k", "25k", "30k", "35k", "40k", "48k"}},
        LabelCase{"UpperLimitAppendedAfterRoomyTick",
                  {47000, 47999.8F, 0},
                  300,
                  {"47k", "47.2k", "47.4k", "47.6k", "47.8k", "48k"}}),
    [](const auto& info) { return std::string(info.param.name); });

// On a logarithmic axis 900 wide, 70k would lie about 34 from 96k, under the minimum label spacing
// of 35, so it is left out and 50k comes before the limit.
TEST(FrequencyMajorTicks, Full96kEndsWith30k50k96k) {
    const auto labels = labels_of(frequency_major_ticks({20, 96000, 0}, 900));
    ASSERT_GE(labels.size(), 3U);
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()),
              (std::vector<std::string>{"30k", "50k", "96k"}));
}

TEST(FrequencyMajorTicks, NarrowLogViewsUseFinerCandidates) {
    // Under 10 Hz wide but more than half a decade: the candidates are scaled.
    const MajorTicks ticks = frequency_major_ticks({1.0F, 9.0F, 0}, 600);
    // No linear plan exists for this range, about 0.95 of a decade, so the ticks come from the
    // logarithmic choice.
    EXPECT_FALSE(plan_linear_ticks({1.0F, 9.0F, 0}, 600));
    ASSERT_FALSE(ticks.ticks.empty());
    EXPECT_EQ(ticks.ticks.front(), 1.0F);
    EXPECT_EQ(ticks.hz_decimals, 0U);
}

// Grid lines are denser than labels: multiples 1 to 8 of each decade appear, 9 does not, and the
// upper limit closes the list.
TEST(FrequencyGridLines, Full48k) {
    const std::vector<float> expected{
        20,  30,   40,   50,   60,   70,   80,   100,  200,  300,   400,   500,   600,   700,
        800, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 10000, 20000, 30000, 40000, 48000};
    EXPECT_EQ(frequency_grid_lines({20, 48000, 0}, 900), expected);
}

TEST(FrequencyGridLines, LinearViewEvery10Hz) {
    std::vector<float> expected;
    // Gives 21 lines with both ends included, twice as fine as the 20 Hz label step for the same
    // range. Counting in integers keeps the expected floats exact.
    for (int f = 1000; f <= 1200; f += 10)
        expected.push_back(static_cast<float>(f));
    EXPECT_EQ(frequency_grid_lines({1000, 1200, 0}, 600), expected);
}

// A step is a digit and a power of ten: {2, 1} is 20 Hz and {1, 3} is 1000 Hz. In the first case
// 20 Hz covers 60 of the width, enough for a label like 1.02k that needs about 45, whereas 10 Hz
// would cover only 30.
TEST(PlanLinearTicks, Steps) {
    EXPECT_EQ(plan_linear_ticks({1000, 1200, 0}, 600), (LinearStep{2, 1}));
    EXPECT_EQ(plan_linear_ticks({40000, 48000, 0}, 600), (LinearStep{1, 3}));
    // The finest step is a millihertz, however narrow the view.
    EXPECT_EQ(plan_linear_ticks({1000.0F, 1000.0005F, 0}, 600)->exponent, -3);
    // No plan results when the range is too wide for linear steps, starts at zero, or is reversed.
    // Callers must test the result before using it.
    EXPECT_FALSE(plan_linear_ticks({20, 48000, 0}, 900));
    EXPECT_FALSE(plan_linear_ticks({0, 1, 0}, 900));
    EXPECT_FALSE(plan_linear_ticks({2, 1, 0}, 900));
}

// Ticks are multiples of the step, not offsets from the lower limit. {5, -1} means 0.5 and
// includes both ends; a step of 100 has no multiple between 150 and 160, so the list is empty; a
// range of one point can still hold one tick.
TEST(LinearTicks, InclusiveAndNegativeExponents) {
    EXPECT_EQ(linear_ticks({5, -1}, {1.0F, 2.0F, 0}), (std::vector<float>{1.0F, 1.5F, 2.0F}));
    EXPECT_EQ(linear_ticks({1, 2}, {150, 160, 0}), std::vector<float>{});
    EXPECT_EQ(linear_ticks({2, 1}, {20, 20, 0}), std::vector<float>{20});
}

struct DecimalsCase {
    double value;
    FrequencyDecimals expected;
};

TEST(FrequencyDecimals, Table) {
    const DecimalsCase cases[] = {
        {0.0, {0, 0}},   {20.0, {0, 2}},      {2500.0, {0, 1}}, {1020.0, {0, 2}}, {0.5, {1, 4}},
        {0.001, {3, 6}}, {1.0 / 3.0, {6, 6}}, {1e-9, {6, 6}},   {1e30, {0, 0}},   {999.996, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frequency_decimals(c.value), c.expected) << c.value;
}

// NaN and infinity match no rounded value, so both counts end at the limit of 6.
TEST(FrequencyDecimals, NonFiniteValuesAreDefined) {
    EXPECT_EQ(frequency_decimals(std::numeric_limits<double>::quiet_NaN()),
              (FrequencyDecimals{6, 6}));
    EXPECT_EQ(frequency_decimals(std::numeric_limits<double>::infinity()),
              (FrequencyDecimals{6, 6}));
}

// The two counts apply to hertz and kilohertz output. The plain text keeps every requested
// decimal; the label drops trailing zeros after the point only, so 100 stays 100.
struct FormatCase {
    float value;
    std::uint64_t hz;
    std::uint64_t khz;
    const char* plain;
    const char* label;
};

TEST(FormatFrequency, Table) {
    // The unit is chosen after rounding: 999.96 with one hertz decimal becomes 1000.0 and is
    // printed as 1.00k, but with two decimals it stays 999.96.
    const FormatCase cases[] = {
        {20.0F, 1, 0, "20.0", "20"},       {2500.0F, 0, 2, "2.50k", "2.5k"},
        {999.96F, 1, 2, "1.00k", "1k"},    {999.96F, 2, 2, "999.96", "999.96"},
        {1020.0F, 0, 2, "1.02k", "1.02k"}, {100.0F, 0, 0, "100", "100"},
        {48000.0F, 0, 0, "48k", "48k"},    {0.0F, 0, 0, "0", "0"},
        {10.5F, 3, 0, "10.500", "10.5"},   {1000.0F, 0, 0, "1k", "1k"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_frequency(c.value, c.hz, c.khz), c.plain) << c.value;
        EXPECT_EQ(format_frequency_label(c.value, c.hz, c.khz), c.label) << c.value;
    }
}

TEST(FormatFrequency, HugeDecimalCountsAndNonFiniteValues) {
    // 19 characters are "1." and 17 decimals, so the huge count is limited rather than passed on
    // as it is.
    EXPECT_EQ(format_frequency(1.5F, std::numeric_limits<std::uint64_t>::max(), 0).size(), 19U);
    EXPECT_EQ(format_frequency(std::numeric_limits<float>::quiet_NaN(), 0, 0), "nan");
    EXPECT_EQ(format_frequency(std::numeric_limits<float>::max(), 0, 0).back(), 'k');
}

// Widths are sums of per-character factors times 14: 1.02k has three digits, a point and a k,
// about 35.1. Spacing adds 10 to the wider need but never falls below 35, which is what single
// digits get.
TEST(LabelWidth, EstimatesAndSpacing) {
    EXPECT_FLOAT_EQ(label_width_estimate("1.02k"), 14.0F * (3 * 0.572F + 0.263F + 0.525F));
    EXPECT_FLOAT_EQ(label_width_estimate("-x"), 14.0F * (0.322F + 0.6F));
    EXPECT_FLOAT_EQ(label_spacing("1", "2"), 35.0F);
    EXPECT_FLOAT_EQ(label_spacing("1.02k", "1.04k"), label_width_estimate("1.02k") + 10.0F);
}

TEST(DecadeMultiples, SkipsProductsBeyond32Bits) {
    EXPECT_EQ(decade_multiples(10, {2, 5}), (std::vector<std::uint32_t>{20, 50}));
    // 5 times 1000000000 exceeds the 32-bit maximum of 4294967295 and is dropped instead of
    // wrapping round; 2000000000 still fits.
    EXPECT_EQ(decade_multiples(1000000000, {2, 5}), (std::vector<std::uint32_t>{2000000000}));
}

TEST(SelectLogTicks, DuplicatesAcrossLevelsAcceptedOnce) {
    const auto ticks = select_log_ticks(10, 200, 900, 35, 1.0F);
    // Sorting brings equal values together for adjacent_find. It is done on a copy because the
    // order of the original is checked below.
    auto sorted = ticks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Acceptance order: decades first.
    ASSERT_GE(ticks.size(), 2U);
    EXPECT_EQ(ticks[0], 10U);
    EXPECT_EQ(ticks[1], 100U);
}

// Hostile views must neither hang nor hit undefined conversions (run under UBSan).
TEST(FrequencyTicks, ExtremeBoundsAreSafe) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float max = std::numeric_limits<float>::max();
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    // Covers NaN, infinite, negative, zero and subnormal limits, a range crossing the 32-bit
    // maximum, and one only a single float step wide.
    const Bounds views[] = {
        {nan, nan, 0},   {nan, 100, 0},       {10, nan, 0},       {0, inf, 0},
        {-inf, inf, 0},  {10, inf, 0},        {1, max, 0},        {max / 2, max, 0},
        {tiny, 1, 0},    {tiny, tiny * 2, 0}, {-100, -10, 0},     {0, 0, 0},
        {1e9F, 4e9F, 0}, {4e9F, 1e10F, 0},    {1, 1.0000001F, 0}, {1e-30F, 2e-30F, 0},
    };
    const float widths[] = {900, 0, -5, nan, inf, 1e30F, 1};
    for (const Bounds& b : views) {
        for (const float w : widths) {
            const MajorTicks ticks = frequency_major_ticks(b, w);
            const auto lines = frequency_grid_lines(b, w);
            // No exact ticks are expected here, only that each call returns and the lists stay
            // bounded. Formatting each tick then takes the odd values through the label code too.
            EXPECT_LE(ticks.ticks.size(), 70000U) << b.lo << ".." << b.hi << " w " << w;
            EXPECT_LE(lines.size(), 70000U);
            for (const float t : ticks.ticks)
                (void)format_frequency_label(t, ticks.hz_decimals, ticks.khz_decimals);
        }
    }
}

} // namespace
} // namespace merovane::chart
