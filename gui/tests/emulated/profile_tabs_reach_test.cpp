// The profile tabs in a window too narrow for all four (long names, a large
// zoom): the vertical wheel over the row scrolls it sideways, Tab and the
// row's keys bring the tab they pick into view, and the bar that shows
// under the tabs is as thick as the other slim bars.
#include "gui/dialogs/dialog_look.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing::profile_tabs_reach_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

const PluggedKestavo8 unit{"00000000000000F4"};

struct Case {
    float zoom;
    bool long_names;
};

struct NarrowTabs {
    EmulatedApp app;

    explicit NarrowTabs(const Case& c)
        : app(EmulatedAppOptions{.window_size = ui::ScreenSize{600, 600},
                                 .zoom = c.zoom,
                                 .real_text_measurer = true}) {
        app.plug(emulated_kestavo8(unit.serial));
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return unit.ready(s); }));
        app.run_for(100ms);
        if (c.long_names) {
            rename("Slot 1", "ABCDEFGHIJKLMN");
            EXPECT_TRUE(app.user().click(key("profile-tab-2")));
            app.run_for(50ms);
            rename("Slot 2", "NOPQRSTUVWXYZA");
            EXPECT_TRUE(app.user().click(key("profile-tab-1")));
            app.run_for(50ms);
        }
    }
    void rename(const std::string& from, const std::string& to) {
        // The name field lies below the channels in a short window.
        for (int i = 0; i < 20 && !app.user().shown(text(from)); ++i) {
            EXPECT_TRUE(app.user().scroll(key("profile-editor"), -1));
            app.run_for(20ms);
        }
        EXPECT_TRUE(app.user().type_into(text(from), to)) << "\"" << from << "\" is not shown";
        app.run_for(50ms);
    }

    QWidget* widget(const std::string& k) {
        return app.gui().core().reconciler(app.state().main_window)->widget_for_key(k);
    }
    QScrollArea* area() { return qobject_cast<QScrollArea*>(widget("profile-tabs")); }
    bool in_view(int tab) {
        QWidget* w = widget(fmt::format("profile-tab-{}", tab));
        return w && w->isVisible() && w->visibleRegion().boundingRect() == w->rect();
    }
    int shown_slot() { return unit.state(app.state())->profiles.shown_slot.value(); }
    void press(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        app.user().key(k, m);
        app.run_for(20ms);
    }
    bool tab_to_row() {
        const QWidget* row = widget("profile-tab-row");
        for (int i = 0; i < 200; ++i) {
            if (row && QApplication::focusWidget() == row)
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    // Wheel notches over the row (positive: up) until tab `n` is in view
    // or `most` were sent; whether it came in.
    bool wheel_until_in_view(int n, int notches, int most = 40) {
        for (int i = 0; i < most && !in_view(n); ++i) {
            EXPECT_TRUE(app.user().scroll(key("profile-tabs"), notches));
            app.run_for(20ms);
        }
        return in_view(n);
    }
};

class ProfileTabsReach : public ::testing::TestWithParam<Case> {};

TEST_P(ProfileTabsReach, TheWheelAndTheKeysBringEveryTabIntoView) {
    NarrowTabs t(GetParam());
    if (HasFatalFailure())
        return;
    ASSERT_NE(t.area(), nullptr);
    ASSERT_FALSE(t.in_view(4)) << "the window is narrow enough to hide Profile 4";

    // The row's bar shows and is as thick as the other slim bars.
    const QScrollBar* bar = t.area()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_GE(bar->height(),
              static_cast<int>(screen::modal::slim_scroll_width * GetParam().zoom) - 1);
    EXPECT_TRUE(t.in_view(1)) << "the bar does not cover the tabs";

    EXPECT_TRUE(t.wheel_until_in_view(4, -1)) << "the wheel down scrolls to Profile 4";
    EXPECT_TRUE(t.wheel_until_in_view(1, 1)) << "the wheel up scrolls back to Profile 1";
    ASSERT_FALSE(t.in_view(4));

    // Tab reaches the row; End picks Profile 4 and brings it in.
    ASSERT_TRUE(t.tab_to_row());
    t.press(Qt::Key_End);
    EXPECT_EQ(t.shown_slot(), 4);
    EXPECT_TRUE(t.in_view(4)) << "the tab picked by the keys is brought into view";
    t.press(Qt::Key_Home);
    EXPECT_EQ(t.shown_slot(), 1);
    EXPECT_TRUE(t.in_view(1));
    t.press(Qt::Key_End);

    // Scrolled away from the current tab, the row brings it back when Tab
    // returns to it.
    ASSERT_TRUE(t.wheel_until_in_view(1, 1));
    ASSERT_FALSE(t.in_view(4));
    t.press(Qt::Key_Tab);
    t.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), t.widget("profile-tab-row"));
    EXPECT_TRUE(t.in_view(4)) << "the current tab is brought in as the row takes the focus";
}

