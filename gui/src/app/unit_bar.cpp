#include "gui/app/unit_bar.h"

#include "gui/app/closing.h"
#include "gui/app/style_bridge.h"
#include "gui/app/ui_styles.h"
#include "gui/app/view_helpers.h"
#include "gui/devices/devices.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/tooltip.h"

#include <array>
#include <fmt/format.h>
#include <limits>
#include <map>

namespace merovane::app {
namespace {

using E = ui::Elements<Message>;
namespace nm = screen::normal_mode;
using dsp_protocol::Model;

ui::Element<Message> popup_heading(std::string text) {
    return E::column({E::container(
                          E::text(std::move(text)).size(18).bold().color(main_window_text_color()))
                          .padding(ui::Padding::xy(8, 20)),
                      rule()})
        .width(ui::Length::fill());
}

ui::Element<Message> entry(const AppState& state, const devices::DeviceIdentity& id,
                           const std::string& label, std::size_t index) {
    // The label and the dot 12 px apart, then the space that takes the rest,
    // then "Close" at least 12 px away: the flexible space adds no gap of
    // its own, so the label keeps its whole width in the 250 px list.
    auto named = E::row().spacing(12).align_y(ui::Align::Center);
    named.push(E::text(label).size(16).color(main_window_text_color()));
    if (state.selected_device == id) {
        ui::ContainerStyle dot;
        dot.background = ui::Color::rgb8(49, 158, 112);
        dot.radius = std::numeric_limits<float>::max();
        named.push(E::container(E::space())
                       .width(ui::Length::fixed(12))
                       .height(ui::Length::fixed(12))
                       .style(dot)
                       .key("selected-dot"));
    }
    auto content = E::row({named, E::horizontal_space()})
                       .spacing(0)
                       .align_y(ui::Align::Center)
                       .width(ui::Length::fill());
    if (id.is_demo())
        content.push(E::container(E::button("Close")
                                      .size(12)
                                      .padding(ui::Padding::xy(2, 6))
                                      .style(button_look(style::outline_button_style))
                                      .key(fmt::format("selector-close-{}", index))
                                      .on_press(DeviceSelector{selector::CloseDemo{id.model}}))
                         .padding(ui::Padding{0, 0, 0, 12}));
    // The entry is a list button holding its label row; "Close" inside it
    // takes its own press and sends only its own message.
    return E::button(content)
        .padding(ui::Padding::xy(10, 20))
        .width(ui::Length::fill())
        .style(button_look(style::list_item_button_style))
        .key(fmt::format("selector-entry-{}", index))
        .on_press(DeviceSelector{selector::Select{id}});
}

ui::Element<Message> selector_popup(const AppState& state,
                                    const std::vector<devices::DeviceIdentity>& keys) {
    const auto labels = selector_labels(keys);
    auto column = E::column().spacing(0).width(ui::Length::fill());
    bool any_physical = false;
    for (const auto& id : keys)
        any_physical = any_physical || !id.is_demo();
    if (any_physical) {
        column.push(popup_heading("Connected Devices"));
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!keys[i].is_demo()) {
                column.push(entry(state, keys[i], labels[i], i));
                column.push(rule());
            }
    }
    column.push(popup_heading("Demo Devices"));
    const auto demo8 = devices::DeviceIdentity::demo(Model::Kestavo8);
    const auto demo4 = devices::DeviceIdentity::demo(Model::Kestavo4);
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == demo8) {
            column.push(entry(state, keys[i], labels[i], i));
            column.push(rule());
        }
    if (!state.devices->units.contains(demo8)) {
        column.push(
            E::container(E::row({E::text("Demo Kestavo-8").size(16).color(main_window_text_color()),
                                 E::horizontal_space(),
                                 E::button("New")
                                     .padding(ui::Padding::xy(2, 6))
                                     .style(button_look(style::outline_button_style))
                                     .key("new-demo-kestavo8")
                                     .on_press(DeviceSelector{selector::NewDemo{Model::Kestavo8}})})
                             .align_y(ui::Align::Center)
                             .width(ui::Length::fill()))
                .padding(ui::Padding::xy(10, 20))
                .width(ui::Length::fill()));
        column.push(rule());
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == demo4)
            column.push(entry(state, keys[i], labels[i], i));
    return E::container(column)
        .key("device-selector-menu")
        .width(ui::Length::fixed(250))
        .style(flat_container_style(style::popup_panel_style(main_window_theme())));
}

