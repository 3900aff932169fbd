// The application's looks on the runtime's elements: every field of a
// record reaches the runtime's record, and the statuses map across.
#include "gui/app/style_bridge.h"
#include "gui/app/ui_styles.h"

#include <gtest/gtest.h>

namespace {

namespace style = merovane::app::style;

// Covers both ways a container can be filled: the welcome panel carries a gradient and no plain
// background, while the record built further down carries a plain colour.
TEST(UiStyles, AContainerLookKeepsItsGradientCornersBorderAndText) {
    const style::Theme theme = style::Theme::dark();
    const ui::ContainerStyle welcome = style::to_ui(style::welcome_panel_style(theme));
    // This has to stop the test when it fails, since the next lines read through the optional
    // gradient. The size check below likewise guards the two indexed stops.
    ASSERT_TRUE(welcome.gradient);
    EXPECT_FALSE(welcome.background);
    ASSERT_EQ(welcome.gradient->stops.size(), 2u);
    EXPECT_FLOAT_EQ(welcome.gradient->angle_rad, 2.7925F);
    EXPECT_EQ(welcome.gradient->stops[0].color, ui::Color::rgb8(23, 23, 23));
    EXPECT_EQ(welcome.gradient->stops[1].offset, 1.0F);
    EXPECT_EQ(welcome.radii, ui::Radii::all(16));
    EXPECT_EQ(welcome.border_color, style::to_ui(theme.text_on_background));
    EXPECT_EQ(welcome.border_width, 1);

    // Four different radii are used so that corners exchanged in the conversion would show up,
    // which an equal radius such as the 16 above cannot reveal.
    style::ContainerStyle plain;
    plain.background = style::Rgba::rgb8(1, 2, 3);
    plain.text = style::Rgba::rgb8(4, 5, 6);
    plain.border.radius = {1, 2, 3, 4};
    const ui::ContainerStyle got = style::to_ui(plain);
    EXPECT_EQ(got.background, ui::Color::rgb8(1, 2, 3));
    EXPECT_EQ(got.text, ui::Color::rgb8(4, 5, 6));
    EXPECT_EQ(got.radii, (ui::Radii{1, 2, 3, 4}));
    EXPECT_FALSE(got.border_color) << "a border of no width is not drawn";
}

// Two conversions are held to the same answer here, to_ui and flat_container_style. A change to
// how shadows are carried over has to be made in both.
TEST(UiStyles, ThePopupPanelCastsItsShadowAndOtherPanelsNone) {
    const style::Theme t = style::Theme::dark();
    const ui::Shadow cast{ui::Color{0, 0, 0, 1}, 0, 0, 16};
    EXPECT_EQ(style::to_ui(style::popup_panel_style(t)).shadow, cast);
    EXPECT_EQ(merovane::app::flat_container_style(style::popup_panel_style(t)).shadow, cast);
    EXPECT_FALSE(style::to_ui(style::tooltip_panel_style(t)).shadow);
    EXPECT_FALSE(merovane::app::flat_container_style(style::welcome_panel_style(t)).shadow);
}

TEST(UiStyles, ButtonLooksFollowTheStatusOfTheElement) {
    const style::Theme theme = style::Theme::dark();
    // Pairs a runtime status with the application status expected for it. Five map onto four,
    // because Focused shares Active with Idle.
    struct Case {
        ui::WidgetStatus status;
        style::ButtonStatus app;
    };
    const Case cases[] = {
        {ui::WidgetStatus::Idle, style::ButtonStatus::Active},
        {ui::WidgetStatus::Focused, style::ButtonStatus::Active},
        {ui::WidgetStatus::Hovered, style::ButtonStatus::Hovered},
        {ui::WidgetStatus::Pressed, style::ButtonStatus::Pressed},
        {ui::WidgetStatus::Disabled, style::ButtonStatus::Disabled},
    };
    // The wrapper holds the application theme, and the runtime passes its own theme and the status
    // at call time. The expected looks below come from the application theme alone.
    const ui::ButtonStyleFn fn = style::ui_button_style(style::confirm_button_style, theme);
    // The tab look needs a third argument that the wrapped signature has no place for, so the
    // lambda fixes it to true.
    const ui::ButtonStyleFn tab = style::ui_button_style(
        [](const style::Theme& t, style::ButtonStatus s) {
            return style::device_tab_style(t, s, true);
        },
        theme);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(style::button_status(c.status), c.app);
        const style::ButtonStyle want = style::confirm_button_style(theme, c.app);
        const ui::ButtonStyle got = fn(ui::Theme{}, c.status);
        EXPECT_EQ(got, style::to_ui(want));
        EXPECT_EQ(got.text, style::to_ui(want.text));
        const style::ButtonStyle tab_want = style::device_tab_style(theme, c.app, true);
        // Runtime corners follow the index order of the application's radius array, 0 to 3.
        EXPECT_EQ(tab(ui::Theme{}, c.status).radii,
                  (ui::Radii{tab_want.border.radius[0], tab_want.border.radius[1],
                             tab_want.border.radius[2], tab_want.border.radius[3]}));
    }
    // The statuses give different looks, so the mapping is not a constant.
    EXPECT_NE(fn(ui::Theme{}, ui::WidgetStatus::Idle), fn(ui::Theme{}, ui::WidgetStatus::Disabled));

    // A container look takes no status, so Hovered must give the same result as converting the
    // style directly.
    const ui::ContainerStyleFn box = style::ui_container_style(style::popup_panel_style, theme);
    EXPECT_EQ(box(ui::Theme{}, ui::WidgetStatus::Hovered),
              style::to_ui(style::popup_panel_style(theme)));
}

} // namespace
