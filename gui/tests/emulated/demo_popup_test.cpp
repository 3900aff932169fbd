// The "Select Model" pop-up of "New..." in the narrowest window, where it
// stays inside the window by lying over its own button: Escape and a click
// beside it close it, and neither opens a demo unit. At the larger zooms
// the card is taller than the window and is scrolled to "New..." first.
#include "gui/testing/emulated_app.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

TEST(DemoPopUp, InTheNarrowestWindowEscapeAndAClickBesideItCloseIt) {
    for (const float zoom : {1.0F, 1.5F, 2.0F}) {
        SCOPED_TRACE(zoom);
        EmulatedApp app(EmulatedAppOptions{
            .window_size = ui::ScreenSize{600, 600}, .zoom = zoom, .real_text_measurer = true});
        ui::testing::User& user = app.user();
        // The card's foot, where "New..." stands, scrolled into view.
        ASSERT_TRUE(user.scroll(key("welcome-area"), -10));
        app.run_for(50ms);
        const auto open = [&] {
            ASSERT_TRUE(user.click(text("New...")));
            app.run_for(50ms);
            ASSERT_TRUE(user.shown(text("Select Model")));
        };
        open();
        if (HasFatalFailure())
            return;
        user.key(Qt::Key_Escape);
        app.run_for(50ms);
        EXPECT_FALSE(user.shown(text("Select Model"))) << "Escape closes it";

        open();
        if (HasFatalFailure())
            return;
        // The window's left margin, beside the welcome panel, clear of the
        // pop-up and of every control.
        const auto caption = user.find(text("Select Model"));
        ASSERT_TRUE(caption);
        QWidget* window = app.gui().core().window(app.state().main_window);
        const QPoint beside(3, window->height() / 2);
        ASSERT_LT(beside.x(), caption->rect.left());
        user.click_at(app.state().main_window, beside);
        app.run_for(50ms);
        EXPECT_FALSE(user.shown(text("Select Model"))) << "a click beside it closes it";
        EXPECT_TRUE(app.state().devices->units.empty()) << "no demo unit opened";
        EXPECT_TRUE(user.shown(text("New..."))) << "the button shows again";
    }
}

} // namespace
} // namespace merovane::testing
