// Benchmarks of the filter-editor window's edit path: one EQ parameter
// changed in an output of 16 filters (the edit, the chart request read from
// the profile editor, and the chart refresh with cached chain responses),
// which must stay well inside a 60 frames/s frame while dragging a value;
// and a long FIR filter's response on the chart's grid, new and cached.
#include "dsp/fft_plans.h"
#include "dsp_protocol/types/model.h"
#include "gui/filter_editor/eq_filters_view.h"
#include "gui/filter_editor/window/filter_chart_request.h"
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/widget/chart/chain_traces.h"
#include "ui/testing/event_counter.h"
#include "ui/testing/mount.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace merovane;

QApplication& app() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gui_filter_editor_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other exit handlers
    // crashes in its input-device registry.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}
namespace ed = screen::editor;
namespace fe = filter_editor;
using gui_widget::SpinBoxChange;

ed::ProfileEdit output_eq(std::size_t channel, fe::EqFiltersMessage m) {
    return ed::profile_edit::Output{channel, ed::field_edit::EqFilters{std::move(m)}};
}

struct EditedChannel {
    ed::ProfileEditor editor =
        ed::new_profile_editor(dsp_protocol::ProfileId::iter()[0], dsp_protocol::Model::Kestavo8);
    bool file_dialog_open = false;
    chart::ChartModel model;
    dsp::FftPlans plans;

    EditedChannel() {
        for (int i = 0; i < 16; ++i) {
            (void)apply(output_eq(
                2, fe::eq_filters::NewFilter{fe::new_filter::SelectType{fe::EqFilterType::Peak}}));
            (void)apply(output_eq(
                2, fe::eq_filters::NewFilter{fe::new_filter::Parameters{fe::FilterTypeMessage(
                       std::in_place_index<0>,
                       fe::PeqMessage{fe::PeqField::Frequency,
                                      SpinBoxChange::value(400 + i * 2500)})}}));
            (void)apply(output_eq(2, fe::eq_filters::NewFilter{fe::new_filter::Add{}}));
        }
        auto s = model.store->state.borrow_mut();
        s->width = 1200.0F;
        s->height = 600.0F;
    }
    ed::FilterEditResult apply(ed::ProfileEdit e) {
        ed::FilterEditContext context{file_dialog_open, true};
        return ed::apply_filter_edit(editor, std::move(e), context);
    }
    void refresh() {
        fe::FilterChartFacts facts;
        facts.editor = chart::EditorType::Eq;
        facts.output = true;
        facts.channel = 2;
        facts.show_chain = true;
        facts.options = chart::default_chart_options(chart::EditorType::Eq, true);
        facts.options.show_all_traces = true;
        chart::refresh_chart_traces(model, fe::filter_chart_request(editor, facts), plans);
    }
};

void edit_one_eq_gain_of_sixteen(benchmark::State& state) {
    EditedChannel channel;
    channel.refresh();
    std::int64_t gain = 0;
    for (auto _ : state) {
        gain = gain >= 100 ? -100 : gain + 1;
        auto r = channel.apply(output_eq(
            2, fe::eq_filters::Filter{
                   7, fe::filter_row::Parameters{fe::FilterTypeMessage(
                          std::in_place_index<0>,
                          fe::PeqMessage{fe::PeqField::Gain, SpinBoxChange::value(gain)})}}));
        benchmark::DoNotOptimize(r);
        channel.refresh();
    }
}
BENCHMARK(edit_one_eq_gain_of_sixteen)->Unit(benchmark::kMillisecond);

// The whole frame of such an edit: the same, then the EQ pane's view built
// and reconciled into a shown window and laid out; with argument 1 also
// painted (Qt's raster engine, which on a busy machine spends much of it
// waking its painting threads).
void edit_one_eq_gain_of_sixteen_and_reconcile(benchmark::State& state) {
    app();
    const bool paint = state.range(0) != 0;
    state.SetLabel(paint ? "laid out and painted" : "laid out");
    EditedChannel channel;
    channel.refresh();
    ui::testing::Mount mount(ui::ScreenSize{1280, 900});
    const auto options = chart::default_chart_options(chart::EditorType::Eq, true);
    auto view = [&] {
        const auto& eq = channel.editor.outputs[2].eq_filters;
        return fe::eq_filters_editor_view(eq, true, 64, channel.model.store, options, std::nullopt)
            .node();
    };
    mount.show_node(view());
    ui::testing::EventCounter counter;
    std::int64_t gain = 0;
    for (auto _ : state) {
        gain = gain >= 100 ? -100 : gain + 1;
        auto r = channel.apply(output_eq(
            2, fe::eq_filters::Filter{
                   7, fe::filter_row::Parameters{fe::FilterTypeMessage(
                          std::in_place_index<0>,
                          fe::PeqMessage{fe::PeqField::Gain, SpinBoxChange::value(gain)})}}));
        benchmark::DoNotOptimize(r);
        channel.refresh();
        mount.realise_node(view());
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (paint)
            QApplication::processEvents();
    }
    state.counters["paints_per_frame"] =
        static_cast<double>(counter.total_paints()) / static_cast<double>(state.iterations());
    // Whatever the unpainted rounds left is not counted.
    QApplication::processEvents();
}
BENCHMARK(edit_one_eq_gain_of_sixteen_and_reconcile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The longest FIR the chart still draws at 192 kHz (192,000 / 2.5 taps).
dsp::FirTaps taps_38400() {
    std::vector<double> taps(38400);
    for (std::size_t n = 0; n < taps.size(); ++n)
        taps[n] = std::sin(0.001 * static_cast<double>(n)) / static_cast<double>(n + 1);
    return std::make_shared<const std::vector<double>>(std::move(taps));
}

// The chart's FIR response as the application asks for it: its 2,048-point
// grid at 192 kHz, its spectrum cache and its prepared transform plans.
struct FirOnGrid {
    chart::ChartModel model;
    dsp::FftPlans plans;
    FirOnGrid() { plans.prepare(192000); }
    std::optional<dsp::FirGridSamples> response(const dsp::FirTaps& taps) {
        chart::Evaluator eval{model.grid, model.fir_cache, model.chain_cache, plans,
                              model.evaluations};
        return eval.fir_samples(chart::FirStage{taps, true});
    }
};

// A list the chart has not seen: transform, delay estimate, notches and the
// resampling onto the grid. Each round gets a new list (made untimed).
void fir_response_on_grid_38400_taps_first_call(benchmark::State& state) {
    FirOnGrid chart;
    const auto values = taps_38400();
    for (auto _ : state) {
        state.PauseTiming();
        auto taps = std::make_shared<const std::vector<double>>(*values);
        state.ResumeTiming();
        auto r = chart.response(taps);
        if (!r)
            state.SkipWithError("the FIR was not drawn");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(fir_response_on_grid_38400_taps_first_call)->Unit(benchmark::kMillisecond);

// The same list again on the same grid, as every refresh after the first
// asks for it: the cache answers.
void fir_response_on_grid_38400_taps_cached_call(benchmark::State& state) {
    FirOnGrid chart;
    const auto taps = taps_38400();
    if (!chart.response(taps))
        state.SkipWithError("the FIR was not drawn");
    for (auto _ : state)
        benchmark::DoNotOptimize(chart.response(taps));
}
BENCHMARK(fir_response_on_grid_38400_taps_cached_call)->Unit(benchmark::kMicrosecond);

} // namespace
