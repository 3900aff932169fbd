// The application's style functions: colours by role, status and selection.
#include "gui/app/styles.h"

#include <gtest/gtest.h>

namespace merovane::app::style {
namespace {

TEST(Styles, TextStylesTakeTheThemesOwnColours) {
    Theme custom = Theme::dark();
    custom.text = Rgba{0.2F, 0.4F, 0.6F, 0.5F};
    custom.danger = Rgba{0.9F, 0.1F, 0.1F, 1};
    // Muting keeps the three colour channels and lowers only the opacity, here from the theme's
    // 0.5 to 0.35. The invented colours make a style that ignores the theme passed to it fail.
    EXPECT_EQ(muted_text_style(custom).color, (Rgba{0.2F, 0.4F, 0.6F, 0.35F}));
    EXPECT_EQ(danger_text_style(custom).color, custom.danger);
    EXPECT_EQ(danger_text_style(Theme::dark()).color, Rgba::rgb8(195, 66, 63));
}

TEST(Styles, SelectionWinsOverHoverOnTabs) {
    const Theme t = Theme::dark();
    // std::get throws if the background holds something other than a plain colour, so the helper
    // also insists on one.
    auto alpha = [](const ButtonStyle& s) { return std::get<Rgba>(s.background).a; };
    // Both tabs are hovered and only the selection differs. The selected one stays at 0.05 and
    // does not take the hover value of 0.075, so selection has to be decided before the status is
    // looked at.
    EXPECT_FLOAT_EQ(alpha(device_tab_style(t, ButtonStatus::Hovered, true)), 0.05F);
    EXPECT_FLOAT_EQ(alpha(device_tab_style(t, ButtonStatus::Hovered, false)), 0.075F);
    EXPECT_FLOAT_EQ(alpha(telemetry_tab_style(t, ButtonStatus::Active, false)), 0.0F);
    // Each entry is the radius of one corner. Device tabs round the first two and telemetry tabs
    // the first and the last, so the two styles cannot stand in for each other.
    EXPECT_EQ(device_tab_style(t, ButtonStatus::Active, false).border.radius,
              (std::array<float, 4>{4, 4, 0, 0}));
    EXPECT_EQ(telemetry_tab_style(t, ButtonStatus::Active, false).border.radius,
              (std::array<float, 4>{4, 0, 0, 4}));
}

TEST(Styles, AReadOnlyFieldsBorderFollowsItsStatus) {
    const Theme t = Theme::dark();
    // Only the border colour depends on the status, and Disabled shares its colour with Focused.
    // The other properties are checked inside the loop because they must stay the same in all four
    // cases.
    const struct {
        FieldStatus status;
        Rgba border;
    } cases[] = {{FieldStatus::Active, t.background_strong},
                 {FieldStatus::Hovered, t.text_on_background},
                 {FieldStatus::Focused, t.primary_strong},
                 {FieldStatus::Disabled, t.primary_strong}};
    for (const auto& c : cases) {
        const TextInputStyle s = read_only_field_style(t, c.status);
        EXPECT_EQ(s.border.color, c.border) << static_cast<int>(c.status);
        EXPECT_EQ(s.border.width, 1);
        EXPECT_EQ(s.border.radius, (std::array<float, 4>{2, 2, 2, 2}));
        // Light text on a faint white box: readable on the dark dialog.
        EXPECT_EQ(std::get<Rgba>(s.background), (Rgba{1, 1, 1, 0.15F}));
        EXPECT_EQ(s.value, t.text_on_background);
        EXPECT_EQ(s.placeholder, t.secondary);
        EXPECT_EQ(s.selection, t.primary_weak);
        EXPECT_EQ(s.icon, t.text_on_weak_background);
    }
}

TEST(Styles, TheVolumeRailBeforeTheHandleFollowsTheSlidersStatus) {
    const Theme t = Theme::dark();
    EXPECT_EQ(volume_slider_style(t, SliderStatus::Active).rail_before, t.primary);
    EXPECT_EQ(volume_slider_style(t, SliderStatus::Hovered).rail_before, t.primary_strong);
    EXPECT_EQ(volume_slider_style(t, SliderStatus::Dragged).rail_before, t.primary_weak);
    // The status is varied only for the part before the handle; the remaining measurements and
    // colours are checked once, in the Active state.
    const SliderStyle s = volume_slider_style(t, SliderStatus::Active);
    EXPECT_EQ(s.rail_after, t.background_strong);
    EXPECT_EQ(s.rail_width, 4);
    EXPECT_EQ(s.rail_radius, 2);
    EXPECT_EQ(s.handle_width, 4);
    EXPECT_EQ(s.handle_radius, 50);
    EXPECT_EQ(s.handle, (Rgba{1, 1, 1, 0.85F}));
    EXPECT_EQ(s.handle_border_width, 0);
}

TEST(Styles, ADisabledConfirmButtonIsHalfOpaque) {
    const auto s = confirm_button_style(Theme::dark(), ButtonStatus::Disabled);
    // Disabled halves the opacity of both fill and text, so the label fades together with the
    // button. Hovering changes the colour channels instead.
    EXPECT_EQ(std::get<Rgba>(s.background), Rgba::rgb8(49, 158, 112, 0.5F));
    EXPECT_FLOAT_EQ(s.text.a, 0.5F);
    EXPECT_EQ(std::get<Rgba>(confirm_button_style(Theme::dark(), ButtonStatus::Hovered).background),
              Rgba::rgb8(47, 173, 120));
}

TEST(Styles, PopupButtonsDrawAnyUnknownStateAsIdle) {
    const Theme t = Theme::dark();
    // States are plain numbers: 0 is the open popup, 1 has fully opaque text, and other values
    // fall through to the idle look. 2 and 7 therefore give equal styles, with text at 0.6.
    EXPECT_EQ(selector_button_style(t, 2), selector_button_style(t, 7));
    EXPECT_FLOAT_EQ(selector_button_style(t, 2).text.a, 0.6F);
    EXPECT_FLOAT_EQ(selector_button_style(t, 1).text.a, 1.0F);
    const Rgba open = std::get<Rgba>(selector_button_style(t, 0).background);
    // Lighter than the primary colour, and never past white.
    EXPECT_GT(open.r + open.g + open.b, t.primary.r + t.primary.g + t.primary.b);
    // White has no room to get lighter, so adding 0.3 must end at 1.0 and not beyond it. The
    // tolerance absorbs the rounding of the trip through the other colour space.
    const Rgba white_lightened = lighten_oklch({1, 1, 1, 1}, 0.3F);
    EXPECT_NEAR(white_lightened.r, 1.0F, 1e-3);
    EXPECT_FLOAT_EQ(outline_popup_button_style(t, 2).border.color.a, 0.7F);
}

TEST(Styles, HelpersAndFixedLooks) {
    EXPECT_EQ(version_text(26, 9, 1), "26.9.1");
    // The style is computed once from the dark theme and wrapped in a function that ignores the
    // theme it is later given. Calling it with a theme whose text is black must still return the
    // dark panel.
    const auto fixed = fixed_container_style(popup_panel_style(Theme::dark()));
    Theme other = Theme::dark();
    other.text = {0, 0, 0, 1};
    EXPECT_EQ(fixed(other), popup_panel_style(Theme::dark()));
    EXPECT_EQ(popup_panel_style(Theme::dark()).shadow.blur, 16.0F);
    EXPECT_TRUE(std::holds_alternative<Gradient>(welcome_panel_style(Theme::dark()).background));
}

} // namespace
} // namespace merovane::app::style

