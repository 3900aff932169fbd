// Each telemetry frame (every 100 ms) is decoded once and the visible page's
// contents rebuilt from it; that share of the frame's budget of well under
// 2 ms must stay in the microseconds.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/workload.h"
#include "gui/screen/telemetry/telemetry_page_content.h"
#include "sharc_cycles/calibration.h"

#include <benchmark/benchmark.h>
#include <numeric>

namespace {

using namespace merovane::screen::telemetry;

// Builds a 104-byte response: ten settings bytes, eight zeros, two fixed bytes at 18 and 19, then
// a counting pattern.
base::Bytes long_frame() {
    base::Bytes b(104, 0);
    // The 84 bytes from 20 to 103 take the values 1 to 84, so the 8-bit counter never wraps.
    std::iota(b.begin() + 20, b.end(), std::uint8_t{1});
    const std::array<std::uint8_t, 10> settings = {0, 7, 1, 2, 0, 6, 1, 4, 0, 0};
    std::copy(settings.begin(), settings.end(), b.begin());
    b[18] = 0xC1;
    b[19] = 0xAF;
    return b;
}

TelemetryUnitData unit_data() {
    using dsp_protocol::Model;
    TelemetryUnitData unit;
    unit.unit = {dsp_protocol::SerialNumber{1}, Model::Kestavo8};
    // Kept equal to the size of the frame long_frame() builds.
    unit.link.last_response_length = 104;
    unit.link.successful_polls = 100'000;
    const auto workload = dsp_protocol::build_workload(
        dsp_protocol::default_channels(Model::Kestavo8), Model::Kestavo8, 0);
    auto report = sharc_cycles::estimate(
        workload, sharc_cycles::calibration_for(Model::Kestavo8, dsp_protocol::FwVersion{1, 9}),
        false, 0.8);
    // If the estimate fails, both fields keep their initial state and the benchmark still runs.
    if (report) {
        unit.estimates.draft = report.value();
        unit.estimates.on_device = report.value();
    }
    unit.signal_generator = SignalGeneratorState{};
    unit.diagnostics = ConnectDiagnostics{};
    return unit;
}

void BM_TelemetryFramePage(benchmark::State& state) {
    const auto page = static_cast<TelemetryPage>(state.range(0));
    const base::Bytes frame = long_frame();
    // Built before the loop, so the workload and load estimate stay out of the timing; only the
    // record is replaced per iteration.
    TelemetryUnitData unit = unit_data();
    const FaultCounterBaseline baseline;
    for (auto _ : state) {
        // The timing includes allocating the shared record as well as decoding into it.
        unit.record = std::make_shared<TelemetryRecord>(telemetry_record_from(frame));
        auto content = telemetry_page_content(page, unit, baseline);
        benchmark::DoNotOptimize(content);
    }
    state.SetLabel(std::string(to_string(page)));
}
// DenseRange includes both ends: six runs, with 0 to 5 cast unchecked to TelemetryPage, so the
// range must follow that enum.
BENCHMARK(BM_TelemetryFramePage)->DenseRange(0, 5);

} // namespace
