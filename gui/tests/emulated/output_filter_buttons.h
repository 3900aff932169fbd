// Where an output's filter buttons ("EQ Filters", "FIR Filter", "Crossover",
// one above the other under the output's header) lie on the main window,
// for tests that open the filter-editor window as a user does.
#pragma once

#include "gui/testing/emulated_app.h"
#include "gui_widget/button_group.h"

#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <any>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::testing {

// The middle of output `index`'s segment `label`, in main-window
// coordinates; none while it is not shown.
inline std::optional<QPoint> output_filter_button_at(EmulatedApp& app, std::size_t index,
                                                     std::string_view label) {
    const ui::WindowId main = app.state().main_window;
    QWidget* window = app.gui().runtime().core().window(main);
    const std::string header = "output-channel-header-" + std::to_string(index);
    bool past = false;
    for (const auto& e : app.gui().runtime().core().reconciler(main)->elements()) {
        past = past || e.key == header;
        const auto* group = std::any_cast<gui_widget::ButtonGroupRecord>(&e.node->record);
        if (!past || !group || !e.widget || !window)
            continue;
        const auto& options = group->options;
        const auto at = std::find_if(options.begin(), options.end(),
                                     [&](const auto& o) { return o.label == label; });
        if (at == options.end())
            continue;
        const int segment = static_cast<int>(at - options.begin());
        const int count = static_cast<int>(options.size());
        return e.widget->mapTo(
            window,
            QPoint(e.widget->width() / 2, e.widget->height() * (2 * segment + 1) / (2 * count)));
    }
    return std::nullopt;
}

// The filter-editor window, opened by a click on output `index`'s "EQ
// Filters" button in the main window; none when it did not open.
inline QWidget* open_output_eq_editor(EmulatedApp& app, std::size_t index = 0) {
    const auto at = output_filter_button_at(app, index, "EQ Filters");
    if (!at)
        return nullptr;
    app.user().click_at(app.state().main_window, *at);
    app.run_for(std::chrono::milliseconds(50));
    if (!app.state().filter_editor_window)
        return nullptr;
    return app.gui().runtime().core().window(*app.state().filter_editor_window);
}

} // namespace merovane::testing
