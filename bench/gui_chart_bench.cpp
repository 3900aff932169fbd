// Benchmarks of the response chart's trace refresh on a 4,096-point grid: a
// full recompute of one Kestavo-8 output channel with its whole chain, a
// refresh that finds nothing changed, and switching between an output and
// an input that does not feed it.
#include "dsp/eq_filter.h"
#include "gui/widget/chart/chart_model.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

using namespace merovane::chart;

constexpr dsp::SampleRate rate = dsp::SampleRate::Sr192;

std::vector<ChainStage> bands(std::size_t count, std::uint32_t first_tenths_hz) {
    std::vector<ChainStage> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = static_cast<std::uint32_t>(first_tenths_hz + i * 9000);
        const auto gain = static_cast<std::int16_t>(i % 2 == 0 ? 40 : -40);
        out.push_back(eq_chain_stage(dsp::eq::Peak{true, f, gain, 2000}, rate));
    }
    return out;
}

std::optional<ChainStage> crossover(dsp::FilterPass pass, std::uint32_t tenths_hz) {
    dsp::Crossover c;
    c.shape = dsp::CrossoverShape::LinkwitzRiley;
    c.slope = 1;
    c.frequency = tenths_hz;
    return crossover_chain_stage(c, pass, rate, true);
}

// A windowed-sinc low-pass of 38,400 taps.
dsp::FirTaps long_fir() {
    constexpr std::size_t n = 38400;
    auto taps = std::make_shared<std::vector<double>>(n);
    const double mid = (n - 1) / 2.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = (static_cast<double>(i) - mid) * 2.0 * 0.05;
        const double sinc = x == 0.0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (n - 1));
        (*taps)[i] = 0.1 * sinc * window;
    }
    return taps;
}

// Output 3 of a Kestavo-8 in its EQ editor, fed from both inputs, with the
// signal chain shown.
ChartRequest kestavo8_output() {
    InputChain left{bands(10, 300), -3.0F, false, false, {}};
    InputChain right{bands(10, 500), -3.0F, true, false, {}};
    OutputChain output;
    output.inputs = {left, right};
    output.eq = bands(16, 200);
    output.high_pass = crossover(dsp::FilterPass::HighPass, 8000);
    output.low_pass = crossover(dsp::FilterPass::LowPass, 25000);
    output.gain_db = -1.5F;
    output.fir = {long_fir(), true};
    output.delay_seconds = 120.0 / 100000.0;
    output.source = source_both;

    ChartRequest request;
    request.selection = {2, 0, {2, 0, 0}, EditorType::Eq, channel_output, true};
    request.input = EqChainInput{output.eq, std::nullopt};
    request.chain = output;
    request.show_chain = true;
    request.options = default_chart_options(EditorType::Eq, true);
    request.options.show_all_traces = true;
    return request;
}

std::unique_ptr<ChartModel> sized_model() {
    auto model = std::make_unique<ChartModel>();
    auto s = model->store->state.borrow_mut();
    s->width = 2048.0F; // 4,096 grid points
    s->height = 700.0F;
    return model;
}

// Minor page faults of this process so far: on this machine kind each one
// costs microseconds, so fresh memory is a large part of a cold recompute.
double minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Everything from nothing: FIR spectrum, input chains, stages, paths.
void full_recompute_cold(benchmark::State& state) {
    dsp::FftPlans plans;
    const ChartRequest request = kestavo8_output();
    const double faults_before = minor_faults();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = sized_model();
        state.ResumeTiming();
        refresh_chart_traces(*model, request, plans);
        benchmark::DoNotOptimize(model->evaluations);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["faults"] =
        benchmark::Counter(minor_faults() - faults_before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(full_recompute_cold)->Unit(benchmark::kMillisecond);

// A new view (zoom) each time: a new grid and every trace on it, with the
// FIR spectrum already analysed.
void full_recompute_new_grid(benchmark::State& state) {
    dsp::FftPlans plans;
    const ChartRequest request = kestavo8_output();
    auto model = sized_model();
    refresh_chart_traces(*model, request, plans);
    bool zoomed = false;
    for (auto _ : state) {
        zoomed = !zoomed;
        model->store->state.borrow_mut()->frequency_bounds =
            zoomed ? Bounds{25.0F, 90000.0F, 0} : Bounds{20.0F, 96000.0F, 0};
        refresh_chart_traces(*model, request, plans);
    }
    state.counters["points"] = static_cast<double>(model->grid.size());
}
BENCHMARK(full_recompute_new_grid)->Unit(benchmark::kMillisecond);

void refresh_nothing_changed(benchmark::State& state) {
    dsp::FftPlans plans;
    const ChartRequest request = kestavo8_output();
    auto model = sized_model();
    refresh_chart_traces(*model, request, plans);
    const std::uint64_t before = model->evaluations;
    for (auto _ : state)
        refresh_chart_traces(*model, request, plans);
    state.counters["evaluations"] = static_cast<double>(model->evaluations - before);
}
BENCHMARK(refresh_nothing_changed)->Unit(benchmark::kMicrosecond);

// Input 3 of the same unit in its EQ editor, its chain shown: it feeds
// neither source of the output above.
ChartRequest kestavo8_third_input() {
    InputChain third{bands(10, 700), -2.0F, false, false, {}};
    ChartRequest request;
    request.selection = {2, 0, {2, 0, 0}, EditorType::Eq, channel_input, true};
    request.input = EqChainInput{third.eq, std::nullopt};
    request.chain = third;
    request.show_chain = true;
    request.options = default_chart_options(EditorType::Eq, true);
    request.options.show_all_traces = true;
    return request;
}

// The user goes from the output to the third input and back, over and
// over: each view is a new selection, so its rows are evaluated anew; the
// output's two source chains come from the chain memo while it still holds
// them. `evaluations` counts the responses computed per switch.
void switch_output_and_other_input(benchmark::State& state) {
    dsp::FftPlans plans;
    const ChartRequest output = kestavo8_output();
    const ChartRequest input = kestavo8_third_input();
    auto model = sized_model();
    refresh_chart_traces(*model, output, plans);
    refresh_chart_traces(*model, input, plans);
    bool on_output = false;
    std::uint64_t switches = 0;
    std::uint64_t evaluations = 0;
    for (auto _ : state) {
        on_output = !on_output;
        const std::uint64_t before = model->evaluations;
        refresh_chart_traces(*model, on_output ? output : input, plans);
        evaluations += model->evaluations - before;
        ++switches;
    }
    state.counters["evaluations"] = static_cast<double>(evaluations) /
                                    static_cast<double>(std::max<std::uint64_t>(1, switches));
}
BENCHMARK(switch_output_and_other_input)->Unit(benchmark::kMillisecond);

} // namespace
