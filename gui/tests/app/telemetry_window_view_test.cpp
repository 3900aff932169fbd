/*
 * Checks how a unit's state becomes the data that the telemetry pages show. A load estimate is
 * either a report or the reason for having none, and the draft and on-device columns each carry
 * their own. The signal generator's values come from the unit's stored reply unless its open
 * dialog holds one. Two of the tests pass the data on to the page builders to see how it is
 * displayed.
 */
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/workload.h"
#include "gui/app/telemetry_window_view.h"
#include "sharc_cycles/calibration.h"

#include <gtest/gtest.h>

namespace merovane::app {
namespace {

namespace nm = screen::normal_mode;
namespace tm = screen::telemetry;
using dsp_protocol::Model;
using dsp_protocol::ProfileId;

// Runs the real estimator over the model's default channels, so the tests compare with a computed
// report and need no fixed cycle counts that would change with the calibration.
sharc_cycles::LoadReport report_for(Model model) {
    const auto workload =
        dsp_protocol::build_workload(dsp_protocol::default_channels(model), model, 0);
    auto report = sharc_cycles::estimate(
        workload, sharc_cycles::calibration_for(model, dsp_protocol::FwVersion{1, 9}), false, 0.85);
    EXPECT_TRUE(report.has_value());
    return std::move(report).value();
}

// Estimates, shown slot and signal generator keep their defaults, and each test fills in only what
// it examines. The model is the one that the reports in these tests are computed for.
nm::DeviceState physical_unit() {
    nm::DeviceState unit;
    unit.unit.serial = dsp_protocol::SerialNumber{42};
    unit.unit.capabilities.model = Model::Kestavo8;
    return unit;
}

TEST(TelemetryUnitData, MissingEstimatesGiveTheirCostReasons) {
    struct Case {
        nm::NoEstimate missing;
        tm::CostUnavailable shown;
    };
    const Case cases[] = {
        {nm::NoEstimate::NotConvertible, tm::CostUnavailable::DraftExceedsProfileLimit},
        {nm::NoEstimate::NoDeviceProfile, tm::CostUnavailable::NoDevice},
        {nm::NoEstimate::NotLoaded, tm::CostUnavailable::StillBeingRead},
    };
    // Both columns get the same missing estimate, which shows that each reason is translated alike
    // on either side.
    for (const Case& c : cases) {
        auto unit = physical_unit();
        unit.load_estimates.edited = c.missing;
        unit.load_estimates.on_device = c.missing;
        const auto data = telemetry_unit_data(unit);
        EXPECT_EQ(std::get<tm::CostUnavailable>(data.estimates.draft), c.shown);
        EXPECT_EQ(std::get<tm::CostUnavailable>(data.estimates.on_device), c.shown);
    }
}

TEST(TelemetryUnitData, EstimatesFollowTheScreensSlotAndKeepBothColumnsApart) {
    auto unit = physical_unit();
    // The estimates belong to slot 3 even if another tab is shown meanwhile.
    unit.profiles.shown_slot = ProfileId::iter()[1];
    // The list is indexed from zero, so entry 2 is the profile numbered 3 that is expected below.
    // The shown tab is deliberately a different entry: taking the slot from there would give
    // another number.
    unit.load_estimates.slot = ProfileId::iter()[2];
    const auto report = report_for(Model::Kestavo8);
    unit.load_estimates.edited = report;
    unit.load_estimates.on_device = nm::NoEstimate::NoDeviceProfile;

    const auto data = telemetry_unit_data(unit);
    EXPECT_EQ(data.estimates.profile.value(), 3U);
    ASSERT_TRUE(std::holds_alternative<sharc_cycles::LoadReport>(data.estimates.draft));
    EXPECT_DOUBLE_EQ(std::get<sharc_cycles::LoadReport>(data.estimates.draft).worst_case_cycles(),
                     report.worst_case_cycles());
    // One column holds a report while the other holds a reason. Neither may hide or overwrite the
    // other.
    EXPECT_EQ(std::get<tm::CostUnavailable>(data.estimates.on_device),
              tm::CostUnavailable::NoDevice);

    // The page reads them: the draft has its verdict, the unit column its reason.
    const auto page = tm::profile_cost_page(data.estimates, nullptr, nullptr);
    EXPECT_NE(page.intro.find("Profile 3"), std::string::npos);
    EXPECT_FALSE(page.draft.rows.empty());
    ASSERT_TRUE(page.on_device.unavailable.has_value());
    EXPECT_EQ(page.on_device.unavailable->text, tm::to_string(tm::CostUnavailable::NoDevice));
}

TEST(TelemetryUnitData, AReportWithoutASamplingRateHasNoBlockBudget) {
    auto unit = physical_unit();
    auto report = report_for(Model::Kestavo8);
    // Only the rate is cleared and the rest of the report stays as computed, so the zero alone
    // must turn it into a reason. Without a rate there is no time per block to set the cycles
    // against.
    report.sample_rate = 0;
    unit.load_estimates.edited = report;
    unit.load_estimates.on_device = report;
    const auto data = telemetry_unit_data(unit);
    EXPECT_EQ(std::get<tm::CostUnavailable>(data.estimates.draft),
              tm::CostUnavailable::NoBlockBudget);
    EXPECT_EQ(std::get<tm::CostUnavailable>(data.estimates.on_device),
              tm::CostUnavailable::NoBlockBudget);
}

// Only rate and level vary between replies, so these two tell which reply a result was taken from.
dsp_device::capability::SiggenState reply(std::uint8_t rate, std::uint32_t level) {
    dsp_device::capability::SiggenState s;
    s.armed = true;
    s.enabled = true;
    s.host_streaming = false;
    s.rate = rate;
    s.frequency_mode = 1;
    s.fft_length = 4;
    s.channels = 2;
    s.waveform = 1;
    s.actual_rate = 96'000;
    s.frequency = 997;
    s.level = level;
    return s;
}

TEST(TelemetryUnitData, SignalGeneratorComesFromTheUnitOrItsDialog) {
    auto unit = physical_unit();
    // With neither a stored reply nor a dialog the result is empty, not a generator full of zeros.
    EXPECT_FALSE(telemetry_unit_data(unit).signal_generator.has_value());

    unit.signal_generator = reply(3, 1U << 29);
    const auto kept = telemetry_unit_data(unit).signal_generator;
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->armed);
    EXPECT_TRUE(kept->enabled);
    EXPECT_FALSE(kept->host_streaming);
    EXPECT_EQ(kept->rate, 3);
    EXPECT_EQ(kept->frequency_mode, 1);
    EXPECT_EQ(kept->fft_length, 4);
    EXPECT_EQ(kept->channels, 2);
    EXPECT_EQ(kept->waveform, 1);
    // The reply's level comes out as the amplitude, and its frequency as the actual frequency,
    // both as raw numbers without scaling.
    EXPECT_EQ(kept->amplitude, 1U << 29);
    EXPECT_EQ(kept->actual_rate, 96'000U);
    EXPECT_EQ(kept->actual_frequency, 997U);

    // The open dialog holds the latest reply.
    nm::dialog::SignalGenerator dialog;
    dialog.reported = reply(7, 1U << 30);
    // The unit still holds the reply with rate 3, so reading 7 below proves that the dialog's
    // reply takes precedence.
    unit.modal = dialog;
    const auto shown = telemetry_unit_data(unit).signal_generator;
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->rate, 7);
    EXPECT_EQ(shown->amplitude, 1U << 30);

    // A dialog that has read nothing yet leaves the unit's reply.
    unit.modal = nm::dialog::SignalGenerator{};
    // What counts is whether the dialog has a reply, not whether it is open. This one has none, so
    // the stored rate 3 shows again.
    EXPECT_EQ(telemetry_unit_data(unit).signal_generator->rate, 3);

    const auto page = tm::signal_generator_page(*shown);
    ASSERT_FALSE(page.raw_rows.empty());
    // A rate that the page has no name for is still shown, as its raw number with a note, and is
    // not left out.
    EXPECT_EQ(page.raw_rows.front(), tm::text_row("Rate (raw)", "7 (unrecognised)"));
}

} // namespace
} // namespace merovane::app
