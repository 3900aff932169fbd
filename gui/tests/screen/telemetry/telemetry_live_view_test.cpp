// The shown telemetry window patched frame after frame must look exactly as
// a window built for the last frame alone: values that grow, shrink or only
// change digits all get their room.
#include "gui/screen/telemetry/telemetry_view.h"
#include "screen/telemetry/telemetry_frames.h"
#include "ui/testing/mount.h"

#include <QImage>
#include <QWidget>
#include <cctype>
#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

// Frame `n` of a running unit: counters and cycle counts whose texts change
// digits, gain and lose digits, and wrap.
testing::FrameFields fields_of(std::uint32_t n) {
    testing::FrameFields f;
    f.block_number = n * n * 97;
    f.total_cycles = n % 3 == 0 ? 999 + n : 1'000'000 + n * 13;
    f.fir_cycles = 200'000 + n;
    f.iir_cycles = n % 2 == 0 ? 7 : 300'000 + n;
    f.temperature_raw = static_cast<std::int16_t>(n % 2 == 0 ? n * n * n * 2 : n);
    f.output_peaks[0] = 0.001F * static_cast<float>(n);
    f.counters = {
        static_cast<std::uint8_t>(250 + n), static_cast<std::uint8_t>(n / 4), 0, 0, 0, 0, 0,
        static_cast<std::uint8_t>(n % 2)};
    f.uart_accepted = n * 1'001;
    f.uart_rejected = n / 7;
    return f;
}

TelemetryUnitData unit_of(const testing::FrameFields& fields, std::uint64_t polls) {
    TelemetryUnitData unit;
    unit.unit.serial = dsp_protocol::SerialNumber{0x0123456789ABCDEFULL};
    unit.unit.model = dsp_protocol::Model::Kestavo8;
    const auto frame = testing::make_frame(104, fields);
    unit.record = std::make_shared<const TelemetryRecord>(telemetry_record_from(frame));
    auto decoded = dsp_protocol::parse_dsp_poll_data(frame);
    EXPECT_TRUE(decoded.has_value());
    unit.link.last_response_length = 104;
    if (decoded) {
        unit.link.frame_status = decoded.value().status;
        unit.link.uart = decoded.value().data.uart;
    }
    unit.link.successful_polls = polls;
    unit.signal_generator = SignalGeneratorState{};
    unit.diagnostics = ConnectDiagnostics{};
    return unit;
}

// Twenty-odd frames, the last of which changes only the temperature, to a
// raw figure with more digits, and the first output's clip flag, whose
// text sits beside its peak at its own width.
std::vector<TelemetryUnitData> frames() {
    std::vector<TelemetryUnitData> out;
    for (std::uint32_t n = 1; n <= 23; ++n)
        out.push_back(unit_of(fields_of(n), n));
    testing::FrameFields hotter = fields_of(23);
    hotter.temperature_raw = 27'648;
    hotter.clip_flags = 1;
    out.push_back(unit_of(hotter, 23));
    return out;
}

// A mounted window with the telemetry view of one page.
class Window {
public:
    explicit Window(TelemetryPage page) : page_(page) {}
    void show(const TelemetryUnitData& unit, const FaultCounterBaseline& baseline) {
        baseline_ = baseline;
        view(unit);
    }
    void view(const TelemetryUnitData& unit) {
        mount_.show(telemetry_view(&unit, baseline_, page_));
    }
    QImage picture() { return mount_.window().grab().toImage(); }

private:
    TelemetryPage page_;
    ui::testing::Mount mount_{ui::ScreenSize{1024, 768}};
    FaultCounterBaseline baseline_;
};

class TelemetryLiveView : public ::testing::TestWithParam<int> {};

TEST_P(TelemetryLiveView, PatchedFrameByFrameLooksAsBuiltForTheLastFrame) {
    const auto page = static_cast<TelemetryPage>(GetParam());
    const std::vector<TelemetryUnitData> all = frames();
    // Taken when the window opened, at the first frame.
    const FaultCounterBaseline baseline =
        baseline_from(all.front().unit, *all.front().record->adsp);
    Window live(page);
    live.show(all.front(), baseline);
    for (std::size_t i = 1; i < all.size(); ++i)
        live.view(all[i]);

    Window fresh(page);
    fresh.show(all.back(), baseline);
    const QImage a = live.picture();
    const QImage b = fresh.picture();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "page " << to_string(page) << " differs after " << all.size()
                        << " frames";
}

INSTANTIATE_TEST_SUITE_P(Pages, TelemetryLiveView, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name;
                             for (char c : to_string(static_cast<TelemetryPage>(info.param)))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
} // namespace merovane::screen::telemetry
