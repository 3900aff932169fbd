// An EQ filter file landing in output 1's editor of a demo Kestavo-8, in the
// whole application: from the read's outcome handed back to the application
// (the file read and parsed on the pool beforehand, outside the timing) to
// the filter-editor window showing the cards in view, laid out and painted,
// its list scrolling over every card; and one gain step by the wheel on the
// first card once the list holds 16 or 288 filters (the most a file may
// bring). The argument is the file's rows. Each
// import starts from "No filters": the list is emptied between them,
// outside the timing, by an import of one filter and its card's "✕".
#include "click_fixture.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_import/filter_file.h"
#include "gui/filter_import/import_task.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui_widget/spin_box_widget.h"
#include "import_files.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace merovane::clicks {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace fe = filter_editor;
namespace fi = filter_import;

// A Room EQ file of `rows` peaks, each at a frequency of its own, written
// once into the temporary folder.
std::filesystem::path rew_file(std::size_t rows) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("merovane_import_landing_{}_{}.txt", ::getpid(), rows);
    if (std::filesystem::exists(path))
        return path;
    std::string text = bench_files::rew_header();
    for (std::size_t i = 0; i < rows; ++i)
        text += fmt::format("Filter {}: ON  PK       Fc   {} Hz  Gain  {} dB  Q  1.5\n", i + 1,
                            20 + 60 * i, static_cast<int>(i % 13) - 6);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The files go with the process.
struct RemoveOnExit {
    std::vector<std::filesystem::path> paths;
    ~RemoveOnExit() {
        std::error_code ignored;
        for (const auto& p : paths)
            std::filesystem::remove(p, ignored);
    }
};
RemoveOnExit& written() {
    static RemoveOnExit files;
    return files;
}
std::filesystem::path file_of(std::size_t rows) {
    auto path = rew_file(rows);
    written().paths.push_back(path);
    return path;
}

// "Import..." clicked and `file` chosen in the dialog: the read the
// application then asks its pool for, performed here. None when the click
// asked for no dialog or the file did not import.
std::optional<fi::ImportOutcome> read_by_import(EmulatedApp& app, ui::WindowId window,
                                                const std::filesystem::path& file) {
    if (!app.user().click(text("Import...", window)) ||
        !app.gui().complete<ui::effect::PickFile>(std::optional<std::filesystem::path>(file)))
        return std::nullopt;
    const auto read = app.gui().find_effect<fe::ReadEqFilterFile>();
    if (!read)
        return std::nullopt;
    auto outcome = fe::read_eq_filter_file(*read);
    if (!outcome)
        return std::nullopt;
    return outcome;
}

// The list emptied as a user empties it: one filter imported over the
// many, then its "✕"; the toasts gone. False when that failed.
bool empty_the_list(EmulatedApp& app, ui::WindowId window, const std::filesystem::path& one) {
    auto outcome = read_by_import(app, window, one);
    if (!outcome || !app.gui().complete<fe::ReadEqFilterFile>(std::move(*outcome)))
        return false;
    if (!click_card_cross(app, window, 0))
        return false;
    app.run_for(6s);
    const auto* eq = shown_eq_filters(app);
    return eq && eq->rows.empty();
}

// The application with the response calculations made (the chart draws
// the filters) and output 1's EQ editor open.
std::unique_ptr<EmulatedApp> app_with_charted_eq_editor(benchmark::State& bench) {
    auto app = app_with_eq_editor(bench);
    if (app)
        app->dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    return app;
}

// The import has landed: the editor holds every row, the first card is
// shown, and the list's bar spans every card (the strip realises only the
// cards in view).
bool shows_cards(EmulatedApp& app, ui::WindowId window, std::size_t rows) {
    const auto* eq = shown_eq_filters(app);
    if (!eq || eq->rows.size() != rows || !app.user().find(key(fe::eq_card_key(0), window)))
        return false;
    const auto list = app.gui().find_key("eq_filters_scrollable", window);
    auto* area = list ? qobject_cast<QScrollArea*>(list->widget) : nullptr;
    const auto first = app.gui().find_key(fe::eq_card_key(0), window);
    if (!area || !first)
        return false;
    const int card = first->widget->width();
    return area->horizontalScrollBar()->maximum() + area->viewport()->width() >=
           static_cast<int>(rows) * card;
}

