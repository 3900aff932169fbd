// Benchmarks of the filter designers, grids, cascade responses and FIR spectra.
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp/fir_response.h"
#include "dsp/grid.h"
#include "dsp/response.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace dsp;

void design_crossover_order_8(benchmark::State& state) {
    const auto shape = static_cast<CrossoverShape>(state.range(0));
    const std::uint8_t slope = shape == CrossoverShape::LinkwitzRiley ? 3 : 7;
    const Crossover c{shape,
                      slope,
                      BesselNormalisation::Magnitude,
                      25000,
                      shape == CrossoverShape::Chebyshev1 ? 100u : 600u,
                      true};
    state.SetLabel(std::string(to_string(shape)));
    for (auto _ : state)
        benchmark::DoNotOptimize(design_crossover(c, FilterPass::HighPass, SampleRate::Sr192));
}
BENCHMARK(design_crossover_order_8)->DenseRange(0, 4);

// 124 sections: peaks spread over the band.
std::vector<Section> many_sections(std::size_t count) {
    std::vector<Section> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint32_t>(200 + i * 3000);
        auto s =
            eq_filter_design(eq::Peak{true, f, static_cast<std::int16_t>(i % 2 ? 30 : -30), 2000},
                             SampleRate::Sr192);
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

void cascade_response_124_sections_4096_points(benchmark::State& state) {
    const auto sections = many_sections(124);
    const Grid grid = log_grid(4096, {}, SampleRate::Sr192, 20.0f, 96000.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(cascade_response(sections, grid));
    state.SetItemsProcessed(state.iterations() * 124 * 4096);
}
BENCHMARK(cascade_response_124_sections_4096_points)->Unit(benchmark::kMicrosecond);

void response_to_db_phase_4096_points(benchmark::State& state) {
    const auto sections = many_sections(124);
    const Grid grid = log_grid(4096, {}, SampleRate::Sr192, 20.0f, 96000.0f);
    const Response r = cascade_response(sections, grid);
    for (auto _ : state)
        benchmark::DoNotOptimize(response_to_db_phase(r));
}
BENCHMARK(response_to_db_phase_4096_points)->Unit(benchmark::kMicrosecond);

void log_grid_4096_points_with_forced_points(benchmark::State& state) {
    const auto sections = many_sections(124);
    const auto forced =
        section_frequencies(sections, SampleRate::Sr192, chart_step_ratio(SampleRate::Sr192));
    state.SetLabel(std::to_string(forced.size()) + " forced points");
    for (auto _ : state)
        benchmark::DoNotOptimize(log_grid(4096, forced, SampleRate::Sr192, 20.0f, 96000.0f));
}
BENCHMARK(log_grid_4096_points_with_forced_points)->Unit(benchmark::kMicrosecond);

// What a wheel notch on one filter's gain costs the chart's grid with 288
// peaks (~1,700 forced points): one forced point moves, and the grid is
// rebuilt, from scratch (0) or from the grid it replaces (1).
void log_grid_2048_points_one_of_1700_forced_points_moved(benchmark::State& state) {
    const bool from_previous = state.range(0) != 0;
    std::vector<Section> sections;
    for (std::size_t i = 0; i < 288; ++i) {
        const auto f = static_cast<std::uint32_t>(30.0 * std::pow(1.0275, static_cast<double>(i)));
        const auto s =
            eq_filter_design(eq::Peak{true, f, static_cast<std::int16_t>(i % 2 ? 30 : -30), 2000},
                             SampleRate::Sr192);
        sections.insert(sections.end(), s.begin(), s.end());
    }
    std::vector<ForcedPoint> forced[2];
    forced[0] =
        section_frequencies(sections, SampleRate::Sr192, chart_step_ratio(SampleRate::Sr192));
    forced[1] = forced[0];
    forced[1][600].frequency *= 1.002;
    state.SetLabel(std::to_string(forced[0].size()) + " forced points" +
                   (from_previous ? ", from the previous grid" : ", from scratch"));
    Grid grid = log_grid(2048, forced[0], SampleRate::Sr192, 20.0f, 96000.0f);
    std::size_t next = 1;
    for (auto _ : state) {
        const auto& points = forced[next++ % 2];
        grid = from_previous ? log_grid(2048, points, SampleRate::Sr192, 20.0f, 96000.0f, grid)
                             : log_grid(2048, points, SampleRate::Sr192, 20.0f, 96000.0f);
        benchmark::DoNotOptimize(grid.z1().data());
    }
}
BENCHMARK(log_grid_2048_points_one_of_1700_forced_points_moved)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

std::vector<double> long_taps(std::size_t count) {
    std::vector<double> taps(count);
    for (std::size_t n = 0; n < count; ++n)
        taps[n] = std::sin(0.001 * static_cast<double>(n)) / static_cast<double>(n + 1);
    return taps;
}

// The application's chart grid: 2,048 points from 20 Hz to 96 kHz at 192 kHz.
Grid chart_grid() {
    return log_grid(2048, {}, SampleRate::Sr192, 20.0f, 96000.0f);
}

// What an edit costs: a new tap list through the spectrum cache (transform,
// delay estimate, notches) and its resampling onto the chart's grid. Five
// lists take turns, so every lookup misses the four-entry cache, as a new
// list does.
void fir_spectrum_38400_taps_192k_2048_points(benchmark::State& state) {
    FftPlans plans;
    plans.prepare(192000);
    const Grid grid = chart_grid();
    std::vector<FirTaps> lists;
    for (int i = 0; i < 5; ++i)
        lists.push_back(std::make_shared<const std::vector<double>>(long_taps(38400)));
    FirSpectrumCache cache;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& taps = lists[next++ % lists.size()];
        benchmark::DoNotOptimize(sample_fir_spectrum(cache, taps, taps->size(), grid, plans));
    }
}
BENCHMARK(fir_spectrum_38400_taps_192k_2048_points)->Unit(benchmark::kMillisecond);

// The real transform alone, of 192,000 points (38,400 taps, then zeros), with
// its buffers kept from call to call as the spectrum cache keeps them.
void fir_transform_192000_points(benchmark::State& state) {
    FftPlans plans;
    plans.prepare(192000);
    auto input = long_taps(38400);
    input.resize(192000, 0.0);
    std::vector<std::complex<double>> out(96001);
    std::vector<std::complex<double>> scratch;
    for (auto _ : state) {
        plans.forward_real(input, out, scratch);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fir_transform_192000_points)->Unit(benchmark::kMillisecond);

// The same transform of 192,000 values none of which is zero (no padding
// to skip): KissFFT's own real plan over the whole input.
void fir_transform_192000_points_unpadded(benchmark::State& state) {
    FftPlans plans;
    plans.prepare(192000);
    std::vector<double> input(192000);
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = std::sin(0.37 * static_cast<double>(n)) + 1.5;
    std::vector<std::complex<double>> out(96001);
    std::vector<std::complex<double>> scratch;
    for (auto _ : state) {
        plans.forward_real(input, out, scratch);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fir_transform_192000_points_unpadded)->Unit(benchmark::kMillisecond);

// Resampling alone onto a new grid (what a chart range change costs): two
// grids of the chart's size take turns, so each call resamples.
void fir_resample_38400_taps_192k_2048_points(benchmark::State& state) {
    FftPlans plans;
    auto spectrum = build_fir_spectrum(long_taps(38400), SampleRate::Sr192, plans);
    const Grid grids[2] = {chart_grid(), log_grid(2048, {}, SampleRate::Sr192, 25.0f, 90000.0f)};
    std::size_t next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sample_fir_spectrum(*spectrum, grids[next++ % 2]));
}
BENCHMARK(fir_resample_38400_taps_192k_2048_points)->Unit(benchmark::kMicrosecond);

} // namespace