// `content` in a stack of its own size, with the busy cover laid over it
// while the unit is busy: the stack stands whether or not the cover does, so
// nothing beneath is rebuilt or moves when it comes and goes, and the cover
// fills exactly the room the content has.
ui::Element<Message> covered(ui::Element<Message> content, ui::Length width, ui::Length height,
                             bool busy, const char* cover_key) {
    auto layers = E::stack({std::move(content)}).width(width).height(height);
    if (busy)
        // A layer over the controls that takes every press.
        layers.push(E::opaque(E::container(E::space())
                                  .width(ui::Length::fill())
                                  .height(ui::Length::fill())
                                  .style(flat_container_style(
                                      style::dialog_backdrop_style(main_window_theme()))))
                        .key(cover_key));
    return layers;
}

ui::Element<Message> bar_label(std::string text) {
    return E::text(std::move(text)).color(main_window_text_color());
}

Message control(const devices::DeviceIdentity& id, auto c) {
    return UnitControl{id, c};
}

} // namespace

std::vector<std::string> selector_labels(const std::vector<devices::DeviceIdentity>& keys) {
    std::map<Model, std::size_t> physical;
    for (const auto& id : keys)
        if (!id.is_demo())
            ++physical[id.model];
    std::map<Model, std::size_t> seen;
    std::vector<std::string> out;
    for (const auto& id : keys) {
        const std::string model(dsp_protocol::to_string(id.model));
        if (id.is_demo())
            out.push_back("Demo " + model);
        else if (physical[id.model] >= 2)
            out.push_back(fmt::format("{} ({})", model, ++seen[id.model]));
        else
            out.push_back(model);
    }
    return out;
}

std::string selector_button_text(const AppState& state,
                                 const std::vector<devices::DeviceIdentity>& keys) {
    if (state.selected_device) {
        const auto labels = selector_labels(keys);
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == *state.selected_device)
                return keys[i].is_demo() ? labels[i] : labels[i] + " Connected";
    }
    return "Select Device...";
}

std::string volume_text(std::uint8_t level, bool muted) {
    if (muted)
        return "Muted";
    return fmt::format("-{:.1f}dB", static_cast<double>(level) * 0.5);
}

std::string fixed_volume_text(bool muted) {
    // The unit's own display shows full scale as "-0.0dB", as our help texts do.
    return muted ? "Mute" : volume_text(0, false);
}

std::string sample_rate_text(std::uint8_t code) {
    static constexpr std::array<std::string_view, 10> texts{
        "22.05kHz", "24kHz", "32kHz", "44.1kHz", "88.2kHz",
        "176.4kHz", "48kHz", "96kHz", "192kHz",  "--kHz"};
    return std::string(code < texts.size() ? texts[code] : texts.back());
}

std::string bit_depth_text(std::uint8_t code) {
    static constexpr std::array<std::string_view, 3> texts{"16-bit", "24-bit", "--bit"};
    return std::string(code < texts.size() ? texts[code] : texts.back());
}

std::string audio_source_text(std::uint8_t source) {
    static constexpr std::array<std::string_view, 3> texts{"USB Audio", "S/PDIF Coaxial",
                                                           "S/PDIF Optical"};
    return std::string(source < texts.size() ? texts[source] : "");
}

bool unit_has_controls(const nm::DeviceState& unit) {
    const auto& c = unit.unit.capabilities;
    return c.settings_a && c.settings_b && c.settings_c;
}

bool unit_controls_busy(const nm::DeviceState& unit) {
    // The dialogs that stand for the unit being away or restarting block
    // its controls; the others leave them usable.
    if (unit.modal && (std::holds_alternative<nm::dialog::UpgradeInstalled>(*unit.modal) ||
                       std::holds_alternative<nm::dialog::ResetRequired>(*unit.modal) ||
                       std::holds_alternative<nm::dialog::Standby>(*unit.modal)))
        return true;
    return unit_is_writing(unit);
}

ui::Element<Message> device_selector(const AppState& state,
                                     const std::vector<devices::DeviceIdentity>& keys) {
    // The button keeps its own open state; its list opens upwards, flush
    // with its top edge.
    gui_widget::OverlayButtonRecord r;
    r.label = selector_button_text(state, keys);
    r.padding = ui::Padding::all(15);
    r.spacing = 10;
    r.popup_gap = 0;
    r.popup_side = gui_widget::PopupSide::Above;
    r.popup_align = gui_widget::PopupAlign::Start;
    r.style = popup_button_look(style::selector_button_style);
    return E::container(
               gui_widget::overlay_button<Message>(std::move(r), selector_popup(state, keys)))
        .key("device-selector-button");
}

