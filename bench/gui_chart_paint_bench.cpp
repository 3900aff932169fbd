// Benchmarks of painting the response chart at 1600 x 900 with twelve EQ
// traces, all shown with their phase: every layer drawn afresh, a zoom step
// (paths rebuilt, every layer drawn), new curves on the same axes, and a
// pointer move that repaints only the read-out.
#include "dsp/eq_filter.h"
#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_painter.h"
#include "gui/widget/chart/readout_layer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

using namespace merovane::chart;

constexpr float chart_width = 1600.0F;
constexpr float chart_height = 900.0F;
constexpr float control_width = 330.0F;
constexpr float control_height = 39.5F;
const Colour text{1.0F, 1.0F, 1.0F, 1.0F};

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "gui_chart_paint_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}

// The CPU time of the whole process, every thread, in milliseconds: the
// layers are painted on a pool thread while the benchmark's thread waits.
double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Reports the process's CPU time per iteration beside the wall time, which
// a loaded machine stretches.
struct CpuPerIteration {
    benchmark::State& state;
    double start = process_cpu_ms();
    ~CpuPerIteration() {
        state.counters["process_cpu_ms"] = benchmark::Counter(
            (process_cpu_ms() - start) / static_cast<double>(state.iterations()));
    }
};

struct PaintedChart {
    ChartModel model;
    dsp::FftPlans plans;
    ChartLayout layout;
    ChartPaintCache cache;
    QImage target{static_cast<int>(chart_width), static_cast<int>(chart_height),
                  QImage::Format_ARGB32_Premultiplied};

    PaintedChart() {
        (void)app();
        constexpr auto rate = dsp::SampleRate::Sr96;
        std::vector<ChainStage> rows;
        for (int i = 0; i < 12; ++i) {
            const auto f = static_cast<std::uint32_t>(300.0 * std::pow(1.8, i)); // 30 Hz up
            const auto gain = static_cast<std::int16_t>(i % 2 == 0 ? 60 : -45);
            rows.push_back(eq_chain_stage(dsp::eq::Peak{true, f, gain, 1800}, rate));
        }
        ChartRequest request;
        request.selection = {2, 0, {2, 0, 0}, EditorType::Eq, channel_output, false};
        request.input = EqChainInput{rows, std::nullopt};
        request.options = default_chart_options(EditorType::Eq, false);
        request.options.show_phase = true;
        request.options.show_all_traces = true;
        layout = chart_layout(chart_width, chart_height, {}, true, control_width, control_height);
        {
            auto s = model.store->state.borrow_mut();
            apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
        }
        refresh_chart_traces(model, request, plans);
        auto s = model.store->state.borrow_mut();
        apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
    }

    void paint(const QRectF* clip = nullptr) {
        QPainter p(&target);
        if (clip)
            p.setClipRect(*clip);
        keep_trace_paths(*model.store); // as the trace refresh leaves them
        paint_chart(p, *model.store, cache, layout, text, ui::Scale{});
    }
};

// Axes, curves, legend and read-out drawn from nothing.
void paint_all_layers(benchmark::State& state) {
    PaintedChart chart;
    chart.paint();
    const CpuPerIteration cpu{state};
    for (auto _ : state) {
        chart.model.store->clear_caches();
        // Not the axes drawn last time either.
        chart.cache.axes_canvas = {};
        chart.paint();
    }
    state.counters["traces"] =
        static_cast<double>(chart.model.store->state.borrow()->traces.size());
    state.counters["points"] = static_cast<double>(chart.model.grid.size());
}
// Wall time: Qt may fill on its pool threads while this one waits.
BENCHMARK(paint_all_layers)->Unit(benchmark::kMillisecond)->UseRealTime();

// A zoom step by the wheel over the plot, in and out in turn, and the
// repaint: the event, every path rebuilt, then every layer, the axes too.
void paint_after_view_change(benchmark::State& state) {
    PaintedChart chart;
    chart.paint();
    const LayoutRect& a = chart.layout.plot_area;
    const PlotPoint at{a.x + a.width * 0.4F, a.y + a.height * 0.5F};
    const CpuPerIteration cpu{state};
    double step = 1.0;
    for (auto _ : state) {
        const ChartReaction r = chart_update(*chart.model.store, chart.layout,
                                             {ChartEventKind::Wheel, at, step, true, {}}, false);
        if (!r.view_changed) {
            state.SkipWithError("the wheel did not zoom");
            break;
        }
        (void)apply_chart_requests(*chart.model.store); // the update that follows
        step = -step;
        chart.paint();
    }
    state.counters["axes_draws"] = static_cast<double>(chart.cache.axes_draws);
}
BENCHMARK(paint_after_view_change)->Unit(benchmark::kMillisecond)->UseRealTime();

// As after an edit: new curves on the same axes, so the trace layer is
// drawn again and the axes image kept.
void paint_after_trace_change(benchmark::State& state) {
    PaintedChart chart;
    chart.paint();
    const CpuPerIteration cpu{state};
    for (auto _ : state) {
        chart.model.store->state.borrow_mut()->paths_stale = true;
        chart.model.store->clear_caches();
        chart.paint();
    }
    state.counters["axes_draws"] = static_cast<double>(chart.cache.axes_draws);
}
BENCHMARK(paint_after_trace_change)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pointer move over the plot: the event, then the repaint of the read-out
// areas only (the widget paints the old and new boxes' region).
void hover_readout_repaint(benchmark::State& state) {
    PaintedChart chart;
    chart.paint();
    const LayoutRect& a = chart.layout.plot_area;
    bool flip = false;
    QRectF previous;
    for (auto _ : state) {
        flip = !flip;
        const PlotPoint at{a.x + (flip ? 400.0F : 700.0F), a.y + (flip ? 150.0F : 420.0F)};
        const ChartReaction r =
            chart_update(*chart.model.store, chart.layout,
                         {ChartEventKind::PointerMoved, at, 0.0, true, {}}, false);
        benchmark::DoNotOptimize(r);
        QRectF area = previous;
        {
            auto s = chart.model.store->state.borrow();
            auto pointer = chart.model.store->pointer.borrow();
            area =
                area.united(canvas_bounds(readout_layer(*s, pointer->hover, chart.layout, text)));
        }
        chart.paint(&area);
        previous = canvas_bounds(chart.cache.readout);
    }
    state.counters["trace_draws"] = static_cast<double>(chart.cache.trace_draws);
}
BENCHMARK(hover_readout_repaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
