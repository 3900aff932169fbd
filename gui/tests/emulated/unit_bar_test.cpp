// The unit bar of a plugged unit on the shown main window: in an 800 px
// window every control stands whole beside the selector and the format box,
// without scrolling, and is used by clicks; a wide window shows the labels.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace nm = screen::normal_mode;

const PluggedKestavo8 bar_unit{"00000000000000B7"};

struct Bar {
    EmulatedUnit unit = emulated_kestavo8(bar_unit.serial);
    EmulatedApp app;

    explicit Bar(int width) : app(EmulatedAppOptions{.window_size = ui::ScreenSize{width, 700}}) {
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return bar_unit.ready(s); }));
        app.run_for(100ms);
    }
    QRect rect(const ui::testing::Target& t) {
        const auto place = app.user().find(t);
        return place ? place->rect : QRect();
    }
};

TEST(UnitBar, In800PxEveryControlStandsWholeAndTheSourceIsChosenByClicks) {
    Bar b(800);
    const QWidget* window = b.app.gui().core().window(b.app.state().main_window);
    ASSERT_NE(window, nullptr);
    const QRect format = b.rect(key("audio-format"));
    ASSERT_FALSE(format.isEmpty());
    for (const char* control :
         {"mute-button", "volume-slider", "active-profile", "active-source"}) {
        SCOPED_TRACE(control);
        const QRect r = b.rect(key(control));
        ASSERT_FALSE(r.isEmpty());
        EXPECT_TRUE(window->rect().contains(r));
        EXPECT_LT(r.right(), format.left()) << "left of the format box";
    }
    // The list is as wide as it wants: it shows its value whole.
    EXPECT_TRUE(b.app.user().shown(text("USB Audio")));
    ASSERT_TRUE(b.app.user().click(key("active-source")));
    ASSERT_TRUE(b.app.user().click(text("S/PDIF Optical")));
    b.app.run_for(200ms);
    EXPECT_EQ(b.unit.firmware->settings.audio_source, 2);
}

// The test screen is a desktop's, so the window keeps the 1,280 px asked
// for: the bar shows its labels and the source list opens inside it.
TEST(UnitBar, At1280PxTheLabelledBarChoosesTheSourceByClicks) {
    Bar b(1280);
    const QWidget* window = b.app.gui().core().window(b.app.state().main_window);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width(), 1280);
    EXPECT_TRUE(b.app.user().shown(text("Active Source:")));
    const QRect source = b.rect(key("active-source"));
    ASSERT_FALSE(source.isEmpty());
    EXPECT_LT(source.right(), b.rect(key("audio-format")).left());
    ASSERT_TRUE(b.app.user().click(key("active-source")));
    const QRect option = b.rect(text("S/PDIF Coaxial"));
    ASSERT_FALSE(option.isEmpty());
    EXPECT_TRUE(window->rect().contains(option)) << "the list lies inside the window";
    ASSERT_TRUE(b.app.user().click(text("S/PDIF Coaxial")));
    b.app.run_for(200ms);
    EXPECT_EQ(b.unit.firmware->settings.audio_source, 1);
    EXPECT_TRUE(b.app.user().shown(text("S/PDIF Coaxial"))) << "the list shows the new source";
}

TEST(UnitBar, AWideWindowLabelsTheControls) {
    Bar b(800);
    for (const char* label : {"Master Volume:", "Active Profile:", "Active Source:"})
        EXPECT_FALSE(b.app.user().shown(text(label))) << label;
    // Zoomed out to 0.65 the window is 1230 of the view's pixels wide.
    for (int step = 0; step < 7; ++step)
        b.app.user().key(Qt::Key_Minus, Qt::ControlModifier);
    b.app.run_for(100ms);
    ASSERT_NEAR(b.app.state().config.window.scale_factor, 0.65F, 1e-4);
    for (const char* label : {"Master Volume:", "Active Profile:", "Active Source:"})
        EXPECT_TRUE(b.app.user().shown(text(label))) << label;
}

// Standby lays the busy covers over the group row and the format box: what
// lies beneath keeps its place and size, and the dimming spans each whole.
TEST(UnitBar, TheBusyCoverLiesOverTheBarWithoutMovingIt) {
    for (const int width : {1883, 1280, 800}) {
        SCOPED_TRACE(width);
        Bar b(width);
        const char* const beneath[] = {"unit-controls", "audio-format-box", "audio-format",
                                       "active-source", "mute-button"};
        std::vector<QRect> before;
        for (const char* k : beneath)
            before.push_back(b.rect(key(k)));
        ASSERT_FALSE(before[1].isEmpty());
        b.unit.firmware->settings.in_standby = true;
        ASSERT_TRUE(b.app.run_until(
            [](const app::AppState& s) {
                const auto* u = bar_unit.state(s);
                return u && u->modal && std::holds_alternative<nm::dialog::Standby>(*u->modal);
            },
            3s));
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(b.rect(key(beneath[i])), before[i]) << beneath[i];
        EXPECT_EQ(b.rect(key("busy-cover")), before[0]) << "over the whole group row";
        EXPECT_EQ(b.rect(key("busy-cover-format")), before[1]) << "over the whole format box";
        b.unit.firmware->settings.in_standby = false;
        ASSERT_TRUE(
            b.app.run_until([](const app::AppState& s) { return !bar_unit.state(s)->modal; }, 3s));
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(b.rect(key(beneath[i])), before[i]) << beneath[i] << " after";
    }
}

// At the narrowest window the tab labels keep their closing parenthesis
// and unapplied-changes mark: the tabs scroll instead of squeezing.
TEST(ProfileTabs, AtTheNarrowestWindowEachLabelStaysWhole) {
    Bar wide(800);
    const QRect whole = wide.rect(text("Profile 1 (Slot 1)"));
    ASSERT_FALSE(whole.isEmpty());
    Bar narrow(600);
    const QRect shown = narrow.rect(text("Profile 1 (Slot 1)"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.width(), whole.width()) << "nothing of the label is cut away";
    const QRect second = narrow.rect(text("Profile 2 (Slot 2)"));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.width(), wide.rect(text("Profile 2 (Slot 2)")).width());
}

} // namespace
} // namespace merovane::testing