namespace {

// The bar's parts for one unit, before they are arranged.
struct ControlParts {
    ui::Element<Message> volume;
    ui::Element<Message> profile;
    ui::Element<Message> source;
    ui::Element<Message> format;
    bool busy = false;
};

// With `format_in_line` the format box stands among the other controls, its
// rate and depth on one line at their height.
ControlParts control_parts(const nm::DeviceState& unit, bool labelled,
                           bool format_in_line = false) {
    const auto id = unit.unit.identity();
    const auto* active = std::get_if<nm::slot::Loaded>(&unit.profiles.at(unit.active_profile));
    // The audio output a demo unit shows is its edited profile's; a
    // physical unit's the one last read from or saved to it.
    std::optional<std::uint8_t> output;
    if (active)
        output = static_cast<std::uint8_t>(
            unit.unit.is_demo() ? active->editor.audio_output : active->editor.stored_audio_output);
    ui::Element<Message> volume = bar_label("-");
    if (output && *output == 0 && unit.settings.volume_mode == 0) {
        volume =
            E::row(
                {E::slider(-255, 0, unit.muted ? -255.0 : -static_cast<double>(unit.volume))
                     .width(ui::Length::fixed(80))
                     .height(ui::Length::fixed(16))
                     .style(style::ui_slider_style(style::volume_slider_style, main_window_theme()))
                     .key("volume-slider")
                     .on_change([id](double v) {
                         const double level = std::clamp(-v, 0.0, 255.0);
                         return control(id,
                                        unit_control::SetVolume{static_cast<std::uint8_t>(level)});
                     })
                     .on_release(control(id, unit_control::ResendVolume{})),
                 bar_label(volume_text(unit.volume, unit.muted))
                     .width(ui::Length::fixed(65))
                     .key("volume-text")})
                .spacing(12)
                .align_y(ui::Align::Center);
    } else if (output) {
        volume = E::row({bar_label(fixed_volume_text(unit.muted)).width(ui::Length::fixed(52)),
                         bar_label(*output == 0 ? "(Fixed)" : "(Dig. Out)")})
                     .align_y(ui::Align::Center);
    }
    // The glyph lies in the 16 px the padding leaves, as wide as the
    // speaker with its waves is; a label of the button's own would take
    // the frame Qt keeps around it too, and the speaker would not fit.
    const auto glyph =
        E::text(unit.muted ? "\U0001F507" : "\U0001F50A")
            .font("icons")
            .size(16)
            .color(to_ui(style::mute_button_style(main_window_theme(), unit.muted).text));
    // Above the button after the pointer rested on it for a second.
    auto mute = gui_widget::tooltip<Message>(
        E::button(E::container(glyph).width(ui::Length::fill()).align_x(ui::Align::Center))
            .width(ui::Length::fixed(24))
            .padding(ui::Padding::all(4))
            .style(button_look([muted = unit.muted](const style::Theme& t, style::ButtonStatus) {
                return style::mute_button_style(t, muted);
            }))
            .key("mute-button")
            .on_press(control(id, unit_control::ToggleMute{})),
        unit.muted ? "Unmute" : "Mute");
    auto profiles = gui_widget::make_pick_list(
        std::vector<std::uint8_t>{1, 2, 3, 4}, std::optional(unit.active_profile.value()),
        [](std::uint8_t p) { return fmt::format("Profile {}", p); },
        [id](std::uint8_t p) { return std::any(control(id, unit_control::SetActiveProfile{p})); });
    auto sources = gui_widget::make_pick_list(
        std::vector<std::uint8_t>{1, 2, 0}, std::optional(unit.audio_source), audio_source_text,
        [id](std::uint8_t s) { return std::any(control(id, unit_control::SetAudioSource{s})); });
    // A label and its control; without the label, the label is the
    // control's tooltip.
    const auto group = [labelled](const char* label, ui::Element<Message> control) {
        if (!labelled)
            return gui_widget::tooltip<Message>(std::move(control), label);
        return E::row({bar_label(label), std::move(control)})
            .spacing(12)
            .align_y(ui::Align::Center);
    };
    auto format =
        E::container(bar_label(sample_rate_text(unit.input_sample_rate) +
                               (format_in_line ? " " : "\n") + bit_depth_text(unit.input_bit_depth))
                         .key("audio-format"))
            .width(format_in_line ? ui::Length::shrink() : ui::Length::fixed(85))
            .height(format_in_line ? ui::Length::shrink() : ui::Length::fill())
            .align_x(ui::Align::Center)
            .align_y(ui::Align::Center);
    return {group("Master Volume:", E::row({mute, volume}).spacing(4).align_y(ui::Align::Center)),
            group("Active Profile:",
                  gui_widget::placed_widget<gui_widget::PickListCore, Message>(std::move(profiles))
                      .key("active-profile")),
            group("Active Source:",
                  gui_widget::placed_widget<gui_widget::PickListCore, Message>(std::move(sources))
                      .key("active-source")),
            format.key("audio-format-box"), unit_controls_busy(unit)};
}

constexpr double group_spacing = 24;
constexpr double bar_line_height = unit_bar_height - 1;

// The format box at its place, covered while the unit is busy.
ui::Element<Message> covered_format(ui::Element<Message> format, bool busy) {
    return covered(std::move(format), ui::Length::fixed(85), ui::Length::fill(), busy,
                   "busy-cover-format");
}

// One line beside the selector: the groups scroll sideways should the
// line still be too short for them; the bar is only 50 px high, so its
// scroller is a thin line that leaves the controls whole.
ui::Element<Message> one_line(ControlParts parts) {
    auto groups =
        E::row({std::move(parts.volume), std::move(parts.profile), std::move(parts.source)})
            .spacing(group_spacing)
            .align_y(ui::Align::Center)
            .padding(ui::Padding::xy(0, 12));
    auto scroll_look = [](const ui::Theme&, ui::WidgetStatus status) {
        ui::ScrollableStyle st;
        st.width = 3;
        st.scroller = status == ui::WidgetStatus::Idle ? ui::Color::rgb8(90, 90, 90)
                                                       : ui::Color::rgb8(150, 150, 150);
        return st;
    };
    return E::row({covered(E::scrollable(groups.height(ui::Length::fill()))
                               .width(ui::Length::fill())
                               .height(ui::Length::fill())
                               .style(ui::ScrollableStyleFn(scroll_look))
                               .key("unit-controls"),
                           ui::Length::fill(), ui::Length::fill(), parts.busy, "busy-cover"),
                   covered_format(std::move(parts.format), parts.busy)})
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_y(ui::Align::Center);
}

} // namespace

