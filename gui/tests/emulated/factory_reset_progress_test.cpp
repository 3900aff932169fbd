// The factory reset's progress on the shown window, with the real fonts: at
// every step the step's name and the time left each read whole on one line
// inside the 450-wide dialog, at every zoom and in a small window.
#include "gui/devices/devices.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
namespace rm = screen::recovery_mode;

const std::string serial_text = "00000000000000D4";

const rm::FactoryResetRun* reset_run(const app::AppState& s) {
    if (s.devices->recovery_units.empty())
        return nullptr;
    const auto& unit = s.devices->recovery_units.begin()->second;
    const auto* reset =
        unit.operation ? std::get_if<rm::operation::FactoryReset>(&*unit.operation) : nullptr;
    return reset ? &reset->run : nullptr;
}

// Steps the zoom with its keys until it is `factor`.
void zoom_to(EmulatedApp& app, double factor) {
    for (int i = 0; i < 40; ++i) {
        const double now = app.state().config.window.scale_factor;
        if (std::abs(now - factor) < 0.01)
            return;
        app.user().key(now < factor ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
    }
    FAIL() << "the zoom keys do not reach " << factor;
}

// The text a keyed element shows and its widget, where it lies on the window.
struct ShownText {
    std::string text;
    QWidget* widget = nullptr;
    QRect rect;
};
std::optional<ShownText> shown_text(EmulatedApp& app, const std::string& key) {
    const auto element = app.gui().find_key(key);
    const auto place = app.user().find(ui::testing::key(key));
    if (!element || !element->widget || !place)
        return std::nullopt;
    return ShownText{element->node->text, element->widget, place->rect};
}

TEST(FactoryResetProgress, EachStepAndTheTimeLeftReadWholeOnOneLine) {
    struct Case {
        ui::ScreenSize window;
        double zoom;
    };
    const Case cases[] = {
        {{1280, 900}, 1.0}, {{1280, 900}, 0.5}, {{1600, 1080}, 2.0}, {{600, 600}, 1.0}};
    for (const auto& [window, zoom] : cases) {
        SCOPED_TRACE(fmt::format("{}x{} at zoom {}", window.width, window.height, zoom));
        EmulatedApp app(EmulatedAppOptions{.window_size = window, .real_text_measurer = true});
        auto unit = emulated_recovery_kestavo8(serial_text);
        app.plug(unit);
        ASSERT_TRUE(app.run_until(
            [](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
        app.run_for(50ms);
        zoom_to(app, zoom);
        ASSERT_FALSE(HasFatalFailure());
        // The action lies at the page's foot: the wheel brings it into view.
        const QPoint middle(window.width / 2, window.height / 2);
        for (int i = 0; i < 40 && !app.user().shown(ui::testing::text("Factory Reset...")); ++i)
            app.user().scroll_at(app.state().main_window, middle, -3);
        // Its first pixels show first: the rest of the way to the foot.
        app.user().scroll_at(app.state().main_window, middle, -4);
        ASSERT_TRUE(app.user().click(ui::testing::text("Factory Reset...")));
        ASSERT_TRUE(app.user().click(ui::testing::text("Reset")));
        for (std::size_t step = 0; step < 5; ++step) {
            SCOPED_TRACE(fmt::format("step {}", step + 1));
            ASSERT_TRUE(app.run_until([step](const app::AppState& s) {
                const auto* run = reset_run(s);
                return run && run->step == step;
            }));
            const auto frame = app.user().find(ui::testing::key("modal-frame"));
            const auto name = shown_text(app, "reset-step");
            const auto left = shown_text(app, "reset-remaining");
            ASSERT_TRUE(frame && name && left);
            for (const ShownText* t : {&*name, &*left}) {
                SCOPED_TRACE(t->text);
                const QFontMetrics metrics = t->widget->fontMetrics();
                // One line, as wide as its words: nothing wrapped or cut.
                EXPECT_LT(t->rect.height(), 2 * metrics.lineSpacing());
                EXPECT_GE(t->rect.width(),
                          metrics.horizontalAdvance(QString::fromStdString(t->text)));
                EXPECT_TRUE(frame->rect.contains(t->rect));
            }
            EXPECT_FALSE(name->rect.intersects(left->rect));
        }
    }
}

} // namespace
} // namespace merovane::testing
