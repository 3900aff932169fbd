// A unit's screen at zoom 3 in windows too short for its menu bar, tabs,
// editor and unit bar: what lies under the menu bar scrolls as one, so the
// editor keeps room for its fields and every part its own height, and the
// wheel brings the unit bar in, whose pick list then chooses the profile.
#include "gui/screen/normal_mode/normal_mode_view.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::short_window_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;

const PluggedKestavo8 short_unit{"00000000000000C3"};

class ShortWindow : public ::testing::TestWithParam<ui::ScreenSize> {};

TEST_P(ShortWindow, TheScreenScrollsUnderTheMenuBarAndKeepsTheEditorsRoom) {
    EmulatedAppOptions o;
    o.window_size = GetParam();
    o.real_text_measurer = true;
    EmulatedApp app(o);
    app.plug(emulated_kestavo8(short_unit.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return short_unit.ready(s); }));
    for (int i = 0; i < 60 && app.state().config.window.scale_factor < 2.99F; ++i)
        app.user().key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_NEAR(app.state().config.window.scale_factor, 3.0, 0.01);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    app.run_for(200ms);
    const ui::WindowId window = app.state().main_window;
    QWidget* top = app.gui().core().window(window);
    ASSERT_NE(top, nullptr);
    const auto widget = [&](const char* k) {
        return app.gui().core().reconciler(window)->widget_for_key(k);
    };
    QWidget* editor = widget("profile-editor");
    ASSERT_NE(editor, nullptr);
    // A view pixel of the rows above may go to rounding at zoom 3.
    EXPECT_GE(editor->height(),
              static_cast<int>(screen::normal_mode::profile_editor_least_height * 3.0) - 3)
        << "the editor is squeezed to a strip";
    // The menu bar stands at the top, whole.
    const auto menu = app.user().find(key("normal-mode-menu"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rect.top(), 0);
    EXPECT_EQ(menu->rect.height(), widget("normal-mode-menu")->height());

    // The unit bar lies below the window's foot until the wheel scrolls the
    // screen, over the unit bar once it shows, else over the editor.
    QWidget* bar = widget("unit-bar");
    ASSERT_NE(bar, nullptr);
    const auto whole = [&] {
        const QPoint at = bar->mapTo(top, QPoint(0, 0));
        return at.y() + bar->height() <= top->height() && at.y() >= menu->rect.bottom();
    };
    EXPECT_FALSE(whole());
    for (int i = 0; i < 80 && !whole(); ++i)
        if (!app.user().scroll(key("unit-bar"), -1)) {
            ASSERT_TRUE(app.user().scroll(key("profile-editor"), -1));
        }
    ASSERT_TRUE(whole()) << "the wheel does not bring the unit bar in";
    ASSERT_TRUE(app.user().click(key("active-profile")));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().click(ui::testing::text("Profile 2")));
    EXPECT_TRUE(app.run_until([](const app::AppState& s) {
        const auto* u = short_unit.state(s);
        return u && u->active_profile.value() == 2;
    }));
}

INSTANTIATE_TEST_SUITE_P(AtZoomThree, ShortWindow,
                         ::testing::Values(ui::ScreenSize{600, 600}, ui::ScreenSize{1024, 768}),
                         [](const ::testing::TestParamInfo<ui::ScreenSize>& i) {
                             return std::to_string(static_cast<int>(i.param.width)) + "x" +
                                    std::to_string(static_cast<int>(i.param.height));
                         });

} // namespace
} // namespace merovane::testing::short_window_tests
