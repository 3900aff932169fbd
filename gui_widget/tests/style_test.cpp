#include "gui_widget/style.h"

#include <gtest/gtest.h>

namespace style_tests {

namespace {

using gui_widget::Color;
using gui_widget::OkLch;

// The references below were computed separately in double precision by a
// route that shares no matrix with the code under test: sRGB linearised
// with the IEC 61966-2-1 curve, then to CIE XYZ with the sRGB D65 matrix
//   [[0.4124564, 0.3575761, 0.1804375],
//    [0.2126729, 0.7151522, 0.0721750],
//    [0.0193339, 0.1191920, 0.9503041]],
// then Ottosson's XYZ-to-LMS matrix M1
//   [[0.8189330101, 0.3618667424, -0.1288597137],
//    [0.0329845436, 0.9293118715,  0.0361456387],
//    [0.0482003018, 0.2643662691,  0.6338517070]],
// sign-keeping cube roots and M2 to Lab; C = hypot(a, b), h = atan2(b, a)
// in degrees (+360 when negative). The way back inverts those matrices
// numerically (Cramer's rule) and re-encodes with the sRGB curve; 8-bit
// values are trunc(clamp(v * 255 + 0.5, 0, 255)). The two matrix routes
// agree to about 5e-5, hence the tolerances.
struct LchCase {
    const char* name;
    Color in;
    float l, c, h;
};

TEST(Style, SrgbToOklchMatchesAnIndependentXyzRoute) {
    const LchCase cases[] = {
        {"red", {1, 0, 0, 1}, 0.627987F, 0.257640F, 29.2272F},
        {"green", {0, 1, 0, 1}, 0.866433F, 0.294801F, 142.5112F},
        {"blue", {0, 0, 1, 1}, 0.451978F, 0.313294F, 264.0585F},
        {"mid grey", {0.5F, 0.5F, 0.5F, 1}, 0.598181F, 0.0F, -1},
        // A negative component keeps its sign through the transfer function.
        {"out of gamut", {-0.2F, 0.5F, 0.3F, 1}, 0.515753F, 0.143245F, 161.6221F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OkLch lch = gui_widget::to_oklch(c.in);
        EXPECT_NEAR(lch.l, c.l, 2e-4);
        EXPECT_NEAR(lch.c, c.c, 2e-4);
        if (c.h >= 0) {
            EXPECT_NEAR(lch.h, c.h, 0.05);
        }
        EXPECT_GE(lch.h, 0.0F);
        EXPECT_LT(lch.h, 360.0F);
        EXPECT_EQ(lch.alpha, c.in.a);
    }
}

TEST(Style, OklchRoundTripsThroughSrgb) {
    const Color colours[] = {{0.1F, 0.7F, 0.3F, 1}, {0.9F, 0.2F, 0.6F, 0.5F}, {0, 0, 0, 1}};
    for (const Color& c : colours) {
        const Color back = gui_widget::from_oklch(gui_widget::to_oklch(c));
        EXPECT_NEAR(back.r, c.r, 1e-4);
        EXPECT_NEAR(back.g, c.g, 1e-4);
        EXPECT_NEAR(back.b, c.b, 1e-4);
        EXPECT_EQ(back.a, c.a);
    }
}

TEST(Style, EightBitRoundingClampsAndSurvivesNan) {
    const Color r = gui_widget::round_to_8bit({-0.3F, 1.7F, 0.5F, NAN});
    EXPECT_EQ(r.r, 0.0F);
    EXPECT_EQ(r.g, 1.0F);
    EXPECT_EQ(r.b, 128.0F / 255.0F); // 0.5 * 255 + 0.5 = 128.0
    EXPECT_EQ(r.a, 0.0F);
    // Out-of-gamut Oklab results are clamped only here: L 0.9, C 0.4 at
    // h 150 gives sRGB (-0.668, 1.118, -0.213), i.e. (0, 255, 0).
    EXPECT_EQ(gui_widget::round_to_8bit(gui_widget::from_oklch({0.9F, 0.4F, 150.0F, 1})),
              (Color{0, 1, 0, 1}));
}

struct InterpCase {
    const char* name;
    OkLch a, b;
    float t;
    OkLch want;
};

TEST(Style, InterpolatesPremultipliedAlongTheShorterHueArc) {
    const InterpCase cases[] = {
        {"t 0 is a", {0.3F, 0.1F, 40, 1}, {0.8F, 0.2F, 100, 1}, 0, {0.3F, 0.1F, 40, 1}},
        {"t 1 is b", {0.3F, 0.1F, 40, 1}, {0.8F, 0.2F, 100, 1}, 1, {0.8F, 0.2F, 100, 1}},
        // d = 20 / 360 rounds to 0: dh = +20, the midpoint is 360, not 180.
        {"350 to 10 passes 0",
         {0.6F, 0.15F, 350, 1},
         {0.6F, 0.15F, 10, 1},
         0.5F,
         {0.6F, 0.15F, 360, 1}},
        // d = 0.5 rounds toward zero: dh = +180 runs upward through 90.
        {"0 to 180 upward", {0.7F, 0.1F, 0, 1}, {0.7F, 0.1F, 180, 1}, 0.25F, {0.7F, 0.1F, 45, 1}},
        // d = -0.5 rounds toward zero: dh = -180 runs downward through 90.
        {"180 to 0 downward",
         {0.7F, 0.1F, 180, 1},
         {0.7F, 0.1F, 0, 1},
         0.25F,
         {0.7F, 0.1F, 135, 1}},
        // d = 190 / 360 = 0.53 rounds to 1: dh = -170; the hue is not wrapped.
        {"10 to 200 the short way",
         {0.7F, 0.1F, 10, 1},
         {0.7F, 0.1F, 200, 1},
         0.5F,
         {0.7F, 0.1F, -75, 1}},
        // Premultiplied: L' = 0 + 0.5 (0.5 - 0) = 0.25, alpha 0.5, L = 0.5;
        // C likewise 0.2; the hue still moves (120 + 0.5 * -90 = 75).
        {"fades in from transparent",
         {0.9F, 0.1F, 120, 0},
         {0.5F, 0.2F, 30, 1},
         0.5F,
         {0.5F, 0.2F, 75, 0.5F}},
        // Alpha exactly 0: the premultiplied zeros are not divided.
        {"transparent end", {0.9F, 0.1F, 120, 0}, {0.5F, 0.2F, 30, 1}, 0, {0, 0, 120, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OkLch got = gui_widget::interp(c.a, c.b, c.t);
        EXPECT_NEAR(got.l, c.want.l, 1e-6);
        EXPECT_NEAR(got.c, c.want.c, 1e-6);
        EXPECT_NEAR(got.h, c.want.h, 1e-4);
        EXPECT_NEAR(got.alpha, c.want.alpha, 1e-6);
    }
}

Color rgb8(int r, int g, int b) {
    return Color::rgb8(r, g, b);
}

TEST(Style, MixOklchMakesEightRoundedStopsFromT0ToOne) {
    // Reference: the independent route above applied to interp(red, blue,
    // k / 7), offsets 0.25 + 0.75 k / 7.
    const auto red = gui_widget::to_oklch({1, 0, 0, 1});
    const auto blue = gui_widget::to_oklch({0, 0, 1, 1});
    const auto stops = gui_widget::mix_oklch(0.25F, red, blue);
    const Color want[] = {rgb8(255, 0, 0),   rgb8(245, 0, 87),  rgb8(227, 0, 134),
                          rgb8(201, 0, 175), rgb8(170, 0, 211), rgb8(133, 0, 238),
                          rgb8(89, 0, 254),  rgb8(0, 0, 255)};
    for (std::size_t k = 0; k < stops.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(stops[k].offset, 0.25F + 0.75F * static_cast<float>(k) / 7.0F, 1e-6);
        // One 8-bit level of slack for the two matrix routes.
        EXPECT_NEAR(stops[k].color.r * 255, want[k].r * 255, 1.01);
        EXPECT_NEAR(stops[k].color.g * 255, want[k].g * 255, 1.01);
        EXPECT_NEAR(stops[k].color.b * 255, want[k].b * 255, 1.01);
        EXPECT_EQ(stops[k].color.a, 1.0F);
    }
    EXPECT_EQ(stops.front().color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(stops.back().color, (Color{0, 0, 1, 1}));

    // Green to red (hue 142.5 to 29.2, dh = -113.3) runs through yellow and
    // orange: reference stops (0,255,0) (152,229,0) (204,199,0) (237,166,0)
    // (255,131,0) (255,95,0) (255,56,0) (255,0,0).
    const auto gr = gui_widget::mix_oklch(0, gui_widget::to_oklch({0, 1, 0, 1}), red);
    EXPECT_NEAR(gr[3].color.r * 255, 237, 1.01);
    EXPECT_NEAR(gr[3].color.g * 255, 166, 1.01);
    EXPECT_EQ(gr[3].color.b, 0.0F) << "negative blue is clamped by the 8-bit rounding";
}

TEST(Style, MixOklchEdgeCases) {
    const OkLch a{0.6F, 0.15F, 350, 1};
    for (const auto& s : gui_widget::mix_oklch(1.0F, a, {0.2F, 0.05F, 10, 1}))
        EXPECT_EQ(s.offset, 1.0F) << "t0 = 1 puts every stop at 1";
    const auto flat = gui_widget::mix_oklch(0.5F, a, a);
    for (const auto& s : flat)
        EXPECT_EQ(s.color, flat[0].color) << "equal ends give a flat fill";
    // The wrap through 0: the middle of 350 -> 10 at k = 7/2 is not a
    // stop, but stop 3 (t = 3/7, h = 358.57) and stop 4 (t = 4/7, h =
    // 361.43) must both be the reddish-pink of hue ~0, never the cyan of 180.
    const auto wrap = gui_widget::mix_oklch(0, a, {0.6F, 0.15F, 10, 1});
    for (std::size_t k = 3; k <= 4; ++k) {
        const Color c = wrap[k].color;
        EXPECT_GT(c.r, c.g) << k;
        EXPECT_GT(c.r, c.b) << k;
    }
}

TEST(Style, DeviateLightensDarkColoursAndDarkensLightOnes) {
    const Color dark = Color::rgb8(32, 34, 37);
    const Color light = Color::rgb8(240, 240, 240);
    EXPECT_NEAR(gui_widget::to_oklch(gui_widget::deviate(dark, 0.1F)).l,
                gui_widget::to_oklch(dark).l + 0.1F, 0.01);
    EXPECT_NEAR(gui_widget::to_oklch(gui_widget::deviate(light, 0.1F)).l,
                gui_widget::to_oklch(light).l - 0.1F, 0.01);
    EXPECT_EQ(gui_widget::deviate(dark, 0.0F), dark);
}

TEST(Style, PaletteShadesGrowAwayFromTheBackgroundWithReadableText) {
    for (const auto* theme : {&gui_widget::Theme::dark(), &gui_widget::Theme::light()}) {
        const auto& p = theme->extended();
        EXPECT_EQ(p.shade(gui_widget::Shade::S0).color, theme->base().background);
        const float l0 = gui_widget::to_oklch(theme->base().background).l;
        float previous = 0;
        for (std::size_t i = 1; i < p.background.size(); ++i) {
            const float dist = std::fabs(gui_widget::to_oklch(p.background[i].color).l - l0);
            EXPECT_NEAR(dist, gui_widget::shade_amounts[i], 0.01) << i;
            EXPECT_GT(dist, previous) << i;
            previous = dist;
        }
        EXPECT_EQ(p.is_dark, theme == &gui_widget::Theme::dark());
        EXPECT_EQ(p.primary.color, theme->base().primary);
    }
    // A preferred text colour without enough contrast gives way.
    EXPECT_EQ(gui_widget::readable_text({1, 1, 1, 1}, {0.9F, 0.9F, 0.9F, 1}), (Color{0, 0, 0, 1}));
    EXPECT_EQ(gui_widget::readable_text({0, 0, 0, 1}, {0.9F, 0.9F, 0.9F, 1}),
              (Color{0.9F, 0.9F, 0.9F, 1}));
}

TEST(Style, TextInputDefaultStylePerStatus) {
    using gui_widget::Shade;
    using S = gui_widget::TextInputStatus;
    const auto& theme = gui_widget::Theme::dark();
    const auto& p = theme.extended();
    for (const S s :
         {S::active(), S::hovered(), S::focused(false), S::focused(true), S::disabled()}) {
        const auto st = gui_widget::text_input_default_style(theme, s);
        EXPECT_EQ(st.border.width, 1.0F);
        EXPECT_EQ(st.border.radius, gui_widget::Radii::all(2.0F));
        EXPECT_EQ(st.icon, p.shade(Shade::S10).text);
        EXPECT_EQ(st.selection, p.primary_weak.color);
        EXPECT_EQ(st.placeholder, p.shade(Shade::S20).color);
    }
    const auto active = gui_widget::text_input_default_style(theme, S::active());
    EXPECT_EQ(active.background, p.shade(Shade::S0).color);
    EXPECT_EQ(active.border.color, p.shade(Shade::S20).color);
    EXPECT_EQ(active.value, p.shade(Shade::S0).text);
    EXPECT_EQ(gui_widget::text_input_default_style(theme, S::hovered()).border.color,
              p.shade(Shade::S0).text);
    EXPECT_EQ(gui_widget::text_input_default_style(theme, S::focused(true)).border.color,
              p.primary_strong.color);
    const auto disabled = gui_widget::text_input_default_style(theme, S::disabled());
    EXPECT_EQ(disabled.background, p.shade(Shade::S10).color);
    EXPECT_EQ(disabled.value, disabled.placeholder) << "disabled text looks like a placeholder";
}

TEST(Style, SpinBoxAndPickListDefaultStyles) {
    using gui_widget::Shade;
    using gui_widget::SpinBoxStatus;
    const auto& theme = gui_widget::Theme::dark();
    const auto& p = theme.extended();
    const auto active = gui_widget::spin_box_default_style(theme, SpinBoxStatus::Active, {});
    EXPECT_EQ(active.background, p.shade(Shade::S15).color);
    EXPECT_EQ(active.border.color, gui_widget::deviate(p.shade(Shade::S15).color, 0.20F));
    EXPECT_EQ(active.value, p.shade(Shade::S0).text);
    EXPECT_EQ(active.selection, p.primary_weak.color);
    EXPECT_EQ(gui_widget::spin_box_default_style(theme, SpinBoxStatus::Hovered,
                                                 gui_widget::SpinBoxPart::UpArrow)
                  .border.color,
              p.shade(Shade::S0).text);
    EXPECT_EQ(gui_widget::spin_box_default_style(theme, SpinBoxStatus::Focused, {}).border.color,
              p.primary_strong.color);
    EXPECT_EQ(gui_widget::spin_box_default_style(theme, SpinBoxStatus::Hovered,
                                                 gui_widget::SpinBoxPart::Field),
              gui_widget::spin_box_default_style(theme, SpinBoxStatus::Hovered,
                                                 gui_widget::SpinBoxPart::DownArrow))
        << "the hovered part changes no colour";

    using PS = gui_widget::PickListStatus;
    const auto closed = gui_widget::pick_list_default_style(theme, {PS::Kind::Active, false});
    EXPECT_EQ(closed.background, p.shade(Shade::S10).color);
    EXPECT_EQ(closed.text, p.shade(Shade::S10).text);
    EXPECT_EQ(closed.border.color, p.shade(Shade::S15).color);
    EXPECT_EQ(gui_widget::pick_list_default_style(theme, {PS::Kind::Opened, true}).border.color,
              p.primary_strong.color);
}

} // namespace

} // namespace style_tests
