// Styles by status of the built-in elements: the default functions follow
// the theme and tell the statuses apart, and every styled kind draws the
// look its function gives for the status it is in.
#include "ui/testing/harness.h"
#include "ui/widget_styles.h"

#include <QColor>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <variant>

namespace widget_styles_tests {

namespace {

using ui::Color;
using ui::WidgetStatus;

// The test of the defaults compares the number of distinct looks with the length of this list, so
// a new status has to be added here to be covered.
constexpr WidgetStatus all_statuses[] = {WidgetStatus::Idle, WidgetStatus::Hovered,
                                         WidgetStatus::Pressed, WidgetStatus::Disabled,
                                         WidgetStatus::Focused};

// A second theme, unlike the default one, catches a style function that uses a fixed colour
// instead of the theme's. Fields not set here keep their defaults.
ui::Theme other_theme() {
    ui::Theme t;
    t.primary = Color::rgb8(200, 40, 90);
    t.background = Color::rgb8(30, 32, 36);
    t.text = Color::rgb8(230, 230, 230);
    return t;
}

TEST(DefaultStyles, FollowTheThemeAndTellTheStatusesApart) {
    for (const ui::Theme& theme : {ui::Theme{}, other_theme()}) {
        SCOPED_TRACE(theme.primary.r);
        // Where keys go and what the pointer is over show.
        EXPECT_EQ(ui::default_text_input(theme, WidgetStatus::Focused).box.border_color,
                  theme.primary);
        // The counterpart of the check above: a border in the primary colour whatever the status
        // would pass that one and fail here.
        EXPECT_NE(ui::default_text_input(theme, WidgetStatus::Idle).box.border_color,
                  theme.primary);
        EXPECT_EQ(ui::default_text_input(theme, WidgetStatus::Idle).value, theme.text);
        EXPECT_EQ(ui::default_text_input(theme, WidgetStatus::Idle).box.background,
                  theme.background);
        EXPECT_NE(ui::default_text_input(theme, WidgetStatus::Disabled).box.background,
                  theme.background);

        // The same status with the box on and off, so the difference in background can come only
        // from the checked flag.
        EXPECT_EQ(ui::default_checkbox(theme, WidgetStatus::Idle, true).box.background,
                  theme.primary);
        EXPECT_EQ(ui::default_checkbox(theme, WidgetStatus::Idle, false).box.background,
                  theme.background);
        EXPECT_EQ(ui::default_slider(theme, WidgetStatus::Idle).rail_filled, theme.primary);
        EXPECT_EQ(ui::default_toggler(theme, WidgetStatus::Idle, true).track, theme.primary);
        EXPECT_NE(ui::default_toggler(theme, WidgetStatus::Idle, false).track, theme.primary);
        EXPECT_EQ(ui::default_progress_bar(theme, WidgetStatus::Idle).bar, theme.primary);
        EXPECT_EQ(ui::bordered_box(theme, WidgetStatus::Hovered).border_color, theme.primary);

        // Every interactive default gives each status a look of its own.
        struct Kind {
            // A look is flattened to a string so that a set can count how many differ, whatever
            // style type it came from.
            const char* name;
            std::function<std::string(WidgetStatus)> look;
        };
        auto text = [](const auto& v) {
            return testing::PrintToString(v.r) + testing::PrintToString(v.g) +
                   testing::PrintToString(v.b) + testing::PrintToString(v.a);
        };
        // An unset colour gets a mark of its own, so that a status that sets a colour differs from
        // one that leaves it out.
        auto opt = [&](const std::optional<Color>& c) { return c ? text(*c) : std::string("-"); };
        const Kind kinds[] = {
            {"checkbox",
             [&](WidgetStatus s) {
                 const auto st = ui::default_checkbox(theme, s, true);
                 return opt(st.box.background) + opt(st.box.border_color) +
                        testing::PrintToString(st.box.border_width) + text(st.check);
             }},
            {"slider",
             [&](WidgetStatus s) {
                 const auto st = ui::default_slider(theme, s);
                 return text(st.rail_filled) + opt(st.handle_border) +
                        testing::PrintToString(st.handle_border_width) + text(st.handle);
             }},
            {"toggler",
             [&](WidgetStatus s) {
                 const auto st = ui::default_toggler(theme, s, true);
                 return text(st.track) + text(st.knob) + opt(st.border_color);
             }},
        };
        // A set drops equal strings, so its size reaches the number of statuses only if no two of
        // them share a look. The kind's name is printed on failure, but not which two statuses
        // were alike.
        for (const Kind& k : kinds) {
            std::set<std::string> looks;
            for (WidgetStatus s : all_statuses)
                looks.insert(k.look(s));
            EXPECT_EQ(looks.size(), std::size(all_statuses)) << k.name;
        }
    }
}

TEST(Shade, MovesTowardWhiteOrBlackByTheAmountAndKeepsAlpha) {
    struct Case {
        Color in;
        float amount;
        Color out;
    };
    // A positive amount covers that share of the way to 1: 0.2 at 0.5 gives 0.2 + 0.8 * 0.5 = 0.6.
    // A negative one covers it toward 0: 0.2 at -0.5 gives 0.1. An amount of 2 counts as 1, where
    // 0.3 would otherwise run to 1.7. Alpha, the fourth number, comes out as it went in, also at
    // 0.5.
    const Case cases[] = {
        {{0.5F, 0.2F, 0.0F, 0.5F}, 0.5F, {0.75F, 0.6F, 0.5F, 0.5F}},
        {{0.5F, 0.2F, 1.0F, 1.0F}, -0.5F, {0.25F, 0.1F, 0.5F, 1.0F}},
        {{0.3F, 0.3F, 0.3F, 1.0F}, 0.0F, {0.3F, 0.3F, 0.3F, 1.0F}},
        {{0.3F, 0.3F, 0.3F, 1.0F}, 2.0F, {1.0F, 1.0F, 1.0F, 1.0F}}, // at most all the way
    };
    for (const Case& c : cases) {
        const Color got = ui::shade(c.in, c.amount);
        EXPECT_FLOAT_EQ(got.r, c.out.r);
        EXPECT_FLOAT_EQ(got.g, c.out.g);
        EXPECT_FLOAT_EQ(got.b, c.out.b);
        EXPECT_FLOAT_EQ(got.a, c.out.a);
    }
}

// Each status its own colour, so a pixel tells which status was drawn.
Color colour_of(WidgetStatus s) {
    // There is no default case, so a compiler that warns about unhandled enumerators will point
    // here when a status is added.
    switch (s) {
    case WidgetStatus::Idle:
        return Color::rgb8(200, 0, 0);
    case WidgetStatus::Hovered:
        return Color::rgb8(0, 200, 0);
    case WidgetStatus::Pressed:
        return Color::rgb8(0, 0, 200);
    case WidgetStatus::Disabled:
        return Color::rgb8(120, 120, 120);
    case WidgetStatus::Focused:
        return Color::rgb8(200, 200, 0);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

// Alpha is left out: QColor's rgb() gives an opaque value, and the pixel compared with it is read
// through the same call.
QRgb rgb_of(Color c) {
    return QColor::fromRgbF(c.r, c.g, c.b).rgb();
}

// Background and border share the status colour, so a probe that lands on the border reads the
// same as one further in.
ui::ContainerStyle flat_box(WidgetStatus s) {
    ui::ContainerStyle b;
    b.background = colour_of(s);
    b.border_color = colour_of(s);
    b.border_width = 1;
    return b;
}

// The number tells the handlers' messages apart; the update functions here ignore it.
struct Msg {
    int n = 0;
};
using E = ui::Elements<Msg>;

// One row of the parameterised test: how to build an element whose style function paints the
// status colour, which pixel to read, and which statuses the kind can be brought into.
struct StyledKind {
    const char* name;
    // The element; `enabled` false builds it without its handler.
    std::function<ui::Element<Msg>(bool enabled)> element;
    // Where the status colour shows, in the widget's pixels.
    std::function<QPoint(QWidget&)> probe;
    std::vector<WidgetStatus> statuses; // beyond Idle
};

std::vector<StyledKind> styled_kinds() {
    // Four pixels in from the left edge, past the one pixel border, at half the height.
    auto middle_left = [](QWidget& w) { return QPoint(4, w.height() / 2); };
    return {
        {"text input",
         [](bool on) {
             auto e = E::text_input("", "").style(
                 ui::TextInputStyleFn([](const ui::Theme&, WidgetStatus s) {
                     ui::TextInputStyle st;
                     st.box = flat_box(s);
                     return st;
                 }));
             // Leaving out the handler is what disables the element; the test asks for that when
             // it expects the Disabled colour.
             return on ? e.on_input([](std::string) { return Msg{1}; }) : e;
         },
         middle_left,
         {WidgetStatus::Hovered, WidgetStatus::Focused, WidgetStatus::Disabled}},
        {"check box",
         [](bool on) {
             auto e = E::checkbox("", false).style(
                 ui::CheckboxStyleFn([](const ui::Theme&, WidgetStatus s, bool) {
                     ui::CheckboxStyle st;
                     st.box = flat_box(s);
                     return st;
                 }));
             return on ? e.on_toggle([](bool) { return Msg{2}; }) : e;
         },
         [](QWidget& w) { return QPoint(8, w.height() / 2); },
         {WidgetStatus::Hovered, WidgetStatus::Pressed, WidgetStatus::Focused,
          WidgetStatus::Disabled}},
        {"slider",
         [](bool on) {
             // A value of 0 in the range 0 to 10 keeps the handle at the start, so the rest of the
             // rail is the empty part, which is the one given the status colour.
             auto e = E::slider(0, 10, 0, 1)
                          .style(ui::SliderStyleFn([](const ui::Theme&, WidgetStatus s) {
                              ui::SliderStyle st;
                              st.rail_empty = colour_of(s);
                              // A thick rail, so that the single pixel read at half the height
                              // falls on it.
                              st.rail_width = 8;
                              return st;
                          }));
             return on ? e.on_change([](double) { return Msg{3}; }) : e;
         },
         // The empty rail, between the handle at the start and the end.
         [](QWidget& w) { return QPoint(w.width() - 14, w.height() / 2); },
         {WidgetStatus::Hovered, WidgetStatus::Focused, WidgetStatus::Disabled}},
        {"toggler",
         [](bool on) {
             auto e = E::toggler("", false).style(
                 ui::TogglerStyleFn([](const ui::Theme&, WidgetStatus s, bool) {
                     ui::TogglerStyle st;
                     st.track = colour_of(s);
                     return st;
                 }));
             return on ? e.on_toggle([](bool) { return Msg{4}; }) : e;
         },
         // The track's right end, away from the knob of an off toggler.
         [](QWidget& w) {
             // Measured from the font's height rather than in fixed pixels, so the point moves
             // with the font: at a height of 18 it is 36 - 6 = 30 from the left.
             const int h = w.fontMetrics().height();
             return QPoint(2 * h - h / 3, w.height() / 2);
         },
         {WidgetStatus::Hovered, WidgetStatus::Pressed, WidgetStatus::Disabled}},
        {"progress bar",
         [](bool) {
             // At value 0 the bar covers none of the track, whose colour can then be read near the
             // right end. There is no handler to leave out, so the flag is ignored and Disabled is
             // not among the statuses.
             return E::progress_bar(0, 1, 0)
                 .style(ui::ProgressBarStyleFn([](const ui::Theme&, WidgetStatus s) {
                     ui::ProgressBarStyle st;
                     st.track = flat_box(s);
                     return st;
                 }))
                 .width(ui::Length::fixed(100))
                 .height(ui::Length::fixed(12));
         },
         [](QWidget& w) { return QPoint(w.width() - 4, w.height() / 2); },
         {WidgetStatus::Hovered}},
        {"container",
         [](bool) {
             // The content is bare space, so the middle of the container shows its own background.
             return E::container(E::space(ui::Length::fixed(60), ui::Length::fixed(30)))
                 .style(ui::ContainerStyleFn(
                     [](const ui::Theme&, WidgetStatus s) { return flat_box(s); }));
         },
         [](QWidget& w) { return QPoint(w.width() / 2, w.height() / 2); },
         {WidgetStatus::Hovered}},
        {"scrollable",
         [](bool) {
             // The content is smaller than the 120 x 60 view, which leaves nothing to scroll and
             // the background in sight.
             return E::scrollable(E::space(ui::Length::fixed(60), ui::Length::fixed(30)))
                 .style(ui::ScrollableStyleFn([](const ui::Theme&, WidgetStatus s) {
                     ui::ScrollableStyle st;
                     st.background = colour_of(s);
                     return st;
                 }))
                 .width(ui::Length::fixed(120))
                 .height(ui::Length::fixed(60));
         },
         [](QWidget& w) { return QPoint(w.width() / 2, w.height() / 2); },
         {WidgetStatus::Hovered}},
    };
}

// Each kind runs as a test of its own, so one kind failing does not keep the others from running.
class StyledByStatus : public ::testing::TestWithParam<StyledKind> {};

TEST_P(StyledByStatus, DrawsTheLookOfItsStatus) {
    const StyledKind kind = GetParam();
    // Idle is put in front of the statuses the kind lists, so each kind is checked at rest as
    // well. The vector the lambda returns lives as long as the loop does.
    for (WidgetStatus status : [&] {
             std::vector<WidgetStatus> v{WidgetStatus::Idle};
             v.insert(v.end(), kind.statuses.begin(), kind.statuses.end());
             return v;
         }()) {
        SCOPED_TRACE(static_cast<int>(status));
        struct State {
            bool enabled = true;
        };
        ui::Program<State, Msg> p;
        p.update = [](State&, Msg) { return ui::Task<Msg>(); };
        auto make = kind.element;
        // The builder is captured by value, so the view does not depend on the local one. The key
        // is added here, which lets the test find the widget the same way for each kind.
        p.view = [make](const State& s, ui::WindowId) {
            return E::column({make(s.enabled).key("styled"),
                              E::button("Other").on_press(Msg{9}).key("other")})
                .padding(ui::Padding::all(10));
        };
        // Each status gets a new harness and window, so no hover or focus carries over from the
        // last pass. Disabled is settled right here, by the state the program starts from.
        ui::testing::Harness<State, Msg> h(p, State{status != WidgetStatus::Disabled});
        ui::WindowSettings ws;
        ws.size = {300, 200};
        const ui::WindowId id = h.open_window(ws);
        QWidget* win = h.core().window(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        QWidget* w = h.core().reconciler(id)->widget_for_key("styled");
        ASSERT_NE(w, nullptr);
        // Mouse events are sent to the window, not the widget, so the target has to be in the
        // window's pixels.
        const QPoint centre = w->mapTo(win, w->rect().center());
        // Start with the pointer and the focus elsewhere.
        QTest::mouseMove(win->windowHandle(), QPoint(290, 190));
        // Focus is parked on the other button, so that an element given focus when the window
        // opened is not drawn as Focused in the Idle case.
        h.core().reconciler(id)->widget_for_key("other")->setFocus(Qt::OtherFocusReason);
        switch (status) {
        case WidgetStatus::Hovered:
            QTest::mouseMove(win->windowHandle(), centre);
            break;
        case WidgetStatus::Pressed:
            QTest::mouseMove(win->windowHandle(), centre);
            // The button stays down until the picture has been taken, since a full click would be
            // over before the Pressed look could be read.
            QTest::mousePress(win->windowHandle(), Qt::LeftButton, {}, centre);
            break;
        case WidgetStatus::Focused:
            w->setFocus(Qt::OtherFocusReason);
            // Stops the test where the widget will not take focus, rather than letting that show
            // up later as a wrong colour.
            ASSERT_TRUE(w->hasFocus());
            break;
        // Idle is the state set up above, and Disabled came with the missing handler, so neither
        // needs any input.
        case WidgetStatus::Idle:
        case WidgetStatus::Disabled:
            break;
        }
        // The input has to be worked off before the grab, or the picture could still show the look
        // from before it.
        h.settle();
        const QImage img = w->grab().toImage();
        // Asked for after layout, because the probes work from the widget's actual size.
        const QPoint at = kind.probe(*w);
        EXPECT_EQ(img.pixelColor(at).rgb(), rgb_of(colour_of(status)))
            << kind.name << " status " << static_cast<int>(status) << " at " << at.x() << ","
            << at.y();
        // Lets go of the button before this pass's window goes away, so the next one does not
        // start with it held down.
        if (status == WidgetStatus::Pressed)
            QTest::mouseRelease(win->windowHandle(), Qt::LeftButton, {}, centre);
        h.settle();
    }
}

// The application's looks need per-corner radii and gradients.
TEST(ContainerLook, DrawsEachCornerRadiusAndTheGradientAcross) {
    struct State {};
    ui::Program<State, Msg> p;
    p.update = [](State&, Msg) { return ui::Task<Msg>(); };
    p.view = [](const State&, ui::WindowId) {
        ui::ContainerStyle look;
        // Of the four radii only the second is set; the corner checks below show it to be the top
        // right one.
        look.radii = ui::Radii{0, 20, 0, 0};
        // Red at the start and blue at the end. Angle 0 runs from left to right, as the samples
        // below expect.
        look.gradient = ui::Gradient{0, {{0, Color::rgb8(255, 0, 0)}, {1, Color::rgb8(0, 0, 255)}}};
        return E::column({E::container(E::space(ui::Length::fixed(100), ui::Length::fixed(40)))
                              .style(look)
                              .key("box")});
    };
    ui::testing::Harness<State, Msg> h(p, State{});
    ui::WindowSettings ws;
    ws.size = {200, 100};
    const ui::WindowId id = h.open_window(ws);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.core().window(id)));
    QWidget* w = h.core().reconciler(id)->widget_for_key("box");
    ASSERT_NE(w, nullptr);
    // The pixel positions below are fixed numbers that hold for this size only: 99, 39 is the last
    // pixel of 100 x 40.
    ASSERT_EQ(w->size(), QSize(100, 40));
    const QImage img = w->grab().toImage();
    // Halfway down and one pixel in from each side. The centre of pixel 1 is 1.5 percent along the
    // gradient, about 251 red and 4 blue, so the limits of 230 and 25 leave room for rounding.
    const QColor left = img.pixelColor(1, 20), right = img.pixelColor(98, 20);
    EXPECT_GT(left.red(), 230);
    EXPECT_LT(left.blue(), 25);
    EXPECT_GT(right.blue(), 230);
    EXPECT_LT(right.red(), 25);
    auto reddish = [](QColor c) { return c.red() > 230 && c.blue() < 25; };
    auto bluish = [](QColor c) { return c.blue() > 230 && c.red() < 25; };
    EXPECT_TRUE(reddish(img.pixelColor(0, 0))) << "the square top-left corner is filled";
    EXPECT_TRUE(reddish(img.pixelColor(0, 39))) << "the square bottom-left corner is filled";
    EXPECT_TRUE(bluish(img.pixelColor(99, 39))) << "the square bottom-right corner is filled";
    EXPECT_FALSE(bluish(img.pixelColor(99, 0))) << "the rounded top-right corner is left out";
    // Nearer the curve than the corner pixel, so it tests the size of the radius too. For a radius
    // of 20 the arc's centre is at 80, 20, and this pixel's middle is about 24 away, so outside. A
    // radius of 5 would leave it filled with blue, and the check would fail.
    EXPECT_FALSE(bluish(img.pixelColor(95, 1)));
}

// The names come from the kinds, so a failure says which element it was. GoogleTest allows no
// spaces in them, so "check box" becomes "check_box", and two kinds must not share a name.
INSTANTIATE_TEST_SUITE_P(Kinds, StyledByStatus, ::testing::ValuesIn(styled_kinds()),
                         [](const ::testing::TestParamInfo<StyledKind>& i) {
                             std::string n = i.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

} // namespace

} // namespace widget_styles_tests
