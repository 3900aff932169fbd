// The order Tab visits the application's controls in, on the emulated bus:
// the demo Kestavo-8 screen reads from the menu bar down through the tabs,
// the profile column and the cards to the unit bar at the bottom; a dialog
// cycles through its own controls in the order they read, and Shift+Tab
// goes back the same way.
#include "gui/app/unit_bar.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing::tab_order_tests {
namespace {

using namespace std::chrono_literals;

struct Stop {
    QWidget* widget = nullptr;
    QRect rect; // in the window
    std::string key;
};

// The focused widget as a stop, with the key of the element it realises.
Stop focused(EmulatedApp& app) {
    Stop s;
    s.widget = QApplication::focusWidget();
    if (!s.widget)
        return s;
    s.rect = QRect(s.widget->mapTo(s.widget->window(), QPoint(0, 0)), s.widget->size());
    for (const auto& e : app.gui().core().reconciler(app.state().main_window)->elements())
        if (e.widget == s.widget)
            s.key = e.key;
    return s;
}

// The stops Tab (or Shift+Tab) visits from where the focus is until it
// comes back to the first one, which is listed once.
std::vector<Stop> cycle(EmulatedApp& app, bool back = false) {
    std::vector<Stop> out;
    for (int i = 0; i < 400; ++i) {
        app.user().key(back ? Qt::Key_Backtab : Qt::Key_Tab,
                       back ? Qt::ShiftModifier : Qt::NoModifier);
        app.run_for(5ms);
        Stop s = focused(app);
        if (!out.empty() && s.widget == out.front().widget)
            return out;
        out.push_back(s);
    }
    ADD_FAILURE() << "Tab never came back to where it started";
    return out;
}

std::string describe(const std::vector<Stop>& stops) {
    std::string out;
    for (const Stop& s : stops)
        out += (s.key.empty() ? std::string("-") : s.key) + "@" + std::to_string(s.rect.x()) + "," +
               std::to_string(s.rect.y()) + " ";
    return out;
}

TEST(EmulatedTabOrder, TheDemoScreenReadsFromTheMenuBarDownToTheUnitBar) {
    EmulatedApp app;
    ASSERT_TRUE(app.user().click(ui::testing::text("New...")));
    ASSERT_TRUE(app.user().click(ui::testing::text("Kestavo-8")));
    app.run_for(300ms);
    const std::vector<Stop> stops = cycle(app);
    SCOPED_TRACE(describe(stops));
    ASSERT_GT(stops.size(), 10U);

    // Read from the menu bar on.
    const auto menu = std::find_if(stops.begin(), stops.end(),
                                   [](const Stop& s) { return s.key == "normal-mode-menu"; });
    ASSERT_NE(menu, stops.end());
    std::vector<Stop> from_menu(menu, stops.end());
    from_menu.insert(from_menu.end(), stops.begin(), menu);

    // The unit bar's controls come last, all together, the selector first.
    QWidget* window = app.gui().core().window(app.state().main_window);
    const int bar_top = window->height() - static_cast<int>(app::unit_bar_height *
                                                            app.state().config.window.scale_factor);
    const auto in_bar = [bar_top](const Stop& s) { return s.rect.center().y() >= bar_top; };
    const auto first_bar = std::find_if(from_menu.begin(), from_menu.end(), in_bar);
    ASSERT_NE(first_bar, from_menu.end()) << "the unit bar is reached";
    EXPECT_TRUE(std::all_of(first_bar, from_menu.end(), in_bar)) << "nothing above it after it";
    QWidget* selector = app.gui()
                            .core()
                            .reconciler(app.state().main_window)
                            ->widget_for_key("device-selector-button");
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isAncestorOf(first_bar->widget)) << "the selector opens the bar";

    // Right after the menu bar, the profile tabs: one stop for the row.
    ASSERT_GT(from_menu.size(), 2U);
    EXPECT_EQ(from_menu[1].key, "profile-tab-row");
    EXPECT_EQ(std::count_if(stops.begin(), stops.end(),
                            [](const Stop& s) { return s.key.starts_with("profile-tab"); }),
              1);
    const auto column = from_menu.begin() + 2;

    // Then the profile column on the left, then the cards to its right
    // (the column is narrower than 340 px in this window).
    const int column_right = static_cast<int>(340 * app.state().config.window.scale_factor);
    const auto first_card = std::find_if(
        column, first_bar, [&](const Stop& s) { return s.rect.left() >= column_right; });
    EXPECT_NE(first_card, column) << "the column is read first";
    EXPECT_NE(first_card, first_bar) << "the cards are reached";
    EXPECT_TRUE(std::all_of(column, first_card,
                            [&](const Stop& s) { return s.rect.left() < column_right; }));
    EXPECT_TRUE(std::all_of(first_card, first_bar, [&](const Stop& s) {
        return s.rect.left() >= column_right;
    })) << "no control of the column after the cards";

    // Shift+Tab goes back the same way.
    std::vector<Stop> back = cycle(app, true);
    ASSERT_EQ(back.size(), stops.size());
    std::vector<QWidget*> forward_widgets;
    std::vector<QWidget*> back_widgets;
    for (const Stop& s : stops)
        forward_widgets.push_back(s.widget);
    for (const Stop& s : back)
        back_widgets.push_back(s.widget);
    // From the first stop, where the forward cycle ended, backwards is that
    // cycle reversed.
    std::reverse(forward_widgets.begin(), forward_widgets.end());
    EXPECT_EQ(back_widgets, forward_widgets);
}

TEST(EmulatedTabOrder, DeviceSettingsCyclesThroughItsControlsInReadingOrder) {
    const PluggedKestavo8 id{"00000000000000DA"};
    EmulatedUnit unit = emulated_kestavo8(id.serial);
    EmulatedApp app;
    app.plug(unit);
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return id.ready(s); }));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().click(ui::testing::text("Device")));
    ASSERT_TRUE(app.user().click(ui::testing::text("Settings")));
    app.run_for(100ms);
    const Stop first = focused(app);
    const std::vector<Stop> stops = cycle(app);
    SCOPED_TRACE(describe(stops));
    ASSERT_GT(stops.size(), 3U);
    EXPECT_TRUE(first.key.empty() || first.widget == stops.back().widget)
        << "on opening the dialog holds the focus itself or on its first field";

    // Each stop once, top to bottom.
    std::vector<QWidget*> seen;
    for (std::size_t i = 0; i < stops.size(); ++i) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), stops[i].widget), 0) << i;
        seen.push_back(stops[i].widget);
        if (i > 0) {
            EXPECT_GE(stops[i].rect.bottom(), stops[i - 1].rect.top()) << "stop " << i;
        }
    }
    const std::vector<Stop> back = cycle(app, true);
    ASSERT_EQ(back.size(), stops.size()) << describe(back);
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].widget, stops[stops.size() - 1 - i].widget) << "Shift+Tab, stop " << i;
}

} // namespace
} // namespace merovane::testing::tab_order_tests
