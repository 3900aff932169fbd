/*
 * Checks which kind of content a telemetry page gets from a unit's data. telemetry_page_content
 * returns a variant, holding either the page's own type or a plain text when its data is not
 * there. The tests go from a unit that has reported nothing, through a frame whose ADSP part does
 * not decode, to a complete one. std::get throws on the wrong alternative, so a wrong kind of page
 * fails the test.
 */
#include "gui/screen/telemetry/telemetry_page_content.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

// The model decides how many calibration rows the board page has, which the last check relies on.
const TelemetryUnit kestavo4{dsp_protocol::SerialNumber{42}, dsp_protocol::Model::Kestavo4};

TEST(TelemetryPageContent, EmptyStatesBeforeTheUnitReported) {
    TelemetryUnitData unit{kestavo4, {}, nullptr, {}, std::nullopt, std::nullopt};
    const FaultCounterBaseline none;
    // The wire and profile cost pages are built even without a record: they carry their empty
    // state inside the page, where the four pages listed below are replaced by a muted text.
    const auto wire = telemetry_page_content(TelemetryPage::Wire, unit, none);
    ASSERT_TRUE(std::holds_alternative<WirePage>(wire));
    EXPECT_FALSE(std::get<WirePage>(wire).dump.has_value());
    const std::pair<TelemetryPage, std::string_view> empty[] = {
        {TelemetryPage::DspHealth, no_decoded_telemetry_text},
        {TelemetryPage::AudioIo, no_decoded_telemetry_text},
        {TelemetryPage::SignalGenerator, no_generator_state_text},
        {TelemetryPage::Board, no_connect_summary_text},
    };
    for (const auto& [page, text] : empty)
        EXPECT_EQ(telemetry_page_content(page, unit, none),
                  TelemetryPageContent(TelemetryText{std::string(text), TextRole::Muted}))
            << to_string(page);
    const auto cost = telemetry_page_content(TelemetryPage::ProfileCost, unit, none);
    ASSERT_TRUE(std::holds_alternative<ProfileCostPage>(cost));
    EXPECT_EQ(std::get<ProfileCostPage>(cost).measured_note.text, nothing_measured_text);
}

TEST(TelemetryPageContent, PagesOfAReportingUnit) {
    // A frame whose magic is wrong has settings but no decoded ADSP part.
    testing::FrameFields broken;
    broken.magic = {0, 0};
    TelemetryUnitData unit;
    unit.unit = kestavo4;
    unit.record =
        std::make_shared<TelemetryRecord>(telemetry_record_from(testing::make_frame(103, broken)));
    unit.signal_generator = SignalGeneratorState{};
    unit.diagnostics = ConnectDiagnostics{};
    EXPECT_TRUE(unit.record->settings.has_value());
    EXPECT_FALSE(unit.record->adsp.has_value());
    const FaultCounterBaseline none;
    // A record alone is not enough; without decoded ADSP data the page falls back to its text.
    EXPECT_TRUE(std::holds_alternative<TelemetryText>(
        telemetry_page_content(TelemetryPage::DspHealth, unit, none)));

    // The same unit again, now with the default magic, so the ADSP part decodes and the pages get
    // their own types.
    unit.record =
        std::make_shared<TelemetryRecord>(telemetry_record_from(testing::make_frame(104)));
    EXPECT_EQ(std::get<DspHealthPage>(telemetry_page_content(TelemetryPage::DspHealth, unit, none))
                  .fault_rows.size(),
              9U);
    EXPECT_TRUE(std::holds_alternative<AudioIoPage>(
        telemetry_page_content(TelemetryPage::AudioIo, unit, none)));
    EXPECT_TRUE(std::holds_alternative<SignalGeneratorPage>(
        telemetry_page_content(TelemetryPage::SignalGenerator, unit, none)));
    // The frame's settings run profile 2; the estimates are for profile 1.
    const auto cost =
        std::get<ProfileCostPage>(telemetry_page_content(TelemetryPage::ProfileCost, unit, none));
    // Measurements of another profile cannot be compared with the estimates, so the note is a
    // warning and not muted.
    EXPECT_EQ(cost.measured_note.role, TextRole::Warning);
    // The four-output unit lists four calibration channels.
    EXPECT_EQ(std::get<BoardPage>(telemetry_page_content(TelemetryPage::Board, unit, none))
                  .calibration_rows.size(),
              5U);
}

} // namespace
} // namespace merovane::screen::telemetry
