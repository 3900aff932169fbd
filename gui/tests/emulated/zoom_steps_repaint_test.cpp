// The zoom keys stepped one notch at a time from 2 up to the largest zoom:
// after every step the screen shows what a full repaint draws, on the start
// card and with a dialog open over it. Each step lays the whole window out
// again and repaints only what moved; the largest texts, drawn above 64
// device pixels, are where a partial repaint can come out unlike a full one.
#include "gui/testing/emulated_app.h"
#include "ui/testing/screen_check.h"

#include <QWidget>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing::zoom_steps_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;

struct Case {
    const char* name;
    ui::ScreenSize size;
    // What the user opens before zooming; nothing for the start card.
    std::vector<std::string> clicks;
};

std::string describe_at(const Case& c, double zoom) {
    return fmt::format("{} at {}x{}, zoom {:.2f}", c.name, c.size.width, c.size.height, zoom);
}

class ZoomSteps : public ::testing::TestWithParam<Case> {};

TEST_P(ZoomSteps, EveryStepShowsWhatAFullRepaintDraws) {
    const Case& c = GetParam();
    EmulatedAppOptions o;
    o.window_size = c.size;
    o.zoom = 2.0F;
    o.real_text_measurer = true;
    EmulatedApp app(o);
    app.run_for(50ms);
    for (const std::string& t : c.clicks) {
        ASSERT_TRUE(app.user().click(text(t))) << "\"" << t << "\" is not shown";
        app.run_for(50ms);
    }
    QWidget* window = app.gui().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);
    const auto* names = app.gui().core().reconciler(app.state().main_window);
    std::vector<std::string> stale;
    const auto check = [&] {
        app.run_for(30ms);
        if (const auto d = ui::testing::screen_difference(*window, names))
            stale.push_back(describe_at(c, app.state().config.window.scale_factor) + ": " +
                            ui::testing::describe(*d));
    };
    for (int i = 0; i < 30 && app.state().config.window.scale_factor < 2.99F; ++i) {
        app.user().key(Qt::Key_Equal, Qt::ControlModifier);
        check();
    }
    EXPECT_NEAR(app.state().config.window.scale_factor, 3.0, 0.01) << "the keys reach 3";
    std::string lines;
    for (const std::string& s : stale)
        lines += "\n" + s;
    EXPECT_TRUE(stale.empty()) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ZoomSteps,
    ::testing::Values(Case{"StartCard", {1920, 1000}, {}}, Case{"StartCardSmall", {600, 600}, {}},
                      Case{"Preferences", {1920, 1000}, {"File", "Preferences"}},
                      Case{"SafetyCaution", {1600, 900}, {"Help", "Show Safety Message"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing::zoom_steps_tests
