#include "gui/app/view.h"

#include "gui/app/context.h"
#include "gui/app/device_selector.h"
#include "gui/app/view_helpers.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/log_notation.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"

#include <fmt/format.h>

namespace merovane::app {
namespace {

using E = ui::Elements<Message>;
namespace nm = screen::normal_mode;

const ui::Color title_text = ui::Color::rgb8(33, 37, 43);
const ui::Color muted_text = ui::Color::rgb8(110, 116, 126);
const ui::Color card_background = ui::Color::rgb8(255, 255, 255);
const ui::Color card_border = ui::Color::rgb8(214, 218, 224);
const ui::Color bar_background = ui::Color::rgb8(40, 40, 40);
const ui::Color bar_text = ui::Color::rgb8(235, 235, 235);
const ui::Color page_background = ui::Color::rgb8(18, 18, 18);

Message select_message(const devices::DeviceIdentity& id) {
    return DeviceSelector{selector::Select{id}};
}

ui::Element<Message> demo_buttons() {
    return E::row(
               {
                   E::button("New demo Kestavo-8")
                       .key("new-demo-kestavo8")
                       .on_press(DeviceSelector{selector::NewDemo{dsp_protocol::Model::Kestavo8}}),
                   E::button("New demo Kestavo-4")
                       .key("new-demo-kestavo4")
                       .on_press(DeviceSelector{selector::NewDemo{dsp_protocol::Model::Kestavo4}}),
               })
        .spacing(8);
}

ui::Element<Message> start_screen() {
    ui::ContainerStyle card;
    card.background = card_background;
    card.border_color = card_border;
    card.border_width = 1;
    card.radius = 8;
    auto content =
        E::column({
                      E::text(std::string(main_window_title)).size(28).bold().color(title_text),
                      E::text("No Velmora unit connected").size(16).color(muted_text),
                      demo_buttons(),
                  })
            .spacing(12)
            .align_x(ui::Align::Center);
    return E::container(E::container(content).padding(ui::Padding::xy(32, 48)).style(card))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .align_x(ui::Align::Center)
        .align_y(ui::Align::Center);
}

ui::Element<Message> selector_popup(const AppState& state,
                                    const std::vector<devices::DeviceIdentity>& keys) {
    ui::ContainerStyle panel;
    panel.background = bar_background;
    panel.border_color = ui::Color::rgb8(102, 102, 102);
    panel.border_width = 1;
    panel.radius = 5;
    std::vector<ui::Element<Message>> rows;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& id = keys[i];
        std::string label = device_entry_text(id);
        if (state.selected_device == id)
            label += " (selected)";
        auto entry =
            E::button(label).key(fmt::format("selector-entry-{}", i)).on_press(select_message(id));
        if (id.is_demo())
            rows.push_back(
                E::row({entry, E::button("Close")
                                   .key(fmt::format("selector-close-{}", i))
                                   .on_press(DeviceSelector{selector::CloseDemo{id.model}})})
                    .spacing(8));
        else
            rows.push_back(entry);
    }
    rows.push_back(demo_buttons());
    return E::container(E::column(std::move(rows)).spacing(6))
        .padding(ui::Padding::all(10))
        .style(panel);
}

std::string slot_text(dsp_protocol::ProfileId id, const nm::ProfileSlot& slot) {
    const std::string head = dsp_protocol::to_string(id);
    if (const auto* r = std::get_if<nm::slot::Reading>(&slot))
        return head + ": reading" + (r->name ? " " + r->name->text() : std::string());
    if (const auto* l = std::get_if<nm::slot::Loaded>(&slot))
        return head + ": " +
               (l->edited.meta.name.text().empty() ? std::string("(no name)")
                                                   : l->edited.meta.name.text()) +
               (nm::profile_has_unapplied_changes(*l) ? " (changed)" : "");
    if (std::holds_alternative<nm::slot::Empty>(slot))
        return head + ": empty";
    if (std::holds_alternative<nm::slot::Damaged>(slot))
        return head + ": damaged";
    return head + ": unreadable";
}

std::optional<std::string> unit_dialog_text(const nm::DeviceState& unit) {
    if (!unit.modal)
        return std::nullopt;
    if (const auto* r = std::get_if<nm::dialog::ResetRequired>(&*unit.modal))
        return fmt::format("Reset required: {}", screen::modal::debug_text(r->dialog.kind));
    if (std::holds_alternative<nm::dialog::Standby>(*unit.modal))
        return std::string("The unit is in standby");
    return std::string("Firmware upgrade installed");
}

// The recovery-mode screen of the selected unit; it has no unit controls.
ui::Element<Message> recovery_screen(const AppState& state,
                                     const screen::recovery_mode::RecoveryModeState& unit) {
    return map_recovery_element(
               screen::recovery_mode::recovery_mode_view(unit, state.config.window.scale_factor,
                                                         default_support_address),
               unit.serial)
        .key("recovery-mode");
}

ui::Element<Message> unit_panel(const AppState& state) {
    if (!state.selected_device)
        return E::text("No unit selected").color(bar_text);
    const auto* unit = nm::device_map_get(state.devices->units, *state.selected_device);
    if (!unit) {
        if (auto r = state.devices->recovery_units.find(state.selected_device->serial);
            r != state.devices->recovery_units.end())
            return recovery_screen(state, r->second);
        return E::text("Unit not available").color(bar_text);
    }
    std::vector<ui::Element<Message>> lines;
    lines.push_back(
        E::text(device_entry_text(*state.selected_device)).size(20).bold().color(bar_text));
    for (auto id : dsp_protocol::ProfileId::iter())
        lines.push_back(E::text(slot_text(id, unit->profiles.at(id))).color(bar_text));
    return E::column(std::move(lines)).spacing(6).padding(ui::Padding::all(16));
}

ui::Element<Message> unit_screen(const AppState& state,
                                 const std::vector<devices::DeviceIdentity>& keys) {
    std::string selected = state.selected_device ? device_entry_text(*state.selected_device)
                                                 : std::string("Select a unit");
    auto selector_button = E::button(selected + " \u25be")
                               .key("device-selector")
                               .on_press(DeviceSelector{selector::TogglePopup{}});
    std::optional<ui::Element<Message>> popup;
    if (state.selector_open)
        popup = selector_popup(state, keys);
    auto top = E::container(E::row({E::overlay(selector_button, popup, ui::OverlayPlacement::Below),
                                    E::horizontal_space()})
                                .align_y(ui::Align::Center))
                   .padding(ui::Padding::xy(8, 12))
                   .height(ui::Length::fixed(50))
                   .width(ui::Length::fill());
    std::vector<ui::Element<Message>> toasts;
    for (const auto& t : state.toasts)
        toasts.push_back(E::text(t.text).color(muted_text));
    ui::ContainerStyle page;
    page.background = page_background;
    return E::container(
               E::column({top, unit_panel(state), E::vertical_space(),
                          E::column(std::move(toasts)).spacing(4).padding(ui::Padding::all(12))}))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(page);
}

// The open dialog's text over the content: the application's own dialog, or
// the selected unit's. Their full views come with the dialogs.
ui::Element<Message> with_dialog(const AppState& state, ui::Element<Message> content) {
    const auto* unit = state.selected_device
                           ? nm::device_map_get(state.devices->units, *state.selected_device)
                           : nullptr;
    std::optional<std::string> dialog;
    if (state.modal && std::holds_alternative<modal::DeviceModified>(*state.modal))
        dialog = "This demo unit has unsaved changes. Close it anyway?";
    else if (state.modal)
        if (const auto* c = std::get_if<modal::ConnectionProblem>(&*state.modal))
            dialog = c->text;
    if (!dialog && unit)
        dialog = unit_dialog_text(*unit);
    if (!dialog)
        return content;
    ui::ContainerStyle box;
    box.background = card_background;
    box.radius = 5;
    std::vector<ui::Element<Message>> parts{E::text(*dialog).key("dialog-text")};
    if (state.modal && std::holds_alternative<modal::DeviceModified>(*state.modal)) {
        const auto model = std::get<modal::DeviceModified>(*state.modal).model;
        parts.push_back(E::row({E::button("Close anyway").on_press(ConfirmCloseDemo{model, true}),
                                E::button("Keep").on_press(ConfirmCloseDemo{model, false})})
                            .spacing(8));
    }
    return E::modal(content, E::container(E::column(std::move(parts)).spacing(12))
                                 .padding(ui::Padding::all(20))
                                 .style(box));
}

} // namespace

ui::Element<Message> view(const AppState& state, ui::WindowId window) {
    if (window != state.main_window)
        return E::space();
    const auto keys = sorted_device_keys(state);
    return with_dialog(state, keys.empty() ? start_screen() : unit_screen(state, keys));
}

std::string title(const AppState& state, ui::WindowId window) {
    if (window == state.main_window)
        return std::string(main_window_title);
    return {};
}

} // namespace merovane::app
