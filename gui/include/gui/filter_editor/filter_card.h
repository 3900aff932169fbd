// The pieces every filter card is built from: the per-filter colours, the
// hint tooltip, the icon button, the card header with its switch, title,
// swatch and trailing widgets, the stability icon and the card looks.
#pragma once

#include "gui/filter_editor/parameter_rows.h"
#include "gui/widget/chart/chain_stability.h"
#include "gui/widget/chart/trace.h"
#include "gui_widget/style.h"
#include "ui/element.h"
#include "ui/style.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merovane::filter_editor {

// Filter i's colour is the one the chart draws its trace in: one table, so
// a card's swatch always matches its curve.
[[nodiscard]] inline ui::Color trace_colour(const chart::Colour& c) {
    return {c[0], c[1], c[2], c[3]};
}
[[nodiscard]] inline ui::Color filter_colour(std::size_t index) {
    return trace_colour(chart::item_colour(index));
}

inline constexpr ui::Color remove_glyph_colour{0.847059F, 0.196078F, 0.117647F, 1.0F};
inline constexpr ui::Color warning_colour{0.823529F, 0.823529F, 0.176471F, 1.0F};
inline constexpr ui::Color danger_colour{0.847059F, 0.196078F, 0.117647F, 1.0F};

// The card: white at alpha 0.1, corner radius 4, its texts in the theme's
// text colour; the dimming layer of a switched-off card: black at alpha 0.25.
[[nodiscard]] inline ui::ContainerStyle card_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{1, 1, 1, 0.1F};
    s.radius = 4;
    s.text = gui_widget::Theme::dark().base().text;
    return s;
}
[[nodiscard]] inline ui::ContainerStyle dimmed_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{0, 0, 0, 0.25F};
    s.radius = 4;
    return s;
}

inline constexpr const char* unstable_text =
    "This filter is unstable as designed when using single-precision (32-bit) maths. The DSP "
    "will automatically coerce the filter back to stability, which will result in a different "
    "frequency response to what is expected.";

// The unstable text for class 2, else the marginal text naming the section
// (1-based) and the radius with seven decimals.
[[nodiscard]] std::string stability_hint_text(const chart::StabilityEntry& finding);

// A finding worth an icon: a section that is not stable.
[[nodiscard]] inline bool has_stability_warning(const chart::StabilityEntry& finding) {
    return finding.verdict != chart::StabilityVerdict::NoSections &&
           (finding.stability_class == 1 || finding.stability_class == 2);
}

enum class HintSide : std::uint8_t { Top, Right, Left };

// `content` with a plain-text hint shown after 1 s, kept in the window.
template <class Msg>
ui::Element<Msg> hint_tooltip(ui::Element<Msg> content, std::string text,
                              HintSide side = HintSide::Top) {
    auto config = control_tooltip_config();
    config.position = side == HintSide::Top     ? gui_widget::TooltipPosition::Top
                      : side == HintSide::Right ? gui_widget::TooltipPosition::Right
                                                : gui_widget::TooltipPosition::Left;
    return control_tooltip<Msg>(std::move(content), std::move(text), config);
}

// The icon buttons' look: a faint white square, grey while hovered, the
// glyph in its own colour.
[[nodiscard]] inline ui::ButtonStyle icon_button_style(ui::Color glyph, ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.background = status == ui::WidgetStatus::Hovered
                       ? ui::Color{0.313726F, 0.313726F, 0.313726F, 1.0F}
                       : ui::Color{1.0F, 1.0F, 1.0F, 0.1F};
    s.text = glyph;
    s.radius = 2;
    return s;
}

// A 20 x 19 button showing `glyph` of the icon font; none: drawn, inert.
template <class Msg>
ui::Element<Msg> icon_button(std::string glyph, ui::Color colour, double size,
                             std::optional<Msg> message) {
    using E = ui::Elements<Msg>;
    auto b = E::button(std::move(glyph))
                 .font("icons")
                 .size(size)
                 .color(colour)
                 .width(ui::Length::fixed(20))
                 .height(ui::Length::fixed(19))
                 .padding(ui::Padding::all(0))
                 .style([colour](const ui::Theme&, ui::WidgetStatus status) {
                     return icon_button_style(colour, status);
                 });
    if (message)
        b = b.on_press(std::move(*message));
    return b;
}

