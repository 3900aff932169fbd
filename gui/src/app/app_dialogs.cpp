/*
 * Builds the application's modal dialogs as element trees from the current state. The builders
 * keep nothing between views: what a control shows comes from the arguments, and what the user
 * does leaves as a message. Each dialog is written in a small message type of its own, such as
 * bool for a confirmation, and follows one pattern: modal_header starts a column, content is
 * pushed below it, and modal_frame encloses the result at a set width. app_modal_view picks the
 * builder for the dialog that is open and maps its messages into ModalMessage, so the builders
 * need not know about one another.
 */
#include "gui/app/app_dialogs.h"

#include "gui/app/device_selector.h"
#include "gui/app/self_update_dialog_view.h"
#include "gui/app/ui_styles.h"
#include "gui/devices/devices.h"
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/screen/modal/about_view.h"
#include "gui/screen/modal/third_party_notices.h"
#include "gui/self_update/update_dialog_content.h"
#include "gui/self_update/version.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"

#include <array>
#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

namespace pm = app::preferences_message;
namespace app_modal = app::modal_message;

// Templated on the message type because an element can only be pushed into a column of the same
// type, even when, like this text, it publishes nothing.
template <class Msg>
ui::Element<Msg> body_text(std::string text) {
    return ui::Elements<Msg>::text(std::move(text)).wrap().color(dialog_text_color());
}

// A label on the left and its control at the right end of the row; in a
// dialog too narrow for both, the control goes under its label.
ui::Element<app::PreferencesMessage> preference_row(std::string label,
                                                    ui::Element<app::PreferencesMessage> control) {
    using E = ui::Elements<app::PreferencesMessage>;
    // The container takes all the width the label leaves, and its end alignment is what puts the
    // control at the right edge. Without the fill it would sit directly after the label.
    return E::row({E::text(std::move(label)).wrap().color(dialog_text_color()),
                   E::container(control).width(ui::Length::fill()).align_x(ui::Align::End)})
        .fold()
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

// The levels offered, in the order the pick list shows them.
constexpr std::array<config::LogLevel, 6> log_levels{
    config::LogLevel::Default, config::LogLevel::Trace, config::LogLevel::Debug,
    config::LogLevel::Info,    config::LogLevel::Warn,  config::LogLevel::Error};

// The enum's numeric value is the index, so the labels must stay in the order of its enumerators:
// value 2 reads "Debug". A value past the end, say 9, falls back to "Default" instead of reading
// outside the array; a negative one becomes huge in the cast and ends there too.
std::string log_level_label(config::LogLevel level) {
    static constexpr std::array<std::string_view, 6> labels{"Default", "Trace", "Debug",
                                                            "Info",    "Warn",  "Error"};
    const auto i = static_cast<std::size_t>(level);
    return std::string(i < labels.size() ? labels[i] : labels[0]);
}

// Marks demo units so that a sentence naming both kinds keeps them apart, as in "demo X and X" for
// a demo and a physical unit of the same model X.
std::string unit_name(const devices::DeviceIdentity& id) {
    const std::string model(dsp_protocol::to_string(id.model));
    return id.is_demo() ? "demo " + model : model;
}

// A yes-or-no dialog whose whole answer is one value: Msg(false) for cancel and Msg(true) for
// confirm. Msg must therefore be constructible from bool. The header gets no close message, so the
// answers come from the two buttons, and the confirming one has the destructive look because it
// discards something.
template <class Msg>
ui::Element<Msg> confirmation(std::string_view title, std::string body, std::string confirm) {
    using E = ui::Elements<Msg>;
    auto column = modal_header<Msg>(E::column(), title);
    column.push(body_text<Msg>(std::move(body)));
    column.push(cancel_confirm_row<Msg>(Msg(false), std::move(confirm), Msg(true),
                                        narrow_button_width, ConfirmLook::Destructive));
    return modal_frame<Msg>(column.spacing(24).align_x(ui::Align::Center), standard_width);
}

// Every attached physical unit, in the selector's order, units in
// recovery mode included.
std::vector<AboutUnit> about_units(const app::AppState& state) {
    // Walking the sorted keys, rather than the unit maps, is what gives the list the selector's
    // order.
    std::vector<AboutUnit> units;
    for (const auto& id : app::sorted_device_keys(state)) {
        if (id.is_demo())
            continue;
        // A unit running normally is looked up by its full identity. Once found it is added and
        // the recovery lookup is skipped, so one key gives at most one entry.
        if (const auto* unit = normal_mode::device_map_get(state.devices->units, id)) {
            units.push_back({id, {unit->unit.capabilities.major, unit->unit.capabilities.minor}});
            continue;
        }
        // Recovery units are kept by serial number alone. A key found in neither map is left out,
        // since there are no capabilities to read a version from.
        if (auto r = state.devices->recovery_units.find(id.serial);
            r != state.devices->recovery_units.end())
            units.push_back({id, {r->second.capabilities.major, r->second.capabilities.minor}});
    }
    return units;
}

// Messages are mapped twice. The inner view's messages become ApplicationUpdate, the type the
// header's close message already has, so both fit into one column; the framed dialog is then
// mapped as a whole to ModalMessage.
ui::Element<app::ModalMessage> update_dialog(const self_update::UpdateDialogState& state) {
    using Msg = app_modal::ApplicationUpdate;
    using E = ui::Elements<Msg>;
    // Closing from the header is sent as one of the update dialog's own messages, so it is handled
    // together with those from the content.
    auto column = modal_header<Msg>(E::column().width(ui::Length::fill()), "Merovane Update",
                                    Msg{app::UpdateDialogClose{}});
    column.push(app::self_update_dialog_view(state).map(
        [](app::SelfUpdateDialogMessage m) { return Msg{std::move(m)}; }));
    return modal_frame<Msg>(column.spacing(24), standard_width).map([](Msg m) {
        return app::ModalMessage(std::move(m));
    });
}

} // namespace

