// The looks the profile panels share: the translucent panel, the tooltip
// box and its placement, the thin rule, and the widget elements the panels
// are built from.
#pragma once

#include "gui_widget/button_group.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/managed_spin_box.h"
#include "gui_widget/peak_meter.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input.h"
#include "gui_widget/text_input_widget.h"
#include "gui_widget/tooltip.h"
#include "ui/element.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace merovane::screen::editor::look {

inline constexpr double channel_panel_width = 175;
inline constexpr double settings_column_width = 360;
inline constexpr double panel_padding = 16;
inline constexpr double line_height = 1.3;

// White at 5 %, radius 4, no border; texts in the theme's text colour.
[[nodiscard]] inline ui::ContainerStyle panel_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{1, 1, 1, 0.05F};
    s.radius = 4;
    s.text = ui::Color::rgb8(230, 230, 230);
    return s;
}

// Beside its control after one second, no gap, kept inside the window.
[[nodiscard]] inline gui_widget::TooltipConfig tooltip_config(bool left) {
    gui_widget::TooltipConfig c;
    c.delay = std::chrono::seconds(1);
    c.gap = 0;
    c.padding = 5;
    c.position = left ? gui_widget::TooltipPosition::Left : gui_widget::TooltipPosition::Right;
    return c;
}

// `content` with `tip` in the tooltip box (grey 52, white border), its
// lines wrapped within the box.
template <class Msg>
ui::Element<Msg> tooltip(ui::Element<Msg> content, std::string tip, bool left = false) {
    return gui_widget::tooltip<Msg>(std::move(content), std::move(tip), tooltip_config(left));
}

// A horizontal rule one pixel thick.
template <class Msg>
ui::Element<Msg> rule() {
    using E = ui::Elements<Msg>;
    ui::ContainerStyle s;
    s.background = ui::Color{1, 1, 1, 0.25F};
    return E::container(E::space()).width(ui::Length::fill()).height(ui::Length::fixed(1)).style(s);
}

// A text on a line 1.3 times its size, filling the width and centred.
template <class Msg>
ui::Element<Msg> centred_title(std::string text) {
    using E = ui::Elements<Msg>;
    return E::container(E::text(std::move(text)))
        .width(ui::Length::fill())
        .align_x(ui::Align::Center);
}

// The title over its rule.
template <class Msg>
ui::Element<Msg> title_block(std::string text) {
    using E = ui::Elements<Msg>;
    return E::column({centred_title<Msg>(std::move(text)), rule<Msg>()})
        .spacing(8)
        .width(ui::Length::fill());
}

struct Segment {
    std::string label;
    std::any message;
    bool active = false;
};

// Segmented buttons filling the width; a segment's press sends its message.
template <class Msg>
ui::Element<Msg> button_group(std::vector<Segment> segments, bool horizontal) {
    gui_widget::ButtonGroupRecord r;
    for (auto& s : segments)
        r.options.push_back({std::move(s.label), std::move(s.message), s.active});
    r.width = ui::Length::fill();
    r.horizontal = horizontal;
    return gui_widget::placed_widget<gui_widget::ButtonGroupCore, Msg>(std::move(r))
        .width(ui::Length::fill());
}

// The level bar, green to red, restarted by `key`.
template <class Msg>
ui::Element<Msg> peak_meter(std::uint64_t key, float dbfs, bool hot) {
    gui_widget::PeakMeterRecord r;
    r.reset_key = key;
    r.level = dbfs;
    r.hot = hot;
    return gui_widget::placed_widget<gui_widget::PeakMeterCore, Msg>(r)
        .width(ui::Length::fill())
        .height(ui::Length::fixed(gui_widget::peak_meter_height));
}

// A spin box on a copy of `value`, its changes made messages by `to_msg`.
template <class Msg, class F>
ui::Element<Msg> spin_box(const gui_widget::SpinBoxValue& value, F to_msg) {
    gui_widget::ManagedSpinBox box(
        value, ui::handler<Msg, gui_widget::SpinBoxChange>(
                   [to_msg](gui_widget::SpinBoxChange c) { return to_msg(std::move(c)); }));
    return gui_widget::spin_box<Msg>(std::move(box)).width(ui::Length::fill());
}

// A label over a 100 wide spin box, centred in the panel's width.
template <class Msg>
ui::Element<Msg> centred_field(std::string label, ui::Element<Msg> field) {
    using E = ui::Elements<Msg>;
    auto column = E::column({E::text(std::move(label)), std::move(field)})
                      .spacing(5)
                      .align_x(ui::Align::Center)
                      .width(ui::Length::fixed(100));
    return E::container(E::row({E::horizontal_space(), column, E::horizontal_space()})
                            .width(ui::Length::fill()))
        .width(ui::Length::fill());
}

// A one-line text field filling its width; every edit sends `to_msg(text)`.
template <class Msg, class F>
ui::Element<Msg> text_field(std::string placeholder, const std::string& value, F to_msg) {
    gui_widget::TextInput r(std::move(placeholder), gui_widget::Value(value));
    r.padding = ui::Padding::all(5);
    r.on_input =
        ui::handler<Msg, std::string>([to_msg](std::string s) { return to_msg(std::move(s)); });
    return gui_widget::text_input<Msg>(std::move(r)).width(ui::Length::fill());
}

} // namespace merovane::screen::editor::look
