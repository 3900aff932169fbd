// The load estimate runs after every profile-changing message, for two
// profiles: it must stay far below a millisecond on a fully loaded profile.
#include "sharc_cycles/estimate.h"

#include <benchmark/benchmark.h>

namespace {

// A Kestavo-8 profile at the edge of every limit: both inputs with EQ bands
// and FIR taps, every output with a source, delay, 36 sections (including
// crossovers) and a 4,608-tap FIR split over two accelerator partials.
dsp_protocol::Workload full_kestavo8() {
    dsp_protocol::Workload w;
    w.profile_name = "Full load";
    w.output_channels = 8;
    w.sample_rate = 96'000;
    for (int i = 0; i < 2; ++i) {
        dsp_protocol::WorkloadInput in;
        in.bands.assign(30, {1, 1});
        in.taps = 8'192;
        w.inputs.push_back(in);
    }
    for (int i = 0; i < 8; ++i) {
        dsp_protocol::WorkloadOutput out;
        out.bands.assign(32, {1, 1});
        out.bands.push_back({1, 2});
        out.bands.push_back({1, 2});
        out.taps = 4'608;
        out.delay = 10'000U * static_cast<std::uint32_t>(i + 1);
        out.source_mask = static_cast<std::uint8_t>(1 + i % 3);
        w.outputs.push_back(out);
    }
    return w;
}

void BM_EstimateFullKestavo8(benchmark::State& state) {
    const dsp_protocol::Workload workload = full_kestavo8();
    const sharc_cycles::Calibration calibration = sharc_cycles::current_firmware_calibration();
    for (auto _ : state) {
        auto report = sharc_cycles::estimate(workload, calibration, false, 0.85);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_EstimateFullKestavo8)->Unit(benchmark::kMicrosecond);

} // namespace