// Shows the settings as they are passed in and changes none of them. Each control publishes the
// wanted value as a message, and the dialog shows it once it is rebuilt from settings that contain
// it.
ui::Element<app::PreferencesMessage> preferences_dialog(const config::App& settings) {
    using E = ui::Elements<app::PreferencesMessage>;
    auto column = modal_header<app::PreferencesMessage>(E::column(), "Application Preferences",
                                                        app::PreferencesMessage(pm::Close{}));
    // The pick list's callback is type-erased, so it must put a complete PreferencesMessage into
    // the std::any. A bare SetLogLevel would be a different type, and a std::any gives its value
    // back only as the exact type stored.
    auto picks = gui_widget::make_pick_list(
        std::vector<config::LogLevel>(log_levels.begin(), log_levels.end()),
        std::optional(settings.log_level), log_level_label,
        [](config::LogLevel l) { return std::any(app::PreferencesMessage(pm::SetLogLevel{l})); });
    // 100 px holds the widest level, "Default", with the handle and padding.
    picks.width = ui::Length::fixed(100);
    // The togglers have empty labels of their own because preference_row draws the label. The keys
    // tell the controls apart by name rather than by their place in the column.
    auto rows =
        E::column({preference_row("Check for updates on startup:",
                                  E::toggler("", settings.check_for_updates_on_startup)
                                      .key("check-for-updates")
                                      .on_toggle([](bool v) {
                                          return app::PreferencesMessage(
                                              pm::SetCheckForUpdatesOnStartup{v});
                                      })),
                   preference_row("Show safety message on startup:",
                                  E::toggler("", settings.show_safety_message_on_startup)
                                      .key("show-safety-message")
                                      .on_toggle([](bool v) {
                                          return app::PreferencesMessage(
                                              pm::SetShowSafetyMessageOnStartup{v});
                                      })),
                   preference_row(
                       "Log level:",
                       gui_widget::placed_widget<gui_widget::PickListCore, app::PreferencesMessage>(
                           std::move(picks))
                           .key("log-level"))})
            .spacing(18)
            .width(ui::Length::fill());
    column.push(rows);
    return modal_frame<app::PreferencesMessage>(column.spacing(24), standard_width);
}