// A 1 px line across the card.
template <class Msg>
ui::Element<Msg> horizontal_rule() {
    using E = ui::Elements<Msg>;
    return E::container(E::space(ui::Length::fill(), ui::Length::fixed(1)))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(1))
        .style(ui::ContainerStyle{.background = ui::Color{1, 1, 1, 0.2F}});
}

template <class Msg>
struct FilterHeader {
    std::optional<std::size_t> swatch;
    std::vector<ui::Element<Msg>> trailing;
    std::string title;
    std::function<Msg(bool)> on_toggle;
    std::optional<bool> toggled;
};

template <class Msg>
ui::Element<Msg> colour_swatch(ui::Color colour) {
    using E = ui::Elements<Msg>;
    return E::container(E::space(ui::Length::fixed(12), ui::Length::fixed(12)))
        .width(ui::Length::fixed(12))
        .height(ui::Length::fixed(12))
        .style(ui::ContainerStyle{.background = colour, .radius = 3});
}

// Switch at the left edge, the title centred, swatch and trailing widgets
// at the right edge; a rule below.
template <class Msg>
ui::Element<Msg> filter_header(FilterHeader<Msg> header) {
    using E = ui::Elements<Msg>;
    ui::Element<Msg> leading = E::space(ui::Length::fill(), ui::Length::shrink());
    if (header.toggled) {
        const bool on = *header.toggled;
        leading = E::container(hint_tooltip<Msg>(E::toggler("", on).on_toggle(header.on_toggle),
                                                 on ? "Disable filter" : "Enable filter"))
                      .width(ui::Length::fill());
    }
    auto trailing_row = E::row({}).spacing(3).align_y(ui::Align::Center);
    for (auto& w : header.trailing)
        trailing_row = trailing_row.push(std::move(w));
    auto swatch = header.swatch ? colour_swatch<Msg>(filter_colour(*header.swatch))
                                : E::space(ui::Length::fixed(0), ui::Length::fixed(0));
    auto trailing = E::container(
                        // The row spans the cell, so the swatch stays by the title and the
                        // trailing widgets at the edge.
                        E::row({swatch, E::horizontal_space(), trailing_row})
                            .align_y(ui::Align::Center)
                            .width(ui::Length::fill()))
                        .width(ui::Length::fill())
                        .align_x(ui::Align::End);
    auto row = E::row({leading, E::text(std::move(header.title)), trailing})
                   .spacing(8)
                   .align_y(ui::Align::Center)
                   .width(ui::Length::fill());
    return E::column({row, horizontal_rule<Msg>()}).spacing(12).width(ui::Length::fill());
}

// "⚠" in the danger colour for an unstable finding, the warning colour for
// a marginal one, with its hint.
template <class Msg>
ui::Element<Msg> stability_icon(const chart::StabilityEntry& finding) {
    using E = ui::Elements<Msg>;
    const bool unstable = finding.stability_class == 2;
    auto glyph =
        E::text("\u26A0").font("icons").size(13).color(unstable ? danger_colour : warning_colour);
    auto box = E::container(glyph)
                   .key("biquad-stability-warning")
                   .height(ui::Length::fixed(19))
                   .padding(ui::Padding{1, 0, 0, 0})
                   .align_y(ui::Align::Center);
    return hint_tooltip<Msg>(std::move(box), stability_hint_text(finding));
}

// The card of fixed size, dimmed when `dimmed`.
template <class Msg>
ui::Element<Msg> filter_card(ui::Element<Msg> content, double width, double height, double padding,
                             bool dimmed) {
    using E = ui::Elements<Msg>;
    auto card = E::container(std::move(content))
                    .width(ui::Length::fixed(width))
                    .height(ui::Length::fixed(height))
                    .padding(ui::Padding::all(padding))
                    .style(card_style());
    if (!dimmed)
        return card;
    return E::stack({card, E::container(E::space(ui::Length::fill(), ui::Length::fill()))
                               .width(ui::Length::fixed(width))
                               .height(ui::Length::fixed(height))
                               .style(dimmed_style())});
}

} // namespace merovane::filter_editor