ui::Element<Message> unit_controls(const nm::DeviceState& unit, bool labelled) {
    return one_line(control_parts(unit, labelled));
}

UnitBarForm unit_bar_form(double view_width) {
    if (view_width >= unit_bar_labelled_width)
        return UnitBarForm::Labelled;
    if (view_width >= unit_bar_one_line_width)
        return UnitBarForm::OneLine;
    return view_width >= unit_bar_two_lines_width ? UnitBarForm::TwoLines
                                                  : UnitBarForm::SelectorAlone;
}

ui::Element<Message> unit_bar(const AppState& state,
                              const std::vector<devices::DeviceIdentity>& keys,
                              const nm::DeviceState* unit, UnitBarForm form) {
    if (!unit)
        form = UnitBarForm::OneLine;
    auto selector = device_selector(state, keys);
    if (form == UnitBarForm::Labelled || form == UnitBarForm::OneLine) {
        // The row spans the bar, so the unit controls get the room the
        // selector leaves instead of shrinking to nothing.
        auto row = E::row({std::move(selector), rule(false)})
                       .width(ui::Length::fill())
                       .height(ui::Length::fill());
        if (unit)
            row.push(unit_controls(*unit, form == UnitBarForm::Labelled));
        return E::column({rule(true), row})
            .height(ui::Length::fixed(unit_bar_height))
            .width(ui::Length::fill())
            .key("unit-bar");
    }
    // Too narrow for one line: the selector and (where it fits) the format
    // box on the first, the controls under them across the whole width, the pick lists
    // first so that they stand in view at any width; where the line is too
    // short for the volume too, it scrolls sideways with a bar to drag.
    const bool format_beside = form == UnitBarForm::TwoLines;
    ControlParts parts = control_parts(*unit, false, !format_beside);
    auto first = E::row({std::move(selector), rule(false)})
                     .width(ui::Length::fill())
                     .height(ui::Length::fixed(bar_line_height));
    std::vector<ui::Element<Message>> controls;
    controls.push_back(std::move(parts.profile));
    controls.push_back(std::move(parts.source));
    if (format_beside)
        first = first.push(E::horizontal_space())
                    .push(covered_format(std::move(parts.format), parts.busy));
    else
        // The selector's name stays whole; the format box scrolls with the
        // rest, after the lists, at their height.
        controls.push_back(covered(std::move(parts.format), ui::Length::shrink(),
                                   ui::Length::shrink(), parts.busy, "busy-cover-format"));
    controls.push_back(std::move(parts.volume));
    auto groups = E::row(std::move(controls))
                      .spacing(group_spacing)
                      .align_y(ui::Align::Center)
                      .padding(ui::Padding::xy(0, 15))
                      .height(ui::Length::fill());
    auto second = E::scrollable(groups)
                      .width(ui::Length::fill())
                      .height(ui::Length::fill())
                      .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                      .key("unit-controls");
    return E::column({rule(true), first, rule(true),
                      covered(std::move(second), ui::Length::fill(),
                              ui::Length::fixed(unit_bar_controls_line_height), parts.busy,
                              "busy-cover")})
        .height(ui::Length::fixed(unit_bar_view_height(form)))
        .width(ui::Length::fill())
        .key("unit-bar");
}

double unit_bar_view_height(UnitBarForm form) {
    return form == UnitBarForm::TwoLines || form == UnitBarForm::SelectorAlone
               ? unit_bar_height + 1 + unit_bar_controls_line_height
               : unit_bar_height;
}

} // namespace merovane::app
