// The pieces every EQ parameter view is built from: a spin box with its
// range in a tooltip, a labelled row, and the one tooltip builder of the
// parameter editors' buttons and hints.
#pragma once

#include "gui/filter_editor/filter_type_message.h"
#include "gui_widget/managed_spin_box.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/tooltip.h"
#include "ui/element.h"

#include <chrono>
#include <functional>
#include <string>

namespace merovane::filter_editor {

inline constexpr const char* frequency_label = "Freq. (Hz):";
inline constexpr const char* gain_label = "Gain (dB):";
inline constexpr const char* q_label = "Q Factor:";
inline constexpr const char* frequency_range_text = "10.0 to 40,000Hz";
inline constexpr const char* gain_range_text = "-120.0 to 30.0dB";
inline constexpr const char* q_range_text = "0.100 to 50.000";

// Rows of one view are this far apart.
inline constexpr double parameter_row_spacing = 7;

// Shown one second after the pointer came to rest, to the right of the
// control with no gap, kept inside the window.
[[nodiscard]] inline gui_widget::TooltipConfig control_tooltip_config() {
    gui_widget::TooltipConfig c;
    c.delay = std::chrono::seconds(1);
    c.gap = 0;
    c.padding = 5;
    c.position = gui_widget::TooltipPosition::Right;
    return c;
}

// `content` with `tip` shown beside it; the tip of every parameter-editor
// control is built here.
template <class Msg>
ui::Element<Msg> control_tooltip(ui::Element<Msg> content, std::string tip,
                                 gui_widget::TooltipConfig config = control_tooltip_config()) {
    return gui_widget::tooltip<Msg>(std::move(content), std::move(tip), config);
}

// The message of a change to the spin box of `field`.
template <class Msg, class Field>
std::function<Msg(gui_widget::SpinBoxChange)> spin_box_edit_of(Field field) {
    return [field](gui_widget::SpinBoxChange change) {
        return Msg(SpinBoxEdit<Field>{field, std::move(change)});
    };
}

// A spin box on a copy of `value` whose changes become `to_message`'s
// messages, its range text in a tooltip.
template <class Msg>
ui::Element<Msg> range_tooltip_spin_box(const gui_widget::SpinBoxValue& value,
                                        std::function<Msg(gui_widget::SpinBoxChange)> to_message,
                                        std::string range_text) {
    gui_widget::ManagedSpinBox box(
        value, ui::handler<Msg, gui_widget::SpinBoxChange>(std::move(to_message)));
    return control_tooltip<Msg>(gui_widget::spin_box<Msg>(std::move(box)).width(ui::Length::fill()),
                                std::move(range_text))
        .width(ui::Length::fill());
}

// The label and `element` sharing the width, centred vertically.
template <class Msg>
ui::Element<Msg> labelled_row(std::string label, ui::Element<Msg> element) {
    using E = ui::Elements<Msg>;
    return E::row({E::text(std::move(label)).width(ui::Length::fill()), std::move(element)})
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

// A label and, in twice its room, a field: the coefficient rows.
template <class Msg>
ui::Element<Msg> coefficient_row(std::string label, ui::Element<Msg> field) {
    using E = ui::Elements<Msg>;
    return E::row({E::text(std::move(label)).width(ui::Length::portion(1)),
                   E::container(std::move(field)).width(ui::Length::portion(2))})
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

} // namespace merovane::filter_editor
