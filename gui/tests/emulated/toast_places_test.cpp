// Where a toast steps out of a dialog's way in the main window at zoom 2:
// never over the menu bar, the profile tabs or the unit bar, which stay in
// sight; with no room left between them it waits, its time held, and shows
// once the dialog has closed.
#include "gui/testing/emulated_app.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/toast.h"
#include "unit_lookup.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::toast_places {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
using ToastLayer = gui_widget::PlacedWidget<gui_widget::ToastLayerCore>;

// Must match the toast's text as the app words it. has_toast looks for it in the app's state,
// which tells whether the notice still exists even while no card is drawn.
const std::string notice = "Demo Kestavo-8 created";

// The cards the main window shows, in its pixels.
std::vector<QRect> shown_cards(QWidget& window, double zoom) {
    // An empty result means that no card is drawn, not that no toast exists: a notice waiting for
    // room is still in the app's state.
    std::vector<QRect> out;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // The layer type has no meta-object of its own, so findChildren cannot pick it out and
        // each widget is cast instead.
        auto* t = dynamic_cast<ToastLayer*>(w);
        if (!t || !t->layer_open())
            continue;
        const auto& state = t->core().state;
        for (std::size_t i = 0; i < state.layouts.size(); ++i)
            if (gui_widget::toast_card_shown(state, i)) {
                // Layout boxes are in units before zoom, while the bars are compared in window
                // pixels. toAlignedRect rounds outwards, so a partly covered pixel counts: at zoom
                // 2, x 10.25 and width 100 span 20.5 to 220.5, giving 20 to 221.
                const auto& b = state.layouts[i].card;
                out.push_back(
                    QRectF(b.x * zoom, b.y * zoom, b.w * zoom, b.h * zoom).toAlignedRect());
            }
    }
    return out;
}

struct Case {
    QSize window;
    double zoom;
};

class MovedToasts : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // A window larger than the screen might not get the size the case asks for, so the case is
        // skipped before its body runs. Without a primary screen the test goes ahead.
        if (screen && (screen->size().height() < GetParam().window.height() ||
                       screen->size().width() < GetParam().window.width()))
            GTEST_SKIP() << "the test screen is smaller than the window";
    }
};

TEST_P(MovedToasts, KeepClearOfTheMenuBarTheTabsAndTheUnitBar) {
    const Case c = GetParam();
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{static_cast<double>(c.window.width()),
                                   static_cast<double>(c.window.height())};
    o.zoom = static_cast<float>(c.zoom);
    o.real_text_measurer = true;
    EmulatedApp app(o);
    ASSERT_TRUE(app.user().click(text("New...")));
    ASSERT_TRUE(app.user().click(text("Kestavo-8")));
    // Gives the notice time to slide in, so that its card is at rest when it is first looked for.
    app.run_for(1500ms);
    ASSERT_TRUE(has_toast(app.state(), notice));
    QWidget* window = app.gui().runtime().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);
    // Proves that shown_cards finds the notice while nothing is in its way, so an empty list later
    // on can be put down to the dialog.
    ASSERT_FALSE(shown_cards(*window, c.zoom).empty()) << "the notice shows at first";

    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Copy Profile...")));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().shown(key("copy-to")));
    ASSERT_TRUE(has_toast(app.state(), notice));
    // Looked up with the dialog open, as the bars must stay in sight behind it. All three are
    // asserted before their rectangles are dereferenced.
    const auto menu = app.user().find(key("normal-mode-menu"));
    const auto tabs = app.user().find(key("profile-tabs"));
    const auto bar = app.user().find(key("unit-bar"));
    ASSERT_TRUE(menu && tabs && bar);
    // Where the dialog leaves no room the list is empty and nothing is compared. That is a
    // permitted outcome, and the checks after closing cover it.
    for (const QRect& card : shown_cards(*window, c.zoom)) {
        SCOPED_TRACE(::testing::Message() << "the card at " << card.x() << "," << card.y() << " "
                                          << card.width() << "x" << card.height());
        EXPECT_FALSE(card.intersects(menu->rect)) << "over the menu bar";
        EXPECT_FALSE(card.intersects(tabs->rect)) << "over the profile tabs";
        EXPECT_FALSE(card.intersects(bar->rect)) << "over the unit bar";
    }

    // Closed, the dialog leaves the notice its usual place, its time held
    // while it had none.
    ASSERT_TRUE(app.user().click(key("modal-close")));
    app.run_for(100ms);
    ASSERT_FALSE(app.user().shown(key("copy-to")));
    // Over 1.5 seconds have passed since the notice appeared. It must still be in the state and be
    // drawn again, whether it had moved or waited.
    ASSERT_TRUE(has_toast(app.state(), notice));
    EXPECT_FALSE(shown_cards(*window, c.zoom).empty()) << "the notice shows again";
}

INSTANTIATE_TEST_SUITE_P(Windows, MovedToasts,
                         ::testing::Values(Case{QSize(1024, 768), 2.0}, Case{QSize(600, 600), 2.0},
                                           Case{QSize(1024, 768), 3.0}),
                         [](const auto& info) {
                             // Gives names such as 600x600_zoom2. The zoom is cut to a whole
                             // number, so two cases with the same window need zooms that differ in
                             // their whole part, or their names clash.
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_zoom" +
                                    std::to_string(static_cast<int>(info.param.zoom));
                         });

} // namespace
} // namespace merovane::testing::toast_places
