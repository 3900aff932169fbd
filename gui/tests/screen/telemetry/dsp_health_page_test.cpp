/*
 * Checks the health page's cycle, temperature and fault rows, built from a decoded telemetry frame
 * and a fault counter baseline. The baseline is taken from an earlier frame of a unit, and the
 * page shows how far each counter has moved since then. Shorter frames lack the lock-loss counter,
 * so both the number of rows and the state of the baseline depend on the frame length. An empty
 * baseline is valid input and yields counts without a comparison.
 */
#include "gui/screen/telemetry/dsp_health_page.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

const TelemetryUnit unit{dsp_protocol::SerialNumber{0x0123456789ABCDEF},
                         dsp_protocol::Model::Kestavo8};

TEST(DspHealthPage, CyclesAgainstTheBlockBudget) {
    // The true case has half the budget of the false one, rounded down to a whole cycle:
    // 2,666,666.
    EXPECT_EQ(telemetry_block_budget(false), 5'333'333U);
    EXPECT_EQ(telemetry_block_budget(true), 2'666'666U);

    testing::FrameFields over;
    // 5,400,000 / 5,333,333 is 1.0125, shown as 101.3%, and going over the budget turns the row to
    // the danger role.
    over.total_cycles = 5'400'000;
    // Larger than a signed 32-bit integer can hold, so the counter has to be treated as unsigned
    // on its way to the text. It is printed without the separators that cycle counts get.
    over.block_number = 4'000'000'000U;
    const auto page = dsp_health_page(testing::decoded_adsp(93, over), FaultCounterBaseline{});
    ASSERT_EQ(page.cycle_rows.size(), 5U);
    EXPECT_EQ(page.cycle_rows[0], text_row("Block number", "4000000000"));
    EXPECT_EQ(page.cycle_rows[1], text_row("Sampling rate", "96kHz"));
    EXPECT_EQ(
        page.cycle_rows[2],
        text_row("Total cycles", "5,400,000 / 5,333,333 (101.3% of budget)", TextRole::Danger));
    EXPECT_EQ(page.cycle_rows[3], text_row("FIR accelerator", "200,000"));
    EXPECT_EQ(page.cycle_rows[4], text_row("IIR accelerator", "300,000"));

    testing::FrameFields fast;
    fast.receiver = 0x01;
    // Exactly on the budget: 100.0% keeps the default role, so the warning starts above the limit
    // and not at it.
    fast.total_cycles = 2'666'666;
    const auto at192 = dsp_health_page(testing::decoded_adsp(104, fast), FaultCounterBaseline{});
    EXPECT_EQ(at192.cycle_rows[1], text_row("Sampling rate", "192kHz"));
    EXPECT_EQ(at192.cycle_rows[2],
              text_row("Total cycles", "2,666,666 / 2,666,666 (100.0% of budget)"));
}

TEST(DspHealthPage, TemperatureShowsDegreesAndTheRawFigure) {
    // The raw figure counts 1/128 of a degree: 5184 / 128 = 40.5. The largest value, 32767, is
    // 255.99 and rounds to 256.0, while the raw number beside it stays exact.
    const std::pair<std::int16_t, const char*> cases[] = {
        {-640, "-5.0 °C   (raw -640)"},    {5184, "40.5 °C   (raw 5184)"},
        {0, "0.0 °C   (raw 0)"},           {-32768, "-256.0 °C   (raw -32768)"},
        {32767, "256.0 °C   (raw 32767)"},
    };
    for (const auto& [raw, text] : cases) {
        testing::FrameFields f;
        f.temperature_raw = raw;
        const auto page = dsp_health_page(testing::decoded_adsp(103, f), FaultCounterBaseline{});
        EXPECT_EQ(page.temperature_rows, (std::vector{text_row("Chip temperature", text)})) << raw;
    }
}

TEST(DspHealthPage, LockLossRowOnlyInLongFrames) {
    // 103 and 104 lie on either side of the point where the lock-loss counter appears; without it,
    // "Profiles rejected" is the last row.
    for (const auto& [length, rows] : {std::pair{93U, 8U}, {103U, 8U}, {104U, 9U}}) {
        const auto page = dsp_health_page(testing::decoded_adsp(length), FaultCounterBaseline{});
        EXPECT_EQ(page.fault_rows.size(), rows) << length;
        EXPECT_EQ(page.fault_rows.back().label,
                  rows == 9 ? "S/PDIF lock losses" : "Profiles rejected");
    }
}

