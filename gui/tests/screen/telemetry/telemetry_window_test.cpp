/*
 * Drives one TelemetryWindowState through opening, page selection, refreshing and closing, and
 * checks which frame ends up as its counter baseline. Frames are built by one helper and wrapped
 * by another into the selection that the window functions receive. Opening takes a baseline at
 * once if the selection has a frame. Later refreshes replace, keep or drop it depending on the
 * selected unit and its mode, and have no effect while the window is closed.
 */
#include "gui/screen/telemetry/telemetry_window.h"
#include "telemetry_frames.h"

#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

using Kind = TelemetrySelection::Kind;

// The first two digits of the display form are the least significant byte.
const TelemetryUnit unit_a{dsp_protocol::SerialNumber{0xEFCDAB8967452301},
                           dsp_protocol::Model::Kestavo8};
const TelemetryUnit unit_b{dsp_protocol::SerialNumber{0x1111222233334444},
                           dsp_protocol::Model::Kestavo4};

// The overrun count goes into counter 0, which the tests read back as baseline.counters[0] to tell
// which frame was taken. The length decides what survives decoding: at 104 bytes the lock-loss
// value 7 reaches the baseline, while at 103 or 93 the baseline state is WithoutLockLoss.
dsp_protocol::ADSPData frame_with_overruns(std::uint8_t overruns, std::size_t length = 104) {
    testing::FrameFields f;
    f.counters[0] = overruns;
    f.lock_losses = 7;
    return testing::decoded_adsp(length, f);
}

// A null adsp stands for a unit that has no decoded frame yet. The selection is given the address
// of the caller's frame, so the tests keep each frame in a named local.
TelemetrySelection normal(const TelemetryUnit& unit, const dsp_protocol::ADSPData* adsp) {
    return {Kind::NormalMode, unit, adsp};
}

TEST(TelemetryWindow, PagesAndLabels) {
    std::vector<std::string_view> labels;
    for (const auto& entry : telemetry_pages)
        labels.push_back(entry.label);
    EXPECT_EQ(labels, (std::vector<std::string_view>{"Wire", "DSP health", "Audio I/O",
                                                     "Profile cost", "Signal generator", "Board"}));
    // Bytes 0 to 5 map to the six pages in turn, and 6 is the first value past the end. The result
    // is optional, so the dereference relies on these bytes being valid.
    for (std::uint8_t b = 0; b < 6; ++b)
        EXPECT_EQ(static_cast<std::uint8_t>(*telemetry_page_from_byte(b)), b);
    EXPECT_EQ(telemetry_page_from_byte(6), std::nullopt);
    EXPECT_EQ(to_string(TelemetryPage::AudioIo), "Audio I/O");
    EXPECT_EQ(telemetry_header_text(unit_a), "Kestavo-8 \u00B7 0123-4567-89AB-CDEF");
}

TEST(TelemetryWindow, DataOnlyForAPhysicalUnitInNormalMode) {
    EXPECT_FALSE(shows_telemetry({}));
    EXPECT_FALSE(shows_telemetry({Kind::Demo, {}, nullptr}));
    EXPECT_FALSE(shows_telemetry({Kind::RecoveryMode, unit_a, nullptr}));
    // The kind of selection decides here, not the presence of a frame: a null frame still counts
    // as showing telemetry.
    EXPECT_TRUE(shows_telemetry(normal(unit_a, nullptr)));
}