void eq_import_lands(benchmark::State& bench) {
    const auto rows = static_cast<std::size_t>(bench.range(0));
    const auto file = file_of(rows);
    const auto one = file_of(1);
    auto app = app_with_charted_eq_editor(bench);
    if (!app)
        return;
    const auto window = *app->state().filter_editor_window;
    WidgetCounter counter;
    long imports = 0;
    for (auto _ : bench) {
        std::optional<fi::ImportOutcome> outcome;
        {
            const Untimed read(bench, counter);
            outcome = read_by_import(*app, window, file);
            if (!outcome) {
                bench.SkipWithError("the file chosen after \"Import...\" was not read");
                break;
            }
        }
        const bool landed = app->gui().complete<fe::ReadEqFilterFile>(std::move(*outcome));
        ++imports;
        const Untimed reset(bench, counter);
        if (!landed || !shows_cards(*app, window, rows)) {
            bench.SkipWithError("the import did not show every card");
            break;
        }
        if (!empty_the_list(*app, window, one)) {
            bench.SkipWithError("the list could not be emptied between imports");
            break;
        }
    }
    report(bench, counter, imports);
}
BENCHMARK(eq_import_lands)
    ->Arg(16)
    ->Arg(64)
    ->Arg(100)
    ->Arg(288)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first card's gain field, in the window's pixels.
std::optional<QPoint> first_gain_field(EmulatedApp& app, ui::WindowId window) {
    const auto card = app.user().find(key(fe::eq_card_key(0), window));
    QWidget* shown = app.gui().core().window(window);
    if (!card || !shown)
        return std::nullopt;
    const auto label = painted_text_in(app, window, "Gain (dB):", card->rect);
    if (!label)
        return std::nullopt;
    for (QWidget* w : shown->findChildren<QWidget*>()) {
        if (!w->isVisible() || !dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            continue;
        const QPoint centre = w->mapTo(shown, w->rect().center());
        if (card->rect.contains(centre) && std::abs(centre.y() - label->y()) < w->height() / 2)
            return centre;
    }
    return std::nullopt;
}

// One wheel notch up, then one down, on the first card's gain.
void eq_gain_edit(benchmark::State& bench) {
    const auto rows = static_cast<std::size_t>(bench.range(0));
    auto app = app_with_charted_eq_editor(bench);
    if (!app)
        return;
    const auto window = *app->state().filter_editor_window;
    auto outcome = read_by_import(*app, window, file_of(rows));
    if (!outcome || !app->gui().complete<fe::ReadEqFilterFile>(std::move(*outcome)) ||
        !shows_cards(*app, window, rows)) {
        bench.SkipWithError("the import did not show every card");
        return;
    }
    app->run_for(6s);
    const auto gain = first_gain_field(*app, window);
    if (!gain) {
        bench.SkipWithError("the first card shows no gain field");
        return;
    }
    const auto gain_now = [&app] {
        return shown_eq_filters(*app)->rows[0].params.peq.gain.value();
    };
    // The user chooses the field first.
    app->user().click_at(window, *gain);
    WidgetCounter counter;
    long steps = 0;
    for (auto _ : bench) {
        const auto before = gain_now();
        app->user().scroll_at(window, *gain, steps % 2 == 0 ? 1 : -1);
        ++steps;
        if (gain_now() == before) {
            bench.SkipWithError("a wheel notch on the gain field did not change the gain");
            break;
        }
    }
    report(bench, counter, steps);
}
BENCHMARK(eq_gain_edit)->Arg(16)->Arg(288)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace merovane::clicks