TEST(DspHealthPage, CounterDeltasModulo256FromTheBaseline) {
    testing::FrameFields then;
    // 250 and the lock-loss count of 255 sit just below the top of a byte, so the later frame has
    // to wrap round.
    then.counters = {250, 3, 0x11, 0, 9, 0, 0, 0};
    then.lock_losses = 255;
    const auto baseline = baseline_from(unit, testing::decoded_adsp(104, then));
    EXPECT_EQ(baseline.state, BaselineState::WithLockLoss);

    // Copied from the earlier frame, so fields not set below are the same in both.
    testing::FrameFields now = then;
    now.counters = {4, 3, 0x80, 1, 9, 0, 0, 0};
    now.lock_losses = 1;
    const auto page = dsp_health_page(testing::decoded_adsp(104, now), baseline);
    ASSERT_EQ(page.fault_rows.size(), 9U);
    // Differences are taken modulo 256: from 250 to 4 is 4 - 250 + 256 = 10, and from 255 to 1 is
    // 2. Any increase is marked as danger. The third entry went from 0x11 to 0x80, but it is a
    // bitmask, so it has neither a difference nor a warning.
    const std::pair<const char*, TextRole> expected[] = {
        {"4   (+10 since opened)", TextRole::Danger},
        {"3   (unchanged since opened)", TextRole::Default},
        {"0x80", TextRole::Default},
        {"1   (+1 since opened)", TextRole::Danger},
        {"9   (unchanged since opened)", TextRole::Default},
        {"0   (unchanged since opened)", TextRole::Default},
        {"0   (unchanged since opened)", TextRole::Default},
        {"0   (unchanged since opened)", TextRole::Default},
        {"1   (+2 since opened)", TextRole::Danger},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        // Asserted because the checks below index both texts: the reading and a muted explanation.
        ASSERT_EQ(page.fault_rows[i].value.size(), 2U);
        EXPECT_EQ(page.fault_rows[i].value[0],
                  (TelemetryText{expected[i].first, expected[i].second}))
            << i;
        EXPECT_EQ(page.fault_rows[i].value[1].role, TextRole::Muted);
    }
    EXPECT_EQ(page.fault_rows[0].label, "Overruns");
    EXPECT_EQ(page.fault_rows[2].value[1].text,
              "Hardware error bitmask of the most recent SPORT error, not a count");
}

TEST(DspHealthPage, NoBaselineYet) {
    testing::FrameFields f;
    f.counters = {1, 2, 0x0F, 4, 5, 6, 7, 8};
    f.lock_losses = 9;
    const auto adsp = testing::decoded_adsp(104, f);
    // A default baseline compares with nothing, so the counts appear in full without being
    // reported as increases. The bitmask has no such note, as it is not compared in any case.
    const auto none = dsp_health_page(adsp, FaultCounterBaseline{});
    EXPECT_EQ(none.fault_rows[0].value[0].text, "1   (no baseline yet)");
    EXPECT_EQ(none.fault_rows[2].value[0].text, "0x0F");
    EXPECT_EQ(none.fault_rows[8].value[0].text, "9   (no baseline yet)");

    // A baseline from a frame without the lock-loss counter covers the eight
    // counters but not the lock losses.
    const auto short_baseline = baseline_from(unit, testing::decoded_adsp(103, f));
    EXPECT_EQ(short_baseline.state, BaselineState::WithoutLockLoss);
    const auto mixed = dsp_health_page(adsp, short_baseline);
    // Baseline and reading come from the same fields, so this counter is unchanged, while the
    // lock-loss row in the same page still has no baseline.
    EXPECT_EQ(mixed.fault_rows[0].value[0].text, "1   (unchanged since opened)");
    EXPECT_EQ(mixed.fault_rows[8].value[0].text, "9   (no baseline yet)");
}

} // namespace
} // namespace merovane::screen::telemetry
