// The recovery screen answers a restart where the user asked for it: scrolled
// down to "Restart Device..." in a small window or at a large zoom, after
// "Restart" the text that the restart is awaited shows in view, whole, and
// once its time has passed a toast says that the unit did not restart.
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::recovery_restart_status {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace rm = screen::recovery_mode;

const std::string serial_text = "00000000000000D7";
const dsp_protocol::SerialNumber serial = *dsp_protocol::parse_serial_number(serial_text);

const rm::RecoveryModeState* recovery_unit(const app::AppState& s) {
    auto it = s.devices->recovery_units.find(serial);
    return it == s.devices->recovery_units.end() ? nullptr : &it->second;
}

// How many of the widget's rows of pixels its scroll areas leave in view.
int rows_in_view(QWidget& widget, QWidget& window) {
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    shown = shown.intersected(window.rect());
    for (QWidget* p = widget.parentWidget(); p && p != &window; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
            QWidget* port = area->viewport();
            shown = shown.intersected(QRect(port->mapTo(&window, QPoint(0, 0)), port->size()));
        }
    return shown.isEmpty() ? 0 : shown.height();
}

struct Case {
    QSize window;
    double zoom;
};

class RestartStatus : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && (screen->size().height() < GetParam().window.height() ||
                       screen->size().width() < GetParam().window.width()))
            GTEST_SKIP() << "the test screen is smaller than the window";
    }
};

TEST_P(RestartStatus, ShowsBesideTheButtonAndATimedOutRestartIsToasted) {
    const Case c = GetParam();
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{static_cast<double>(c.window.width()),
                                   static_cast<double>(c.window.height())};
    o.zoom = static_cast<float>(c.zoom);
    o.real_text_measurer = true;
    EmulatedApp app(o);
    // The emulated unit takes the restart request and stays on the bus.
    auto unit = emulated_recovery_kestavo8(serial_text);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return recovery_unit(s) != nullptr; }));
    app.run_for(6s); // the connect notice has gone
    QWidget* window = app.gui().runtime().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);

    // Down the page by the wheel until the button stands whole in view.
    const auto button_in_view = [&] {
        const auto b = app.gui().find_key("recovery-restart");
        return b && b->widget && rows_in_view(*b->widget, *window) == b->widget->height();
    };
    for (int i = 0; i < 60 && !button_in_view(); ++i)
        ASSERT_TRUE(app.user().scroll(key("recovery-page"), -1));
    ASSERT_TRUE(button_in_view());
    ASSERT_TRUE(app.user().click(key("recovery-restart")));
    ASSERT_TRUE(app.user().click(text("Restart")));
    app.run_for(500ms);
    ASSERT_EQ(unit.firmware->restarts, 1U);
    ASSERT_TRUE(recovery_unit(app.state()) && recovery_unit(app.state())->restarting());

    const auto status = app.gui().find_key(std::string(rm::restart_status_key));
    ASSERT_TRUE(status && status->widget);
    EXPECT_TRUE(status->node->text.starts_with("Your device is restarting."));
    EXPECT_EQ(rows_in_view(*status->widget, *window), status->widget->height())
        << "the awaited restart is said in view, whole";
    EXPECT_TRUE(app.user().shown(key("recovery-restart"))) << "beside the button pressed";

    app.run_for(std::chrono::duration_cast<std::chrono::milliseconds>(rm::restart_wait) + 1s);
    ASSERT_TRUE(recovery_unit(app.state()));
    ASSERT_TRUE(recovery_unit(app.state())->restart_missed);
    EXPECT_TRUE(has_toast(app.state(),
                          "Your device accepted the restart but did not restart. The actions "
                          "below work again: turn the device off and on again, or restart it "
                          "once more."));
    const auto missed = app.gui().find_key(std::string(rm::restart_status_key));
    ASSERT_TRUE(missed && missed->widget);
    EXPECT_TRUE(
        missed->node->text.starts_with("Your device accepted the restart but did not restart."));
    EXPECT_GT(rows_in_view(*missed->widget, *window), 0) << "still by the button";
}

INSTANTIATE_TEST_SUITE_P(Windows, RestartStatus,
                         ::testing::Values(Case{QSize(1024, 768), 1.0}, Case{QSize(1024, 768), 2.0},
                                           Case{QSize(600, 600), 2.0}),
                         [](const auto& info) {
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_zoom" +
                                    std::to_string(static_cast<int>(info.param.zoom));
                         });

} // namespace
} // namespace merovane::testing::recovery_restart_status