TEST(TelemetryWindow, OpeningShowsWireAndTakesTheBaseline) {
    const auto adsp = frame_with_overruns(250);
    TelemetryWindowState window;
    open_telemetry_window(window, normal(unit_a, &adsp));
    select_telemetry_page(window, 3);
    EXPECT_EQ(window.page, TelemetryPage::ProfileCost);
    // 200 names no page, so the request is ignored and the earlier choice stays.
    select_telemetry_page(window, 200);
    EXPECT_EQ(window.page, TelemetryPage::ProfileCost);
    EXPECT_EQ(window.baseline, baseline_from(unit_a, adsp));
    EXPECT_EQ(window.baseline.state, BaselineState::WithLockLoss);
    EXPECT_EQ(window.baseline.lock_losses, 7);

    // Later frames leave the baseline alone while the unit stays selected.
    const auto later = frame_with_overruns(4);
    // The counter value drops from 250 to 4, as an 8-bit counter does after 10 more events (260 -
    // 256). The smaller value must not be mistaken for a reason to start again.
    refresh_baseline(window, normal(unit_a, &later));
    EXPECT_EQ(window.baseline.counters[0], 250);

    close_telemetry_window(window);
    EXPECT_FALSE(window.open);
    EXPECT_EQ(window.baseline.state, BaselineState::None);
    // Closed: nothing is taken.
    refresh_baseline(window, normal(unit_a, &later));
    EXPECT_EQ(window.baseline.state, BaselineState::None);

    // Reopening goes back to the Wire page, although ProfileCost was chosen before closing, and
    // counts from the current frame.
    open_telemetry_window(window, normal(unit_a, &later));
    EXPECT_EQ(window.page, TelemetryPage::Wire);
    EXPECT_EQ(window.baseline.counters[0], 4);
}

TEST(TelemetryWindow, ChangingUnitTakesANewBaseline) {
    const auto a = frame_with_overruns(10);
    const auto b = frame_with_overruns(90, 103);
    TelemetryWindowState window;
    open_telemetry_window(window, normal(unit_a, &a));
    refresh_baseline(window, normal(unit_b, &b));
    EXPECT_EQ(window.baseline.unit, unit_b);
    EXPECT_EQ(window.baseline.counters[0], 90);
    EXPECT_EQ(window.baseline.state, BaselineState::WithoutLockLoss);

    // No selection keeps the baseline; a demo unit drops it, so coming back
    // to a unit counts from then.
    refresh_baseline(window, {});
    EXPECT_EQ(window.baseline.unit, unit_b);
    EXPECT_EQ(window.baseline.state, BaselineState::WithoutLockLoss);
    refresh_baseline(window, {Kind::Demo, {}, nullptr});
    EXPECT_EQ(window.baseline.state, BaselineState::None);
    const auto b_later = frame_with_overruns(95, 103);
    refresh_baseline(window, normal(unit_b, &b_later));
    EXPECT_EQ(window.baseline.counters[0], 95);
    // The same unit in recovery mode shows nothing but is still the
    // baseline's unit; another unit in recovery mode drops the baseline.
    refresh_baseline(window, {Kind::RecoveryMode, unit_b, nullptr});
    EXPECT_EQ(window.baseline.counters[0], 95);
    // The baseline's unit moves to unit_a although no frame was taken from it, so the state has to
    // be checked before the counters mean anything.
    refresh_baseline(window, {Kind::RecoveryMode, unit_a, nullptr});
    EXPECT_EQ(window.baseline.state, BaselineState::None);
    EXPECT_EQ(window.baseline.unit, unit_a);
}

TEST(TelemetryWindow, FirstDecodedFrameBecomesTheBaseline) {
    TelemetryWindowState window;
    open_telemetry_window(window, normal(unit_a, nullptr));
    EXPECT_TRUE(window.open);
    EXPECT_EQ(window.baseline.state, BaselineState::None);
    refresh_baseline(window, normal(unit_a, nullptr));
    EXPECT_EQ(window.baseline.state, BaselineState::None);
    // Opening without a frame leaves the state at None, and that lets this later refresh fill the
    // baseline for the same unit.
    const auto first = frame_with_overruns(33, 93);
    refresh_baseline(window, normal(unit_a, &first));
    EXPECT_EQ(window.baseline.state, BaselineState::WithoutLockLoss);
    EXPECT_EQ(window.baseline.counters[0], 33);
}

} // namespace
} // namespace merovane::screen::telemetry
