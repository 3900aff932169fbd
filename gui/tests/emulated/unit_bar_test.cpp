// The unit bar of a plugged unit on the shown main window: in an 800 px
// window every control stands whole beside the selector and the format box,
// without scrolling, and is used by clicks; a wide window shows the labels;
// a narrower view puts the controls on a line of their own, the pick lists
// whole in view, the rest brought in by the line's bar.
#include "gui/app/unit_bar.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <cmath>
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

    explicit Bar(double width) : Bar(ui::ScreenSize{width, 700}, 1.0F) {}
    Bar(ui::ScreenSize size, float zoom)
        : app(EmulatedAppOptions{.window_size = size, .zoom = zoom, .real_text_measurer = true}) {
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return bar_unit.ready(s); }));
        app.run_for(100ms);
    }
    QRect rect(const ui::testing::Target& t) {
        const auto place = app.user().find(t);
        return place ? place->rect : QRect();
    }
    QWidget* window() { return app.gui().core().window(app.state().main_window); }
    QWidget* widget(const char* k) {
        return app.gui().core().reconciler(app.state().main_window)->widget_for_key(k);
    }
    // Shown whole, inside the window.
    bool whole(const char* k) {
        QWidget* w = widget(k);
        const QRect r = rect(key(k));
        return w && !r.isEmpty() && r.size() == w->size() && window()->rect().contains(r);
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

// Where the controls do not fit beside the selector (the narrowest window,
// a large zoom), they take a line of their own under it, the two pick
// lists first: both stand whole in the window, and the source is chosen by
// clicks. What the line cannot hold its bar brings in.
TEST(UnitBar, InANarrowViewThePickListsStandWholeOnALineOfTheirOwn) {
    struct Case {
        ui::ScreenSize size;
        float zoom;
    };
    for (const Case c : {Case{{600, 600}, 1.0F}, Case{{600, 600}, 1.5F}, Case{{600, 600}, 2.0F},
                         Case{{1024, 768}, 2.0F}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.size.width << "x" << c.size.height << " at zoom " << c.zoom);
        Bar b(c.size, c.zoom);
        ASSERT_EQ(b.window()->width(), c.size.width);
        for (const char* control : {"active-profile", "active-source", "audio-format"})
            EXPECT_TRUE(b.whole(control)) << control;
        const QRect selector = b.rect(key("device-selector-button"));
        EXPECT_GE(b.rect(key("active-source")).top(), selector.bottom()) << "under the selector";
        ASSERT_TRUE(b.app.user().click(key("active-source")));
        ASSERT_TRUE(b.app.user().click(text("S/PDIF Optical")));
        b.app.run_for(200ms);
        EXPECT_EQ(b.unit.firmware->settings.audio_source, 2);

        // The mute button, whole in view or after a drag of the line's bar
        // to its end.
        auto* line = qobject_cast<QAbstractScrollArea*>(b.widget("unit-controls"));
        ASSERT_NE(line, nullptr);
        QScrollBar* bar = line->horizontalScrollBar();
        if (bar->maximum() > 0) {
            ASSERT_TRUE(bar->isVisible()) << "the line that scrolls shows its bar";
            const QPoint from = bar->mapTo(b.window(), QPoint(4, bar->height() / 2));
            const QPoint to = bar->mapTo(b.window(), QPoint(bar->width() - 2, bar->height() / 2));
            const ui::WindowId w = b.app.state().main_window;
            b.app.user().press_at(w, from);
            b.app.user().move_to(w, to);
            b.app.user().release_at(w, to);
        }
        EXPECT_TRUE(b.whole("mute-button"));
        ASSERT_TRUE(b.app.user().click(key("mute-button")));
        b.app.run_for(200ms);
        EXPECT_TRUE(b.unit.firmware->settings.muted);
    }
}

// The mute button keeps its 24 px and padding 4 at every zoom, and the
// speaker, with its waves or its stroke, lies whole in the room the padding
// leaves: the button is no narrower than what it shows needs.
TEST(UnitBar, TheSpeakerFitsTheMuteButtonAtEveryZoom) {
    for (const float zoom : {0.5F, 1.0F, 1.5F, 2.0F, 3.0F}) {
        SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
        Bar b(ui::ScreenSize{1883, 849}, zoom);
        QWidget* button = b.widget("mute-button");
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->width(), 24 * zoom, 1);
        // A pixel may go to rounding the glyph's advance at a small zoom.
        EXPECT_GE(button->width() + 1, button->sizeHint().width()) << "narrower than it needs";
        for (const char* glyph : {"\U0001F50A", "\U0001F507"}) {
            SCOPED_TRACE(glyph);
            const QRect r = b.rect(key("mute-button"));
            const QRect inside = r.adjusted(std::floor(4 * zoom), 0, -std::floor(4 * zoom), 0);
            bool shown = false;
            for (const auto& t : ui::testing::painted_texts(*b.window()))
                if (t.text == glyph) {
                    shown = true;
                    EXPECT_EQ(t.rect, t.drawn) << "cut";
                    EXPECT_GE(t.drawn.left(), inside.left());
                    EXPECT_LE(t.drawn.right(), inside.right());
                }
            EXPECT_TRUE(shown);
            ASSERT_TRUE(b.app.user().click(key("mute-button")));
            b.app.run_for(200ms);
        }
        EXPECT_FALSE(b.unit.firmware->settings.muted) << "pressed twice";
    }
}

// At the least width of the line beside the selector, with the longest
// selector text (two units of a model), every control stands whole.
TEST(UnitBar, AtItsLeastWidthTheLineBesideTheSelectorHoldsEveryControl) {
    Bar b(ui::ScreenSize{static_cast<int>(app::unit_bar_one_line_width), 700}, 1.0F);
    const PluggedKestavo8 second{"00000000000000B8"};
    b.app.plug(emulated_kestavo8(second.serial));
    ASSERT_TRUE(b.app.run_until([&](const app::AppState& s) { return second.ready(s); }));
    b.app.run_for(100ms);
    EXPECT_TRUE(b.app.user().shown(text("Kestavo-8 (1) Connected")));
    const QRect selector = b.rect(key("device-selector-button"));
    for (const char* control :
         {"mute-button", "volume-slider", "active-profile", "active-source", "audio-format"}) {
        EXPECT_TRUE(b.whole(control)) << control;
        EXPECT_GT(b.rect(key(control)).left(), selector.right()) << control;
    }
}

// Standby lays the busy covers over the group row and the format box (on
// one line or two): what lies beneath keeps its place and size, and the
// dimming spans each whole.
TEST(UnitBar, TheBusyCoverLiesOverTheBarWithoutMovingIt) {
    for (const int width : {1883, 1280, 800, 600}) {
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
