// The profile tabs from the keyboard, on the demo Kestavo-8: the tab row is
// one Tab stop after the menu bar, Left, Right, Home and End pick a tab as
// a click does, and the ring shows on the current tab only while the
// keyboard put the focus there.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing::profile_tabs_keys_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace nm = screen::normal_mode;

struct DemoScreen {
    EmulatedApp app;

    DemoScreen() {
        EXPECT_TRUE(app.user().click(text("New...")));
        EXPECT_TRUE(app.user().click(text("Kestavo-8")));
        app.run_for(300ms);
    }

    QWidget& window() { return *app.gui().core().window(app.state().main_window); }
    QWidget* widget(const std::string& k) {
        return app.gui().core().reconciler(app.state().main_window)->widget_for_key(k);
    }
    std::optional<std::uint8_t> shown_slot() {
        const auto& s = app.state();
        if (!s.selected_device)
            return std::nullopt;
        const nm::DeviceState* unit = nm::device_map_get(s.devices->units, *s.selected_device);
        return unit ? std::optional<std::uint8_t>(unit->profiles.shown_slot.value()) : std::nullopt;
    }
    void press(Qt::Key k) {
        app.user().key(k);
        app.run_for(20ms);
    }
    // Tab until the focus is on `w`; whether it got there.
    bool tab_to(const QWidget* w) {
        for (int i = 0; i < 200; ++i) {
            if (QApplication::focusWidget() == w)
                return true;
            press(Qt::Key_Tab);
        }
        return false;
    }
    // Pixels of the focus ring's light blue inside tab `n`'s rectangle as
    // the window shows it now.
    int ring_pixels_on_tab(int n) {
        QWidget* tab = widget("profile-tab-" + std::to_string(n));
        if (!tab)
            return -1;
        const QImage shot = window().grab().toImage();
        const double dpr = shot.devicePixelRatio();
        const QRect r(tab->mapTo(&window(), QPoint(0, 0)), tab->size());
        int count = 0;
        for (int y = static_cast<int>(r.top() * dpr); y <= static_cast<int>(r.bottom() * dpr); ++y)
            for (int x = static_cast<int>(r.left() * dpr); x <= static_cast<int>(r.right() * dpr);
                 ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.blue() > 180 && c.blue() - c.red() > 60)
                    ++count;
            }
        return count;
    }
    // Whether the profile panel (not the tab row) paints `t`.
    bool panel_shows(const std::string& t) {
        const auto panel = app.user().find(key("profile-panel"));
        if (!panel)
            return false;
        for (const auto& p : ui::testing::painted_texts(window()))
            if (p.text == t && panel->rect.contains(p.rect.center()))
                return true;
        return false;
    }
};

TEST(EmulatedProfileTabsKeys, TabReachesTheRowAndTheArrowsPickTabsAsAClickDoes) {
    DemoScreen s;
    QWidget* row = s.widget("profile-tab-row");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(s.shown_slot(), 1);
    EXPECT_TRUE(s.panel_shows("Profile 1"));
    EXPECT_EQ(s.ring_pixels_on_tab(1), 0) << "no ring before the keyboard is used";

    ASSERT_TRUE(s.tab_to(row)) << "Tab reaches the profile tabs";
    EXPECT_GT(s.ring_pixels_on_tab(1), 0) << "the ring shows on the current tab";
    EXPECT_EQ(s.ring_pixels_on_tab(2), 0);

    s.press(Qt::Key_Right);
    EXPECT_EQ(s.shown_slot(), 2);
    EXPECT_TRUE(s.panel_shows("Profile 2")) << "the screen shows Profile 2's content";
    EXPECT_FALSE(s.panel_shows("Profile 1"));
    EXPECT_EQ(QApplication::focusWidget(), row) << "the row keeps the focus";
    EXPECT_EQ(s.ring_pixels_on_tab(1), 0);
    EXPECT_GT(s.ring_pixels_on_tab(2), 0) << "the ring follows the tab picked";

    // The keys of the row, in turn; the row does not wrap around.
    struct Step {
        Qt::Key key;
        std::uint8_t shown;
    };
    for (const Step& step : {Step{Qt::Key_End, 4}, Step{Qt::Key_Right, 4}, Step{Qt::Key_Left, 3},
                             Step{Qt::Key_Home, 1}, Step{Qt::Key_Left, 1}}) {
        s.press(step.key);
        EXPECT_EQ(s.shown_slot(), step.shown) << "key " << step.key;
        EXPECT_GT(s.ring_pixels_on_tab(step.shown), 0) << "key " << step.key;
    }
}

TEST(EmulatedProfileTabsKeys, AClickOnATabShowsNoRingUntilTheNextKey) {
    DemoScreen s;
    QWidget* row = s.widget("profile-tab-row");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(s.tab_to(row));
    ASSERT_GT(s.ring_pixels_on_tab(1), 0);

    ASSERT_TRUE(s.app.user().click(key("profile-tab-3")));
    s.app.run_for(20ms);
    EXPECT_EQ(s.shown_slot(), 3);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(s.ring_pixels_on_tab(n), 0) << "tab " << n;

    // The row kept the focus: the arrows go on from the tab clicked.
    s.press(Qt::Key_Right);
    EXPECT_EQ(s.shown_slot(), 4);
}

} // namespace
} // namespace merovane::testing::profile_tabs_keys_tests
