// What every click benchmark of the whole application shares: the Qt
// application, the demo Kestavo-8 opened as a user opens it, the counts of
// widgets a click shows anew and of the layouts it asks for, set-up steps
// kept out of both the time and the counts, and the unit's state the clicks
// change, read back to check that a click did what it should.
#pragma once

#include "gui/screen/editor/profile_editor.h"
#include "gui/testing/emulated_app.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

class QApplication;

namespace merovane::clicks {

using testing::EmulatedApp;

// The process's one QApplication, on the offscreen platform with a 1280 x
// 800 screen unless another platform is asked for.
QApplication& qt_app();

// Counts, application-wide, widgets shown for the first time, layout
// requests and paint events, while `counting`.
class WidgetCounter : public QObject {
public:
    WidgetCounter();
    ~WidgetCounter() override;
    WidgetCounter(const WidgetCounter&) = delete;
    WidgetCounter& operator=(const WidgetCounter&) = delete;

    bool counting = true;
    long created = 0;
    long layouts = 0;
    long paints = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Set-up between timed clicks: neither timed nor counted while it lives.
class Untimed {
public:
    Untimed(benchmark::State& bench, WidgetCounter& counter);
    ~Untimed();
    Untimed(const Untimed&) = delete;
    Untimed& operator=(const Untimed&) = delete;

private:
    benchmark::State& bench_;
    WidgetCounter& counter_;
};

// The counts per timed click as the benchmark's counters.
void report(benchmark::State& bench, const WidgetCounter& counter, long clicks);

// The application at the usual window size (1280 x 800, real fonts) on the
// start card.
std::unique_ptr<EmulatedApp> app_on_start_card();

// The same with a demo Kestavo-8 opened from the start card ("New...",
// then "Kestavo-8") and its notices gone; none, with the benchmark skipped,
// when that fails.
std::unique_ptr<EmulatedApp> app_with_demo_unit(benchmark::State& bench);

// The profile the selected unit shows, or none.
[[nodiscard]] const screen::editor::ProfileEditor* shown_profile(const EmulatedApp& app);

// The same with output 1's EQ editor open in the filter-editor window,
// opened by a click on its "EQ Filters"; none, with the benchmark skipped,
// when that fails.
std::unique_ptr<EmulatedApp> app_with_eq_editor(benchmark::State& bench);

// The EQ filters the filter-editor window shows, or none.
[[nodiscard]] const filter_editor::EqFiltersEditor* shown_eq_filters(const EmulatedApp& app);

// Where output 1's "EQ Filters" shows on the main window, or none.
[[nodiscard]] std::optional<QPoint> eq_filters_button_at(EmulatedApp& app);

// Clicks there, which opens the filter-editor window on output 1's EQ
// filters; false when it did not.
[[nodiscard]] bool open_filter_editor(EmulatedApp& app, QPoint eq_filters);

// The centre of the first text `text` a widget of `window` paints whose
// centre lies inside `area` (the window's pixels), or none.
[[nodiscard]] std::optional<QPoint> painted_text_in(EmulatedApp& app, ui::WindowId window,
                                                    std::string_view text, QRect area);

// Clicks the "\u2715" on the EQ editor's card `index`, which removes its
// filter; false when the card shows none.
[[nodiscard]] bool click_card_cross(EmulatedApp& app, ui::WindowId window, std::size_t index);

} // namespace merovane::clicks