// At zoom 3 the window is too short for the unit's screen, which scrolls
// under the menu bar: the wheel over the row still moves the tabs, and goes
// on to the screen only once the row is at its end that way; over the editor
// it scrolls the screen.
TEST(ProfileTabsReachInAShortWindow, TheWheelOverTheRowBringsProfileFourBeforeTheScreenMoves) {
    NarrowTabs t(Case{1.0F, true});
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 60 && t.app.state().config.window.scale_factor < 2.99F; ++i)
        t.app.user().key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_NEAR(t.app.state().config.window.scale_factor, 3.0, 0.01);
    ASSERT_TRUE(t.app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    auto* screen = qobject_cast<QAbstractScrollArea*>(t.widget("main-screen-scroll"));
    ASSERT_NE(screen, nullptr) << "the screen does not scroll at zoom 3 in 600x600";
    QScrollBar* page = screen->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0);
    // The row shows at the top of the screen, Profile 4 out of view (Profile
    // 1's long name makes its tab wider than the window).
    for (int i = 0; i < 60 && page->value() > 0; ++i)
        ASSERT_TRUE(t.app.user().scroll(key("profile-editor"), 1));
    ASSERT_EQ(page->value(), 0);
    ASSERT_FALSE(t.in_view(4));

    EXPECT_TRUE(t.wheel_until_in_view(4, -1, 80)) << "the wheel down scrolls to Profile 4";
    EXPECT_EQ(page->value(), 0) << "the screen scrolled while the row could move";
    ASSERT_TRUE(t.app.user().click(key("profile-tab-4")));
    t.app.run_for(50ms);
    EXPECT_EQ(t.shown_slot(), 4);

    // At the row's end the next notch scrolls the screen.
    QScrollBar* row = t.area()->horizontalScrollBar();
    for (int i = 0; i < 80 && row->value() < row->maximum(); ++i)
        ASSERT_TRUE(t.app.user().scroll(key("profile-tabs"), -1));
    ASSERT_EQ(row->value(), row->maximum());
    ASSERT_TRUE(t.app.user().scroll(key("profile-tabs"), -1));
    EXPECT_GT(page->value(), 0) << "the wheel at the row's end does not go on to the screen";
    EXPECT_EQ(row->value(), row->maximum());

    // Over the editor the wheel scrolls the screen down to its foot.
    for (int i = 0; i < 80 && page->value() < page->maximum(); ++i)
        ASSERT_TRUE(t.app.user().scroll(key("profile-editor"), -1));
    EXPECT_EQ(page->value(), page->maximum()) << "the wheel over the editor scrolls no screen";
}

INSTANTIATE_TEST_SUITE_P(Narrow, ProfileTabsReach,
                         ::testing::Values(Case{1.0F, true}, Case{2.0F, false}, Case{2.0F, true}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return fmt::format("Zoom{}{}", static_cast<int>(i.param.zoom * 10),
                                                i.param.long_names ? "LongNames" : "");
                         });

} // namespace
} // namespace merovane::testing::profile_tabs_reach_tests
