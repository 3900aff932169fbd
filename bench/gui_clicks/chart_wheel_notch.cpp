// One wheel notch on the response chart of the filter-editor window, in the
// whole application, with output 1's EQ editor holding 16 or 288 filters
// (the argument; 288 is the most a file may bring): the wheel handled, the
// grid built over the new view, every row evaluated on it, laid out and
// painted. Notches in and out take turns, so each one changes the view.
#include "click_fixture.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_widget.h"
#include "import_files.h"

#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace merovane::clicks {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;
namespace fe = filter_editor;

// A Room EQ file of `rows` peaks, each at a frequency of its own; removed
// with the object.
struct PeakFile {
    std::filesystem::path path;
    explicit PeakFile(std::size_t rows)
        : path(std::filesystem::temp_directory_path() /
               fmt::format("merovane_chart_wheel_{}_{}.txt", ::getpid(), rows)) {
        std::string body = bench_files::rew_header();
        for (std::size_t i = 0; i < rows; ++i)
            body += fmt::format("Filter {}: ON  PK       Fc   {} Hz  Gain  {} dB  Q  1.5\n", i + 1,
                                20 + 60 * i, static_cast<int>(i % 13) - 6);
        std::ofstream(path, std::ios::binary) << body;
    }
    ~PeakFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    PeakFile(const PeakFile&) = delete;
    PeakFile& operator=(const PeakFile&) = delete;
};

// "Import..." clicked and `file` chosen, its read performed here as the
// pool would; true once the filters landed in the editor.
bool import_file(EmulatedApp& app, ui::WindowId window, const std::filesystem::path& file) {
    if (!app.user().click(text("Import...", window)) ||
        !app.gui().complete<ui::effect::PickFile>(std::optional<std::filesystem::path>(file)))
        return false;
    const auto read = app.gui().find_effect<fe::ReadEqFilterFile>();
    if (!read)
        return false;
    auto outcome = fe::read_eq_filter_file(*read);
    return outcome && app.gui().complete<fe::ReadEqFilterFile>(std::move(*outcome));
}

// The chart shown in `window`, or none.
chart::ChartWidget* shown_chart(EmulatedApp& app, ui::WindowId window) {
    QWidget* w = app.gui().core().window(window);
    for (QWidget* c : w ? w->findChildren<QWidget*>() : QList<QWidget*>())
        if (auto* chart = dynamic_cast<chart::ChartWidget*>(c); chart && chart->isVisible())
            return chart;
    return nullptr;
}

// The middle of the chart's plot, in the window's pixels.
QPoint plot_centre(EmulatedApp& app, ui::WindowId window, chart::ChartWidget& chart) {
    const auto& layout = chart.core().chart_layout_now();
    const auto& plot = layout.plot_area;
    const double f = chart.width() / static_cast<double>(layout.width);
    return chart.mapTo(app.gui().core().window(window),
                       QPoint(static_cast<int>((plot.x + plot.width * 0.5F) * f),
                              static_cast<int>((plot.y + plot.height * 0.5F) * f)));
}

void chart_wheel_notch(benchmark::State& bench) {
    const auto rows = static_cast<std::size_t>(bench.range(0));
    const PeakFile file(rows);
    auto app = app_with_eq_editor(bench);
    if (!app)
        return;
    app->dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    const auto window = *app->state().filter_editor_window;
    if (!import_file(*app, window, file.path) || !shown_eq_filters(*app) ||
        shown_eq_filters(*app)->rows.size() != rows) {
        bench.SkipWithError("the import did not bring every filter");
        return;
    }
    app->run_for(6s);
    chart::ChartWidget* chart = shown_chart(*app, window);
    if (!chart) {
        bench.SkipWithError("the filter-editor window shows no chart");
        return;
    }
    const QPoint at = plot_centre(*app, window, *chart);
    const auto shown_low = [&] {
        return app->state().filter_chart->store->state.borrow()->frequency_bounds.lo;
    };
    const auto evaluated_rows = [&] {
        return app->state().filter_chart->store->state.borrow()->traces.size();
    };
    WidgetCounter counter;
    long notches = 0;
    for (auto _ : bench) {
        const float before = shown_low();
        app->user().scroll_at(window, at, notches % 2 == 0 ? 1 : -1);
        ++notches;
        if (shown_low() == before || evaluated_rows() != rows) {
            bench.SkipWithError("a wheel notch on the chart did not change its view");
            break;
        }
    }
    report(bench, counter, notches);
}
BENCHMARK(chart_wheel_notch)->Arg(16)->Arg(288)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace merovane::clicks
