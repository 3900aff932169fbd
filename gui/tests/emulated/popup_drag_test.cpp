// A pointer pressed inside a pop-up and dragged out of it before the
// release: the release belongs to the press (the pointer's implicit grab),
// so it is no press outside the pop-up, which stays open, and no item under
// the press is chosen, however long the button is held.
#include "gui/testing/emulated_app.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;

struct PopUp {
    const char* name;
    std::chrono::milliseconds held; // between the press, the drag and the release
    bool on_demo_unit;              // else on the start card
    const char* opener;             // the text clicked to open it
    const char* item;               // a text inside it, where the press lands
};

class PopUpDrag : public ::testing::TestWithParam<PopUp> {};

TEST_P(PopUpDrag, AReleaseOutsideAfterAPressInsideLeavesItOpen) {
    const PopUp& p = GetParam();
    EmulatedApp app;
    ui::testing::User& user = app.user();
    if (p.on_demo_unit) {
        ASSERT_TRUE(user.click(text("New...")));
        ASSERT_TRUE(user.click(text("Kestavo-8")));
        app.run_for(200ms);
    }
    const std::size_t units = app.state().devices->units.size();
    ASSERT_TRUE(user.click(text(p.opener)));
    app.run_for(50ms);
    const auto item = user.find(text(p.item));
    const auto opener = user.find(text(p.opener));
    ASSERT_TRUE(item && opener);
    // Released well below the opener and clear of the pop-up.
    QWidget* window = app.gui().core().window(item->window);
    const QPoint outside(window->width() / 2, window->height() - 40);
    ASSERT_FALSE(item->rect.contains(outside));
    user.press_at(item->window, item->centre());
    app.run_for(p.held);
    user.move_to(item->window, outside);
    app.run_for(p.held);
    user.release_at(item->window, outside);
    app.run_for(50ms);
    EXPECT_TRUE(user.shown(text(p.item))) << p.name << "'s pop-up stays open";
    EXPECT_EQ(app.state().devices->units.size(), units) << "no item was chosen";
}

INSTANTIATE_TEST_SUITE_P(
    PopUps, PopUpDrag,
    ::testing::Values(PopUp{"New...", 0ms, false, "New...", "Select Model"},
                      PopUp{"New...", 50ms, false, "New...", "Kestavo-8"},
                      PopUp{"the device selector", 0ms, true, "Demo Kestavo-8", "Demo Devices"},
                      PopUp{"the device selector", 50ms, true, "Demo Kestavo-8", "Close"}),
    [](const auto& info) {
        return std::string(info.param.on_demo_unit ? "DeviceSelector" : "New") + "Held" +
               std::to_string(info.param.held.count()) + "ms";
    });

} // namespace
} // namespace merovane::testing