#include "gui/app/view_helpers.h"
#include "gui/devices/device_message.h"

namespace merovane::app {
namespace {

TEST(ViewHelpers, AUnitsElementSendsItsMessagesToThatUnit) {
    using E = ui::Elements<screen::normal_mode::NormalModeMessage>;
    // The identity is fixed when the element is mapped, not when the button is pressed, so
    // messages from this element keep going to this unit.
    const auto id = devices::DeviceIdentity::demo(dsp_protocol::Model::Kestavo4);
    const auto mapped = map_element_with_key(
        E::button("Mute").on_press(screen::normal_mode::message::SetVolume{4}), id);
    // A map node over the button: its mapper lifts what the button sends.
    const auto& node = *mapped.node();
    ASSERT_EQ(node.children.size(), 1U);
    ASSERT_TRUE(node.children[0]->on_press);
    // Plays a press by hand: the button yields its own message and the node's mapper wraps it for
    // the application. The pointer form of any_cast below gives null on a wrong type, so a mapper
    // that returned the inner message unchanged would fail the check and not throw.
    const std::any sent = node.mapper(node.children[0]->on_press());
    const auto* m = std::any_cast<Message>(&sent);
    ASSERT_NE(m, nullptr);
    const auto* f = std::get_if<ForDevice>(m);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->identity, id);
    // Unwraps the layers in order: Message, ForDevice, the unit's message, the normal mode message
    // and finally SetVolume, where the level must still be 4.
    const auto& normal = std::get<screen::normal_mode::NormalModeMessage>(f->message->value);
    EXPECT_EQ(std::get<screen::normal_mode::message::SetVolume>(normal).level, 4);
}

} // namespace
} // namespace merovane::app
