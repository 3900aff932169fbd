// A control partly scrolled out of its area is pressed where it shows, as a
// user presses it: "Reflash..." brought in by the wheel until only its top
// shows at the recovery page's foot opens its dialog from a click there.
#include "gui/testing/emulated_app.h"
#include "readable_texts.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::partly_shown_press_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;

TEST(PartlyShownButton, ReflashOpensFromAClickOnThePartThatShows) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{600, 600};
    o.zoom = 2.0F;
    o.real_text_measurer = true;
    o.carried_firmware = generated_firmware();
    EmulatedApp app(o);
    app.plug(emulated_recovery_kestavo8("00000000000000D7"));
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
    // The connection's toast may lie over the button at the window's foot.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    QWidget* top = app.gui().core().window(app.state().main_window);
    ASSERT_NE(top, nullptr);
    QWidget* button =
        app.gui().core().reconciler(app.state().main_window)->widget_for_key("recovery-reflash");
    ASSERT_NE(button, nullptr);
    // What of the button shows, after every clip of the areas around it.
    const auto shown = [&] {
        QRect r(button->mapTo(top, QPoint(0, 0)), button->size());
        for (QWidget* p = button->parentWidget(); p && p != top; p = p->parentWidget())
            r &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
        return r & top->rect();
    };
    // A high-resolution wheel's small steps, stopped once the button's top
    // shows, leave less than half of it in view.
    const auto page = app.user().find(key("recovery-page"));
    ASSERT_TRUE(page);
    for (int i = 0; i < 480 && shown().isEmpty(); ++i)
        app.user().wheel_at(page->window, page->aim(), QPoint(0, -15));
    const QRect part = shown();
    ASSERT_FALSE(part.isEmpty()) << "the wheel does not bring the button in";
    ASSERT_LT(part.height(), button->height() / 2) << "the wheel brought in half of it at once";

    const auto place = app.user().find(key("recovery-reflash"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->rect.size(), button->size()) << "the place measures the whole button";
    EXPECT_FALSE(part.contains(place->centre())) << "its middle lies in what shows";
    EXPECT_TRUE(part.contains(place->aim()))
        << "the click aims outside the " << part.height() << " px that show";
    ASSERT_TRUE(app.user().click(key("recovery-reflash")));
    app.run_for(100ms);
    EXPECT_NE(label_showing(*top, "Reflash Firmware"), nullptr)
        << "a click on the " << part.height() << " px that show does not open the dialog";
}

} // namespace
} // namespace merovane::testing::partly_shown_press_tests
