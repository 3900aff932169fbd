// A unit's menu bar in a window narrower than its entries, at the largest
// zoom: the wheel over the bar brings the last entries whole into view, and
// View's list opens from there and zooms out.
#include "gui/testing/emulated_app.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace merovane::testing::narrow_menu_bar_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

// The menu entry's text as painted, if shown at all.
std::optional<ui::testing::PaintedText> painted(QWidget& window, const std::string& t) {
    for (const auto& p : ui::testing::painted_texts(window))
        if (p.text == t)
            return p;
    return std::nullopt;
}

TEST(NarrowMenuBar, TheWheelBringsViewWholeInAndItsListZoomsOut) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{600, 600};
    o.real_text_measurer = true;
    EmulatedApp app(o);
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(text("New...")));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(text("Kestavo-8")));
    app.run_for(200ms);
    ASSERT_TRUE(app.state().selected_device.has_value());
    for (int i = 0; i < 60 && app.state().config.window.scale_factor < 2.99F; ++i)
        app.user().key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_NEAR(app.state().config.window.scale_factor, 3.0, 0.01);
    // The unit's notice no longer lies over the bar.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    app.run_for(500ms);
    QWidget& window = *app.gui().core().window(app.state().main_window);
    const auto whole = [&] {
        const auto p = painted(window, "View");
        return p && p->rect == p->drawn;
    };
    for (int n = 0; n < 10 && !whole(); ++n)
        ASSERT_TRUE(app.user().scroll(key("normal-mode-menu"), -1));
    ASSERT_TRUE(whole()) << "\"View\" is shown whole after the wheel over the bar";
    ASSERT_TRUE(app.user().click(text("View")));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(text("Zoom Out")));
    app.run_for(50ms);
    EXPECT_NEAR(app.state().config.window.scale_factor, 2.95, 0.01);
}

} // namespace
} // namespace merovane::testing::narrow_menu_bar_tests
