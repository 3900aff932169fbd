#include "gui/app/view.h"

#include "gui/app/app_dialogs.h"
#include "gui/app/context.h"
#include "gui/app/device_selector.h"
#include "gui/app/filter_chart.h"
#include "gui/app/style_bridge.h"
#include "gui/app/telemetry_window_view.h"
#include "gui/app/unit_bar.h"
#include "gui/app/view_helpers.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/filter_editor/window/filter_editor_window.h"
#include "gui/screen/normal_mode/normal_mode_view.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"
#include "gui/screen/recovery_mode/recovery_mode_view.h"
#include "gui/unit/log_notation.h"
#include "gui/vocabulary/modal_message.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/menu.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/placed_widget.h"
#include "ui/metrics.h"

#include <fmt/format.h>

namespace merovane::app {
namespace {

using E = ui::Elements<Message>;
namespace nm = screen::normal_mode;

gui_widget::MenuItem app_menu_item(std::string label, std::optional<MenuAction> action,
                                   std::optional<std::string> shortcut = std::nullopt) {
    gui_widget::MenuItem i;
    i.label = std::move(label);
    i.shortcut = std::move(shortcut);
    if (action)
        i.message = Message(AppMenu{std::move(*action)});
    return i;
}

ui::Element<Message> main_menu_bar(const AppState& state) {
    const float zoom = state.config.window.scale_factor;
    gui_widget::MenuRecord r;
    r.entries.push_back(
        {"File",
         {app_menu_item("Preferences", menu::Preferences{}), gui_widget::MenuItem::make_separator(),
          app_menu_item("Exit", menu::Quit{})}});
    r.entries.push_back(
        {"View",
         {app_menu_item("Zoom In",
                        zoom < 3.0F ? std::optional<MenuAction>(menu::ZoomIn{}) : std::nullopt,
                        "Ctrl + ="),
          app_menu_item("Zoom Out",
                        zoom > 0.1F ? std::optional<MenuAction>(menu::ZoomOut{}) : std::nullopt,
                        "Ctrl + -"),
          app_menu_item("Reset Zoom", menu::ResetZoom{})}});
    r.entries.push_back(
        {"Help",
         {app_menu_item("Visit Homepage...", menu::Website{}),
          app_menu_item("Show Safety Message", menu::SafetyInformation{}),
          app_menu_item("Check for Updates", menu::CheckForUpdates{}),
          gui_widget::MenuItem::make_separator(), app_menu_item("About", menu::About{})}});
    return gui_widget::placed_widget<gui_widget::MenuCore, Message>(std::move(r))
        .key("application-menu");
}

ui::Element<Message> demo_menu() {
    return E::container(
               E::column(
                   {E::text("Select Model")
                        .size(16)
                        .bold()
                        .color(style::to_ui(*style::muted_text_style(main_window_theme()).color)),
                    E::button(std::string(dsp_protocol::to_string(dsp_protocol::Model::Kestavo8)))
                        .width(ui::Length::fill())
                        .style(button_look(style::list_item_button_style))
                        .key("new-demo-kestavo8")
                        .on_press(AppMenu{menu::NewDemo{dsp_protocol::Model::Kestavo8}})})
                   .spacing(6))
        .key("demo-device-menu")
        .width(ui::Length::fixed(150))
        .padding(ui::Padding::all(8))
        .style(flat_container_style(style::popup_panel_style(main_window_theme())));
}

ui::Element<Message> welcome_panel() {
    // The button keeps its own open state; the model list opens to its
    // right, 8 px away.
    gui_widget::OverlayButtonRecord r;
    r.label = "New...";
    r.padding = ui::Padding::xy(5, 10);
    r.spacing = 10;
    r.popup_gap = 8;
    r.popup_side = gui_widget::PopupSide::Right;
    r.popup_align = gui_widget::PopupAlign::Start;
    r.style = popup_button_look(style::outline_popup_button_style);
    auto new_button = E::container(gui_widget::overlay_button<Message>(std::move(r), demo_menu()))
                          .key("demo-device-button");
    // In a narrow window the texts wrap between words, and where even that
    // leaves no room beside "New..." it goes under its text.
    auto content =
        E::column(
            {E::text("Get started by plugging in your Velmora DSP")
                 .size(24)
                 .wrap()
                 .color(main_window_text_color()),
             E::container(E::text("\u2014 or \u2014").size(18).color(main_window_text_color()))
                 .padding(ui::Padding::xy(5, 0)),
             E::row(
                 {E::text("Try out a demo device:").size(24).wrap().color(main_window_text_color()),
                  new_button})
                 .spacing(12)
                 .fold()
                 .align_y(ui::Align::Center)})
            .spacing(48)
            .align_x(ui::Align::Center);
    return E::container(content)
        .padding(ui::Padding::all(32))
        .style(flat_container_style(style::welcome_panel_style(main_window_theme())))
        .key("welcome-panel");
}

ui::Element<Message> empty_state(const AppState& state) {
    // The margin keeps the panel's border clear of the window's edges in
    // the narrowest window. A window too small for the panel scrolls it
    // rather than squeeze its texts and "New...".
    auto centred = E::container(welcome_panel())
                       .width(ui::Length::fill())
                       .height(ui::Length::fill())
                       .padding(ui::Padding::all(16))
                       .align_x(ui::Align::Center)
                       .align_y(ui::Align::Center);
    return E::column({main_menu_bar(state),
                      E::scrollable(centred)
                          .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .key("welcome-area")})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

// The recovery-mode screen of the selected unit; it has no unit controls.
ui::Element<Message> recovery_screen(const AppState& state,
                                     const screen::recovery_mode::RecoveryModeState& unit) {
    return map_element_with_key(
               screen::recovery_mode::recovery_mode_view(unit, state.config.window.scale_factor,
                                                         default_support_address),
               devices::DeviceIdentity::physical(unit.serial, unit.model))
        .key("recovery-mode");
}

// The unit's normal-mode screen, its messages addressed to the unit; its
// dialog lies over its tabs and panel only, so the menus, the selector and
// the bar stay usable while it shows.
std::optional<ui::Element<nm::NormalModeMessage>> normal_mode_dialog(const nm::DeviceState& unit) {
    if (!unit.modal)
        return std::nullopt;
    return screen::modal::normal_mode_modal_view(*unit.modal, unit, unit.drawn_at)
        .map([](nm::NormalModeModalMessage m) {
            return nm::NormalModeMessage(nm::message::Modal{std::move(m)});
        });
}

ui::Element<Message> normal_mode_screen(const AppState& state, const nm::DeviceState& unit) {
    return map_element_with_key(
        nm::normal_mode_view(unit, state.config.window.scale_factor, normal_mode_dialog(unit)),
        unit.unit.identity());
}

struct MainContent {
    ui::Element<Message> content;
    // The unit whose controls the bar shows, if any.
    const nm::DeviceState* controlled = nullptr;
    // How far down what heads the screen reaches (its menu bar, its tabs).
    double head = 0;
    // Set where the window is too short for the content's menu bar, its
    // body at its least and the unit bar: the menu bar stands, and `content`
    // is the body, which scrolls with the bar under it at `scrolled_height`,
    // so nothing in it is squeezed.
    std::optional<ui::Element<Message>> menu{};
    double scrolled_height = 0;
};

bool waiting_for_update(const AppState& state) {
    if (!state.modal)
        return false;
    if (std::holds_alternative<modal::UpdateInProgress>(*state.modal))
        return true;
    const auto* waiting = std::get_if<modal::DeviceNotReconnected>(&*state.modal);
    return waiting && !waiting->timed_out;
}

MainContent main_content(const AppState& state, ui::Size view) {
    const auto fill = [](ui::Element<Message> e) {
        return E::container(e).width(ui::Length::fill()).height(ui::Length::fill());
    };
    if (state.selected_device) {
        const auto& id = *state.selected_device;
        if (const auto* unit = nm::device_map_get(state.devices->units, id)) {
            const nm::DeviceState* controlled = unit_has_controls(*unit) ? unit : nullptr;
            const double bar =
                unit_bar_view_height(controlled ? unit_bar_form(view.width) : UnitBarForm::OneLine);
            const double below_menu = nm::normal_mode_body_least_height() + bar;
            if (view.height >= gui_widget::menu_bar_height + below_menu)
                return {.content = normal_mode_screen(state, *unit),
                        .controlled = controlled,
                        .head = nm::normal_mode_head_height()};
            const float zoom = state.config.window.scale_factor;
            return {.content =
                        map_element_with_key(nm::normal_mode_body(*unit, normal_mode_dialog(*unit)),
                                             unit->unit.identity()),
                    .controlled = controlled,
                    .head = nm::normal_mode_head_height(),
                    .menu = map_element_with_key(nm::normal_mode_menu_bar(*unit, zoom),
                                                 unit->unit.identity()),
                    .scrolled_height = below_menu};
        }
        if (!id.is_demo())
            if (auto r = state.devices->recovery_units.find(id.serial);
                r != state.devices->recovery_units.end())
                return {.content = fill(recovery_screen(state, r->second)),
                        .head = gui_widget::menu_bar_height};
        return {.content = fill(E::text(""))};
    }
    if (waiting_for_update(state))
        return {.content = fill(E::space())};
    return {.content = empty_state(state), .head = gui_widget::menu_bar_height};
}

// The main window shows every toast 10 px above its unit bar, `bar` px
// tall, and keeps those moved out of a dialog's way clear of the bar and
// `below_head` px below its top edge (clear of the menu bar and the tabs);
// the filter-editor window only the ordinary ones, 20 px up.
ui::Element<Message> toast_layer(const AppState& state, std::optional<double> bar,
                                 double below_head = 0) {
    const bool unit_notices = bar.has_value();
    gui_widget::ToastLayerRecord r;
    r.bottom_offset = bar ? *bar + 10 : 20;
    r.top_offset = below_head;
    r.foot_height = bar.value_or(0);
    auto on_close = [](const gui_widget::ToastId& id) {
        return std::any(Message(DismissToast{id}));
    };
    r.on_close = on_close;
    for (const auto& t : state.toasts)
        if (unit_notices || t.kind == ToastKind::Notice)
            r.cards.push_back(gui_widget::toast_entry(
                t.id, t.text, t.timeout ? std::optional<ui::Duration>(*t.timeout) : std::nullopt,
                on_close));
    return gui_widget::placed_widget<gui_widget::ToastLayerCore, Message>(std::move(r))
        .key("toasts");
}

// The open dialog of the selected unit that a save in the filter-editor
// window opens there, over the whole window.
std::optional<ui::Element<Message>> selected_unit_save_dialog(const AppState& state) {
    if (!state.selected_device)
        return std::nullopt;
    const auto& id = *state.selected_device;
    const auto* unit = nm::device_map_get(state.devices->units, id);
    if (!unit || !unit->modal)
        return std::nullopt;
    if (!std::holds_alternative<nm::dialog::SavingProfile>(*unit->modal) &&
        !std::holds_alternative<nm::dialog::UnstableFilters>(*unit->modal) &&
        !std::holds_alternative<nm::dialog::UnappliedChanges>(*unit->modal) &&
        !std::holds_alternative<nm::dialog::ProfileTooLarge>(*unit->modal))
        return std::nullopt;
    return map_element_with_key(
        screen::modal::normal_mode_modal_view(*unit->modal, *unit, unit->drawn_at)
            .map([](nm::NormalModeModalMessage m) {
                return nm::NormalModeMessage(nm::message::Modal{std::move(m)});
            }),
        id);
}

ui::Element<Message> main_window(const AppState& state) {
    const auto keys = sorted_device_keys(state);
    // The window's size in the view's pixels.
    const auto& w = state.config.window;
    const ui::Size view =
        ui::Scale(w.scale_factor).view(ui::ScreenSize{w.size.first, w.size.second});
    MainContent c = main_content(state, view);
    const UnitBarForm form = c.controlled ? unit_bar_form(view.width) : UnitBarForm::OneLine;
    auto bar = unit_bar(state, keys, c.controlled, form);
    auto parts = E::column({c.content, bar}).width(ui::Length::fill());
    // Too short a window (a large zoom) scrolls what lies under the menu
    // bar, each part at its own height, rather than squeezing the editor.
    auto shown =
        c.menu ? E::column(
                     {*c.menu,
                      E::scrollable(std::move(parts).height(ui::Length::fixed(c.scrolled_height)))
                          .vertical()
                          .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                          .width(ui::Length::fill())
                          .height(ui::Length::fill())
                          .key("main-screen-scroll")})
                     .width(ui::Length::fill())
                     .height(ui::Length::fill())
               : std::move(parts).height(ui::Length::fill());
    auto column =
        E::container(std::move(shown))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .style(flat_container_style(style::main_background_style(main_window_theme())));
    std::optional<ui::Element<Message>> dialog;
    if (state.modal)
        dialog = screen::modal::app_modal_view(*state.modal, state).map([](ModalMessage m) {
            return Message(BoxedMessage<Modal>(Modal{std::move(m)}));
        });
    // The toasts wrap everything: they show above the dialog too.
    // Another dialog (Licences opened from About) opens at its own top.
    const std::string identity =
        state.modal ? fmt::format("app-dialog-{}", state.modal->index()) : std::string();
    return E::column({layer_window_content(column, dialog).dialog_identity(identity),
                      toast_layer(state, unit_bar_view_height(form), c.head)})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

ui::Element<Message> filter_editor_close_question() {
    namespace sm = screen::modal;
    using Q = ui::Elements<Message>;
    auto column = sm::modal_header<Message>(Q::column(), "Unapplied Changes");
    column.push(Q::text("One or more filters currently has unapplied changes.\n\nAre you sure you "
                        "want to close this window?")
                    .wrap()
                    .color(sm::dialog_text_color()));
    column.push(sm::cancel_confirm_row<Message>(
        FilterEditorCloseChoice{1}, "Close", Message(FilterEditorCloseChoice{0}),
        sm::narrow_button_width, sm::ConfirmLook::Destructive));
    return sm::modal_frame<Message>(column.spacing(24).align_x(ui::Align::Center),
                                    sm::standard_width);
}

ui::Element<Message> filter_editor_window(const AppState& state) {
    ui::Element<Message> content = E::space(ui::Length::fill(), ui::Length::fill());
    if (state.selected_device && state.filter_chart) {
        const devices::DeviceIdentity identity = *state.selected_device;
        content =
            filter_editor::filter_editor_window_view(*state.devices, identity, *state.filter_chart,
                                                     state.filter_chart_request->eq_cards)
                .map([identity](devices::DeviceMessage m) {
                    return Message(devices::to_unit(identity, std::move(m)));
                });
    }
    content = E::container(content)
                  .width(ui::Length::fill())
                  .height(ui::Length::fill())
                  .style(flat_container_style(style::main_background_style(main_window_theme())));
    std::optional<ui::Element<Message>> dialog;
    if (state.filter_editor_close_pending)
        dialog = filter_editor_close_question();
    else
        dialog = selected_unit_save_dialog(state);
    return E::column({layer_window_content(content, dialog), toast_layer(state, std::nullopt)})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace

ui::Element<Message> layer_window_content(ui::Element<Message> content,
                                          std::optional<ui::Element<Message>> dialog) {
    // The runtime's centred layer blocks every press under the dialog;
    // only the dialog's own controls end it. A dialog taller or wider than
    // the window scrolls with the slim bars.
    return E::modal(std::move(content), std::move(dialog))
        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style));
}

ui::Element<Message> view(const AppState& state, ui::WindowId window) {
    if (window == state.main_window)
        return main_window(state);
    if (state.filter_editor_window && window == *state.filter_editor_window)
        return filter_editor_window(state);
    if (state.telemetry_window && window == *state.telemetry_window)
        return telemetry_window_view(state);
    return E::container(E::space());
}

std::string title(const AppState& state, ui::WindowId window) {
    if (window == state.main_window)
        return std::string(main_window_title);
    if (state.filter_editor_window && window == *state.filter_editor_window) {
        switch (state.devices->editor_type) {
        case devices::EditorType::EqFilters:
            return "EQ Filters Editor";
        case devices::EditorType::Fir:
            return "FIR Filter Editor";
        case devices::EditorType::Crossover:
            return "Crossover Editor";
        }
    }
    if (state.telemetry_window && window == *state.telemetry_window)
        return "Device Telemetry";
    return {};
}

} // namespace merovane::app