// The safety text with its acknowledging button and the startup choice. The header is given no
// close message, so the button is the way this dialog offers to acknowledge the text.
ui::Element<app::CautionMessage> safety_caution_dialog(bool show_on_startup) {
    using E = ui::Elements<app::CautionMessage>;
    auto column = modal_header<app::CautionMessage>(E::column(), "Caution");
    struct Section {
        const char* heading;
        const char* text;
    };
    // Static because it is a table of string literals that never changes; its size also drives the
    // loop below, so adding a section means changing only the array and its count.
    static constexpr std::array<Section, 4> sections{{
        {"Tweeter Protection",
         "Always use an in-line capacitor to protect your tweeter from potential damage. "
         "High-frequency drivers are particularly vulnerable to damage from power transients and "
         "misrouted audio signals when connected directly to power amplifiers."},
        {"Power Sequencing", "Always follow the correct startup and shutdown procedure to prevent "
                             "equipment damage."},
        {"Startup Sequence", "1. Turn on your DSP device and source components first\n"
                             "2. Turn on power amplifiers last"},
        {"Shutdown Sequence", "1. Turn off power amplifiers first\n"
                              "2. Turn off your DSP device and source components last"},
    }};
    // Zero spacing keeps each heading directly on its text. The gaps between sections are explicit
    // spacers instead.
    auto text = E::column().spacing(0).width(ui::Length::fill());
    // A spacer follows every section but the last: four sections get three, after indexes 0, 1 and
    // 2. One after index 3 would add 20 px above the button row.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        text.push(E::text(sections[i].heading).bold().color(dialog_text_color()));
        text.push(body_text<app::CautionMessage>(sections[i].text));
        // The blank line between paragraphs.
        if (i + 1 < sections.size())
            text.push(E::space(ui::Length::shrink(), ui::Length::fixed(20)));
    }
    column.push(text);
    // The small spacer and the row form one child of the outer column, so the column's 16 px
    // spacing is applied once above them and the 5 px are added to it.
    column.push(E::column({E::space(ui::Length::shrink(), ui::Length::fixed(5)),
                           E::row({E::button("I Understand")
                                       .key("understood")
                                       .style(plain_button_style)
                                       .on_press(app::CautionMessage::Understood),
                                   E::horizontal_space(),
                                   E::checkbox("Always show on startup", show_on_startup)
                                       .key("always-show")
                                       .on_toggle([](bool on) {
                                           // CautionMessage is used here as plain enumerators
                                           // without a payload, so the new state of the check box
                                           // is expressed by choosing one of two values.
                                           return on ? app::CautionMessage::ShowOnStartupOn
                                                     : app::CautionMessage::ShowOnStartupOff;
                                       })})
                               // In a narrow dialog the check box goes under the button.
                               .fold()
                               .align_y(ui::Align::Center)
                               .width(ui::Length::fill())})
                    .width(ui::Length::fill()));
    return modal_frame<app::CautionMessage>(column.spacing(16), wide_width);
}

// The notices are far longer than a dialog, so they scroll inside a box of fixed height. The
// scrollable fills that box; without the fixed bound around it, its fill height would have nothing
// definite to fill. The text takes the full width so that it wraps there and only vertical
// scrolling is needed.
ui::Element<LicencesClose> third_party_licenses_dialog() {
    using E = ui::Elements<LicencesClose>;
    auto column = modal_header<LicencesClose>(E::column(), "Third-Party Licenses", LicencesClose{});
    column.push(E::container(E::scrollable(E::text(std::string(third_party_notices()))
                                               .wrap()
                                               .color(dialog_text_color())
                                               .width(ui::Length::fill()))
                                 .vertical()
                                 .style(ui::ScrollableStyleFn(slim_scroll_style))
                                 .width(ui::Length::fill())
                                 .height(ui::Length::fill())
                                 .key("licences-text"))
                    .width(ui::Length::fill())
                    .height(ui::Length::fixed(licences_list_height)));
    return modal_frame<LicencesClose>(column.spacing(16), licences_width);
}

// The wording speaks of a demo unit, so this is meant for closing a demo; true means close it.
ui::Element<bool> device_modified_dialog(dsp_protocol::Model model) {
    return confirmation<bool>(
        "Device Modified",
        fmt::format("This demo {} has been modified.\n\nAre you sure you wish to close it?",
                    dsp_protocol::to_string(model)),
        "Close");
}

// Writes the question asked before exit. The units are joined as a list in prose: two give "A and
// B", three give "A, B and C". The sentence needs at least one unit to name.
std::string unsaved_changes_text(const std::vector<devices::DeviceIdentity>& units) {
    std::string names;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The separator is written before each name but the first, and the last name gets " and ".
        // With three units, index 1 gets a comma and index 2, where i + 1 equals 3, gets " and ".
        if (i > 0)
            names += i + 1 == units.size() ? " and " : ", ";
        names += unit_name(units[i]);
    }
    // A single physical unit decides the wording for the whole list, since its changes are the
    // ones described as unsaved. Only a list made up entirely of demos gets the milder sentence.
    bool any_physical = false;
    for (const auto& id : units)
        any_physical = any_physical || !id.is_demo();
    // Only the demo sentence has the units as its subject, so only there does the verb follow the
    // count: "Your demo X has modifications." but "Your demo X and demo Y have modifications."
    std::string text =
        any_physical ? "You have unsaved changes for your " + names + "."
                     : "Your " + names + (units.size() == 1 ? " has" : " have") + " modifications.";
    return text + "\n\nAre you sure you wish to exit Merovane?";
}

ui::Element<bool> unsaved_changes_dialog(const std::vector<devices::DeviceIdentity>& units) {
    return confirmation<bool>("Unsaved Changes", unsaved_changes_text(units), "Exit");
}

