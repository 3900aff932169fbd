// The telemetry window open on a unit polled at 10 Hz: each frame is decoded,
// the window's element built for the visible page, reconciled into the shown
// window and laid out and painted. The whole must stay well under 2 ms, so
// the open window costs under 2 % of a core.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/workload.h"
#include "gui/screen/telemetry/telemetry_view.h"
#include "sharc_cycles/calibration.h"
#include "ui/testing/event_counter.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <numeric>

namespace {

using namespace merovane::screen::telemetry;

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_telemetry_window_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

void put_u32(base::Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 104-byte response whose cycle counts and fault counters move with each
// frame, as a running unit's do.
base::Bytes frame(std::uint32_t n) {
    base::Bytes b(104, 0);
    std::iota(b.begin() + 20, b.end(), std::uint8_t{1});
    const std::array<std::uint8_t, 10> settings = {0, 7, 1, 2, 0, 6, 1, 4, 0, 0};
    std::copy(settings.begin(), settings.end(), b.begin());
    b[18] = 0xC1;
    b[19] = 0xAF;
    put_u32(b, 20, n);
    put_u32(b, 24, 1'000'000 + (n % 997) * 17);
    put_u32(b, 28, 200'000 + (n % 13));
    put_u32(b, 32, 300'000 + (n % 7));
    b[85] = static_cast<std::uint8_t>(n);
    return b;
}

TelemetryUnitData unit_data() {
    using dsp_protocol::Model;
    TelemetryUnitData unit;
    unit.unit = {dsp_protocol::SerialNumber{0x0123456789ABCDEFULL}, Model::Kestavo8};
    unit.link.last_response_length = 104;
    const auto workload = dsp_protocol::build_workload(
        dsp_protocol::default_channels(Model::Kestavo8), Model::Kestavo8, 0);
    auto report = sharc_cycles::estimate(
        workload, sharc_cycles::calibration_for(Model::Kestavo8, dsp_protocol::FwVersion{1, 9}),
        false, 0.85);
    if (report) {
        unit.estimates.draft = report.value();
        unit.estimates.on_device = report.value();
    }
    unit.signal_generator = SignalGeneratorState{};
    unit.diagnostics = ConnectDiagnostics{};
    return unit;
}

void BM_TelemetryFrameViewAndRepaint(benchmark::State& state) {
    app();
    const auto page = static_cast<TelemetryPage>(state.range(0));
    ui::testing::Mount mount(ui::ScreenSize{1024, 768});

    TelemetryUnitData unit = unit_data();
    std::uint32_t n = 0;
    const auto first = frame(n);
    unit.record = std::make_shared<const TelemetryRecord>(telemetry_record_from(first));
    FaultCounterBaseline baseline;
    if (unit.record->adsp)
        baseline = baseline_from(unit.unit, *unit.record->adsp);
    ui::testing::EventCounter counter;
    mount.show(telemetry_view(&unit, baseline, page));
    // A frame that changes nothing on the page paints nothing, so the
    // proof that the window really draws is its first showing.
    if (counter.total_paints() == 0)
        state.SkipWithError("the window was never painted");
    counter.reset();

    std::size_t patched = 0;
    std::size_t made = 0;
    for (auto _ : state) {
        const auto bytes = frame(++n);
        unit.record = std::make_shared<const TelemetryRecord>(telemetry_record_from(bytes));
        unit.link.successful_polls = n;
        mount.realise(telemetry_view(&unit, baseline, page));
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        const ui::ReconcileStats& done = mount.stats();
        patched += done.patched;
        made += done.created;
    }
    state.counters["paints_per_frame"] =
        static_cast<double>(counter.total_paints()) / static_cast<double>(state.iterations());
    // A frame should rewrite only the values that moved and make no widget.
    state.counters["patched_per_frame"] =
        static_cast<double>(patched) / static_cast<double>(state.iterations());
    state.counters["made_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(to_string(page)));
}
BENCHMARK(BM_TelemetryFrameViewAndRepaint)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

} // namespace
