// Benchmarks of the filter-editor window's edit path: one EQ parameter
// changed in an output of 16 filters (the edit, the chart request read from
// the profile editor, and the chart refresh with cached chain responses),
// which must stay well inside a 60 frames/s frame while dragging a value.
#include "dsp/fft_plans.h"
#include "dsp_protocol/types/model.h"
#include "gui/filter_editor/filter_chart_request.h"
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/editor/profile_editor_construction.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace merovane;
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

} // namespace