// The header's close and the OK button send the same empty message, as there is nothing to decide.
// The text is copied into a string, so the element does not depend on the storage behind the view.
ui::Element<ConnectionProblemClose> connection_problem_dialog(std::string_view text) {
    using Msg = ConnectionProblemClose;
    using E = ui::Elements<Msg>;
    auto column = modal_header<Msg>(E::column(), "Connection Problem", Msg{});
    column.push(body_text<Msg>(std::string(text)));
    column.push(button_row<Msg>({dialog_button<Msg>("OK", Msg{}, narrow_button_width).key("ok")}));
    return modal_frame<Msg>(column.spacing(24).align_x(ui::Align::Center), standard_width);
}

// One dialog with two forms. While the update runs the user is only told to keep the unit powered;
// once the unit has failed to return, the text adds what to check and the dialog can be closed.
ui::Element<UpdateNoticeClose> update_in_progress_dialog(UpdateNoticeForm form) {
    using Msg = UpdateNoticeClose;
    using E = ui::Elements<Msg>;
    const bool closable = form == UpdateNoticeForm::NotReconnected;
    // Without a close message the header offers no way to dismiss the notice, so the in-progress
    // form stays until the application's state changes, for instance when the unit comes back.
    auto column = modal_header<Msg>(E::column(), "Update In Progress",
                                    closable ? std::optional(Msg{}) : std::nullopt);
    column.push(body_text<Msg>(
        closable ? "The device has not reconnected. Keep it powered and check its USB cable. If "
                   "it still does not appear, contact support."
                 : "An update is in progress on this device. Keep it powered."));
    return modal_frame<Msg>(column.spacing(24), notice_width);
}

// Turns the open dialog into an element. Dialog data comes from `dialog`, and what is shared with
// the rest of the application, such as the config, the units and the selection, from `state`.
ui::Element<app::ModalMessage> app_modal_view(const app::AppModal& dialog,
                                              const app::AppState& state) {
    using M = app::ModalMessage;
    // The generic lambda is compiled once for each alternative, and `if constexpr` keeps only the
    // branch for that type, so a branch may use members that the other dialogs lack. The final
    // else takes whatever alternative is left and reads its timed_out, so a new dialog type needs
    // its own branch above it.
    return std::visit(
        [&](const auto& d) -> ui::Element<M> {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, app::modal::Preferences>)
                return preferences_dialog(state.config.app).map([](app::PreferencesMessage m) {
                    // The wrapper records which dialog the message came from. The same is done in
                    // the other branches, which is how a bare bool from two different
                    // confirmations stays distinguishable.
                    return M(app_modal::Preferences{std::move(m)});
                });
            else if constexpr (std::is_same_v<D, app::modal::About>)
                return about_view(d, about_units(state), state.selected_device,
                                  app::style::ui_text_input_style(app::style::read_only_field_style,
                                                                  app::style::Theme::dark()))
                    .map([](app::AboutMessage m) { return M(app_modal::About{std::move(m)}); });
            else if constexpr (std::is_same_v<D, app::modal::ThirdPartyLicenses>)
                return third_party_licenses_dialog().map(
                    [](LicencesClose) { return M(app_modal::ThirdPartyLicenses{}); });
            else if constexpr (std::is_same_v<D, app::modal::SafetyCaution>)
                return safety_caution_dialog(state.config.app.show_safety_message_on_startup)
                    .map([](app::CautionMessage m) { return M(app_modal::SafetyCaution{m}); });
            else if constexpr (std::is_same_v<D, app::modal::ApplicationUpdate>)
                return update_dialog(*d.dialog);
            else if constexpr (std::is_same_v<D, app::modal::DeviceModified>)
                return device_modified_dialog(d.model).map(
                    [](bool close) { return M(app_modal::DeviceModified{close}); });
            else if constexpr (std::is_same_v<D, app::modal::UnsavedChanges>)
                return unsaved_changes_dialog(d.units).map(
                    [](bool exit) { return M(app_modal::UnsavedChanges{exit}); });
            else if constexpr (std::is_same_v<D, app::modal::ConnectionProblem>)
                return connection_problem_dialog(d.text).map(
                    [](ConnectionProblemClose) { return M(app_modal::ConnectionProblem{}); });
            else if constexpr (std::is_same_v<D, app::modal::UpdateInProgress>)
                return update_in_progress_dialog(UpdateNoticeForm::InProgress)
                    .map([](UpdateNoticeClose) { return M(app_modal::DeviceNotReconnected{}); });
            else
                return update_in_progress_dialog(d.timed_out ? UpdateNoticeForm::NotReconnected
                                                             : UpdateNoticeForm::InProgress)
                    .map([](UpdateNoticeClose) { return M(app_modal::DeviceNotReconnected{}); });
        },
        dialog);
}

} // namespace merovane::screen::modal
