/*
 * Turns a RecoveryModeState into the recovery screen: a fixed menu bar, a scrollable stack of
 * sections and, when the state holds one, a dialog on top. The row functions reduce the state to
 * plain label and value pairs, the element helpers lay those out, and recovery_mode_view puts the
 * pieces together. Nothing here changes the state. Presses come back as RecoveryModeMessage
 * values, so a change becomes visible when the view is built again from a new state. Flash
 * contents are optional throughout, and each row function has its own answer for when they are
 * absent.
 */
#include "gui/screen/recovery_mode/recovery_mode_view.h"

#include "dsp_protocol/profile/parse_error.h"
#include "gui/dialogs/dialog_look.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"

#include <fmt/format.h>

namespace merovane::screen::recovery_mode {
namespace {

using RecoveryElements = ui::Elements<RecoveryModeMessage>;

const ui::Color screen_text = ui::Color::rgb8(235, 235, 235);
const ui::Color screen_secondary = ui::Color::rgb8(170, 174, 180);
const ui::Color screen_background = ui::Color::rgb8(18, 18, 18);
// Shared by info_rows and the firmware row, so values start at the same column in every section.
constexpr double label_width = 170;
// Wide enough for "Restart Device..." at every zoom (at small zooms a text
// takes relatively more room), so the action buttons line up and none is
// squeezed below its label.
constexpr double action_button_width = 160;
// Byte offset in the flash dump of the 256-byte page that hardware_rows reads. The page ends at
// 0x40000, so a dump must be at least that long for the read to stay in bounds.
constexpr std::size_t meta_page = 0x3FF00;

// Gives a text the light colour that the dark page needs. Text built directly through
// RecoveryElements has to set its colour itself.
ui::Element<RecoveryModeMessage> text(std::string t) {
    return RecoveryElements::text(std::move(t)).color(screen_text);
}

// Frames one titled block. Both the card and the column in it fill the width, so all sections come
// out equally wide whatever they contain.
ui::Element<RecoveryModeMessage> recovery_section(std::string title,
                                                  ui::Element<RecoveryModeMessage> content) {
    ui::ContainerStyle card;
    card.border_color = screen_text;
    card.border_width = 1;
    card.radius = 5;
    return RecoveryElements::container(
               RecoveryElements::column(
                   {RecoveryElements::text(std::move(title)).size(18).bold().color(screen_text),
                    content})
                   .spacing(20)
                   .width(ui::Length::fill()))
        .padding(ui::Padding::all(12))
        .width(ui::Length::fill())
        .style(card);
}

ui::Element<RecoveryModeMessage> info_rows(const std::vector<InfoRow>& rows) {
    auto column = RecoveryElements::column().spacing(6).width(ui::Length::fill());
    for (const auto& r : rows)
        // Where the label and the value's longest word do not fit side by
        // side (a large zoom in a narrow window), the value goes under it.
        column.push(RecoveryElements::row({text(r.label).width(ui::Length::fixed(label_width)),
                                           text(r.value).wrap().width(ui::Length::fill())})
                        .fold()
                        .spacing(8)
                        .width(ui::Length::fill()));
    return column;
}

// The button has a fixed width and the explanation takes what is left and wraps, so buttons in
// rows below each other line up when callers pass the same width. The key names the button, not
// the row, so it stays the same when rows around it appear or vanish.
ui::Element<RecoveryModeMessage> recovery_action_row(std::string explanation, std::string label,
                                                     double width, RecoveryModeMessage message,
                                                     std::string key) {
    return RecoveryElements::row({text(std::move(explanation)).wrap().width(ui::Length::fill()),
                                  RecoveryElements::button(std::move(label))
                                      .width(ui::Length::fixed(width))
                                      .on_press(std::move(message))
                                      .key(std::move(key))})
        .fold()
        .spacing(16)
        .align_y(ui::Align::Center)
        .width(ui::Length::fill());
}

gui_widget::MenuItem menu_item(std::string label, std::optional<app::MenuAction> action,
                               std::optional<std::string> shortcut = std::nullopt) {
    gui_widget::MenuItem i;
    i.label = std::move(label);
    i.shortcut = std::move(shortcut);
    // An entry without an action gets no message, which is how menu_bar marks a zoom step that is
    // not available.
    if (action)
        i.message = RecoveryModeMessage(message::Menu{std::move(*action)});
    return i;
}

// The application's menu, as on the main screen; the zoom entries stop at
// the zoom's limits.
ui::Element<RecoveryModeMessage> menu_bar(float zoom) {
    namespace menu = app::menu;
    gui_widget::MenuRecord r;
    r.entries.push_back(
        {"File",
         {menu_item("Preferences", menu::Preferences{}), gui_widget::MenuItem::make_separator(),
          menu_item("Exit", menu::Quit{})}});
    // At a zoom of 3.0 "Zoom In" has no action while "Zoom Out" still has one; at 0.1 it is the
    // other way round. Reset Zoom works at any value.
    r.entries.push_back(
        {"View",
         {menu_item("Zoom In",
                    zoom < 3.0F ? std::optional<app::MenuAction>(menu::ZoomIn{}) : std::nullopt,
                    "Ctrl + ="),
          menu_item("Zoom Out",
                    zoom > 0.1F ? std::optional<app::MenuAction>(menu::ZoomOut{}) : std::nullopt,
                    "Ctrl + -"),
          menu_item("Reset Zoom", menu::ResetZoom{})}});
    r.entries.push_back(
        {"Help",
         {menu_item("Visit Homepage...", menu::Website{}),
          menu_item("Show Safety Message", menu::SafetyInformation{}),
          menu_item("Check for Updates", menu::CheckForUpdates{}),
          gui_widget::MenuItem::make_separator(), menu_item("About", menu::About{})}});
    return gui_widget::placed_widget<gui_widget::MenuCore, RecoveryModeMessage>(std::move(r))
        .key("recovery-menu");
}

// The support address, a link inside the notice's last sentence.
const ui::Color link_color = ui::Color::rgb8(110, 160, 250);

ui::Element<RecoveryModeMessage> notice(const RecoveryModeState& s, std::string_view address) {
    // The wording hangs on startup_failed(), the same test that picks the heading in
    // recovery_mode_view, so the two must keep using it together or the title and the warning
    // would tell different stories.
    const std::string body =
        s.startup_failed()
            ? "Your DSP failed to start.\n\nYour device tried to start its DSP, got no response "
              "after several attempts, and fell back to this mode by itself. Nothing you did put "
              "it here.\n\nThe usual cause is firmware that did not install cleanly, so "
              "reflashing the firmware below is the thing to try first. The other functions here "
              "can result in data loss if used when they are not needed."
            : "Your DSP is in Recovery Mode.\n\nIncorrect use of these functions can result in "
              "data loss. They are primarily intended to be used to in case of emergencies only, "
              "for example if power is lost during a firmware update, leaving the firmware in a "
              "corrupted state.";
    // The warning, then the sentence with the address as a link, each a
    // paragraph of its own that wraps as a whole at any width: the link's
    // paragraph is short, so it can be scrolled into view whole however
    // tall the warning grows. Its first line is the blank one between them.
    return RecoveryElements::column(
               {RecoveryElements::text("Warning: " + body)
                    .color(screen_text)
                    .wrap()
                    .width(ui::Length::fill()),
                RecoveryElements::text_with_link("\nPlease contact us at ", std::string(address),
                                                 " for further assistance, if required.",
                                                 link_color, message::CopySupportAddress{})
                    .color(screen_text)
                    .wrap()
                    .width(ui::Length::fill())
                    .key("recovery-support-address")})
        .width(ui::Length::fill());
}

// Under the "Restart Device..." button, where the user looks after pressing
// "Restart", and brought into view then: why the actions wait, or that the
// restart did not come.
ui::Element<RecoveryModeMessage> restart_status(const RecoveryModeState& s) {
    // The caller has already asked for this text before adding the block; it is tested again here
    // so that the function also copes with a state that has nothing to say.
    const auto said = restart_status_text(s);
    auto column = RecoveryElements::column().spacing(8).width(ui::Length::fill());
    if (said)
        column.push(
            text(*said).wrap().width(ui::Length::fill()).key(std::string(restart_status_key)));
    // Null when no operation runs or when the running one is not a restart; in both cases no bar
    // is drawn.
    const auto* r = s.operation ? std::get_if<operation::Restart>(&*s.operation) : nullptr;
    // The bar runs from 0 to 1 and takes its time from drawn_at in the state, not from a clock. It
    // therefore moves only when the view is built with a later drawn_at, and the same state gives
    // the same picture.
    if (r && r->leaving)
        column.push(RecoveryElements::progress_bar(0, 1, r->leaving->fraction(s.drawn_at))
                        .width(ui::Length::fill())
                        .height(ui::Length::fixed(10))
                        .key("recovery-restart-progress"));
    return column;
}

// Maps each slot state to its wording. The last line takes Invalid for granted, and std::get
// throws if the variant holds something else, so a new alternative in DumpSlotState needs its own
// branch above it.
std::string slot_text(const dsp_protocol::DumpSlotState& slot) {
    using S = dsp_protocol::DumpSlotState;
    if (const auto* v = std::get_if<S::Valid>(&slot.value))
        return v->factory_default ? "Valid (Factory default)" : "Valid (Customised)";
    if (std::holds_alternative<S::RepairableFromBackup>(slot.value))
        return "Damaged - your device will repair it from its backup (about 45 seconds)";
    if (std::holds_alternative<S::EmptyOrDamaged>(slot.value))
        return "Empty or damaged - no backup on the device";
    return "Invalid (" + dsp_protocol::to_string(std::get<S::Invalid>(slot.value).error) + ")";
}

} // namespace

// The one place that decides whether there is a restart status at all: recovery_mode_view adds the
// block under the buttons only when this returns a text. A restart in progress is tested first, so
// it hides an earlier missed one.
std::optional<std::string> restart_status_text(const RecoveryModeState& s) {
    if (s.restarting())
        return std::string(
            "Your device is restarting. Reflash, Factory Reset and Restart Device wait until it "
            "has gone and come back.");
    if (s.restart_missed)
        return std::string(
            "Your device accepted the restart but did not restart. The actions below work again: "
            "turn the device off and on again, or restart it once more.");
    return std::nullopt;
}

// Model and serial number come from the state and are always shown. The other two rows need the
// flash dump and stay "Unknown" without it.
std::vector<InfoRow> hardware_rows(const RecoveryModeState& s) {
    std::vector<InfoRow> rows{
        {"Model:", std::string(dsp_protocol::to_string(s.model))},
        {"Serial number:", dsp_protocol::format_serial_number(s.serial)},
    };
    std::string encoder = "Unknown";
    std::string feedback = "Unknown";
    if (s.load) {
        const auto page = s.load->dump.bytes().subspan(meta_page, 256);
        // The page is trusted only when its last byte is zero; otherwise both values stay
        // "Unknown".
        if (page[255] == 0) {
            const std::uint8_t e = page[9];
            // A value outside the two known ones is shown with its number, so a byte of 7 reads
            // "Invalid (7)".
            encoder = e == 0 ? "v1" : e == 1 ? "v2" : fmt::format("Invalid ({})", e);
            const std::uint8_t f = page[10];
            // Unlike the encoder byte, an unexpected value here falls back to "Unknown" and its
            // number is not shown.
            feedback = f == 0 ? "No" : f == 1 ? "Yes" : "Unknown";
        }
    }
    rows.push_back({"Encoder version:", encoder});
    rows.push_back({"DSP feedback:", feedback});
    return rows;
}

// Notice and rows are filled independently, and the view shows whichever is not empty. An
// unfinished page gives both, a committed or legacy one only rows, a backup or unreadable one only
// a notice. With neither a read-back nor a load both stay empty.
SettingsSection settings_section(const RecoveryModeState& s) {
    SettingsSection out;
    std::optional<SettingsSnapshot> values;
    // Settings read back from the device win over the dump, and the dump's verdict is then not
    // looked at, so no notice appears beside them.
    if (s.settings_read_back) {
        values = snapshot_of(*s.settings_read_back);
    } else if (s.load) {
        // There is no default branch: a verdict added to the enum would leave the section without
        // rows and without a notice until it gets a case here.
        switch (dsp_protocol::check_boot_meta_pages(s.load->dump)) {
        // A legacy page is finished and reads like a committed one; only
        // the unfinished and unusable pages need a word of explanation.
        case dsp_protocol::BootMetaVerdict::Committed:
        case dsp_protocol::BootMetaVerdict::Legacy:
            values = snapshot_from_dump(s.load->dump);
            break;
        case dsp_protocol::BootMetaVerdict::BackupValid:
            out.notice = "These settings could not be read back reliably, so they are not "
                         "shown.\n\nA verified backup of them is stored on your device, and it "
                         "will restore them by itself the next time it starts.";
            break;
        case dsp_protocol::BootMetaVerdict::Unfinished:
            out.notice = "These settings were never marked as finished, which is normal on an "
                         "older unit. Your device will tidy that up by itself the next time it "
                         "starts.";
            values = snapshot_from_dump(s.load->dump);
            break;
        case dsp_protocol::BootMetaVerdict::Unreadable:
            out.notice = "These settings could not be read, and there is no backup of them on "
                         "your device.\n\nIt is running on its built-in defaults for now, and will "
                         "refuse to change any setting until it has been restarted.";
            break;
        }
    }
    // Only the label and the current text are taken over; the factory value and the differs flag
    // of each comparison are not used in this section.
    if (values)
        for (const auto& row : compare_with_defaults(*values))
            out.rows.push_back({row.label, row.current});
    return out;
}

// Gives one row per profile id, in the order of the ids. Ids start at 1, so profile 1 reads
// slots[0].
std::vector<InfoRow> profile_rows(const RecoveryModeState& s) {
    std::vector<InfoRow> rows;
    for (auto id : dsp_protocol::ProfileId::iter())
        rows.push_back({dsp_protocol::to_string(id) + ":", slot_text(s.slots[id.value() - 1U])});
    return rows;
}

// Returns no rows unless the load carries boot metadata, and recovery_mode_view leaves the whole
// section out when the list is empty.
std::vector<InfoRow> adsp_boot_rows(const RecoveryModeState& s) {
    if (!s.load || !s.load->boot_meta)
        return {};
    const auto& b = *s.load->boot_meta;
    using dsp_protocol::ActiveBootstream;
    using dsp_protocol::BootMetaState;
    // Only Bootstream1 and Unknown are named; whatever else the enum holds is shown as "2".
    const std::string active = b.active_bootstream == ActiveBootstream::Bootstream1 ? "1"
                               : b.active_bootstream == ActiveBootstream::Unknown   ? "unreadable"
                                                                                    : "2";
    const std::string meta = b.state == BootMetaState::Committed ? "committed"
                             : b.state == BootMetaState::Legacy
                                 ? "legacy (migrated on the next ADSP boot)"
                                 : "unreadable (the page's two verification reads disagreed)";
    // Both bootstreams are reported in the same words whichever one is active, so a bad CRC on the
    // inactive one shows up too.
    const auto crc = [](bool ok) { return std::string(ok ? "CRC valid" : "CRC not valid"); };
    return {{"Active bootstream:", active},
            {"Boot metadata:", meta},
            {"Bootstream 1:", crc(b.bootstream_1_crc_valid)},
            {"Bootstream 2:", crc(b.bootstream_2_crc_valid)}};
}

// Assembles the screen from top to bottom. The section bodies that depend on the state are built
// first, as columns that can take further rows, and are then put into their cards in a fixed
// order.
ui::Element<RecoveryModeMessage> recovery_mode_view(const RecoveryModeState& s, float zoom,
                                                    std::string_view support_address) {
    auto settings = settings_section(s);
    auto settings_body = RecoveryElements::column().spacing(12).width(ui::Length::fill());
    // An empty notice or row list is not pushed, as an empty child would still cost the column's
    // spacing.
    if (!settings.notice.empty())
        settings_body.push(text(settings.notice).wrap().width(ui::Length::fill()));
    if (!settings.rows.empty())
        settings_body.push(info_rows(settings.rows));

    // Factory Reset is offered on every unit, so this column is never empty.
    auto reset_rows =
        RecoveryElements::column(
            {recovery_action_row("Revert settings and profiles to their factory defaults",
                                 "Factory Reset...", action_button_width,
                                 message::OpenFactoryReset{}, "recovery-factory-reset")})
            .spacing(12)
            .width(ui::Length::fill());
    // Units without the reset capability get no restart button, as the action depends on it.
    if (s.capabilities.reset)
        reset_rows.push(recovery_action_row("Restart your device in Normal Mode",
                                            "Restart Device...", action_button_width,
                                            message::OpenRestartDevice{}, "recovery-restart"));
    // Last in its section, so nothing above it moves when it comes and goes.
    if (restart_status_text(s))
        reset_rows.push(restart_status(s));

    // The flexible space between the version and the button pushes the button to the right edge,
    // where it lines up with the action buttons of the Reset section.
    auto firmware = RecoveryElements::row({text("Version:").width(ui::Length::fixed(label_width)),
                                           text(dsp_protocol::to_string(s.firmware)),
                                           RecoveryElements::horizontal_space(),
                                           RecoveryElements::button("Reflash...")
                                               .width(ui::Length::fixed(action_button_width))
                                               .on_press(message::OpenReflash{})
                                               .key("recovery-reflash")})
                        .fold()
                        .spacing(8)
                        .align_y(ui::Align::Center)
                        .width(ui::Length::fill());

    auto profiles = RecoveryElements::column(
                        {info_rows(profile_rows(s)), RecoveryElements::button("Export...")
                                                         .on_press(message::OpenExportProfiles{})
                                                         .key("recovery-export")})
                        .spacing(12)
                        .width(ui::Length::fill());

    auto sections =
        RecoveryElements::column(
            {RecoveryElements::text(s.startup_failed() ? "DSP Startup Failed" : "Recovery Mode")
                 .size(26)
                 .bold()
                 .color(screen_text)
                 .key("recovery-heading"),
             notice(s, support_address), recovery_section("Hardware", info_rows(hardware_rows(s))),
             recovery_section("Firmware", firmware), recovery_section("Settings", settings_body),
             recovery_section("Profiles", profiles), recovery_section("Reset", reset_rows)})
            .spacing(16)
            .padding(ui::Padding::all(16))
            .width(ui::Length::fill());
    // Appended after the fixed sections, so its presence does not shift any of them.
    if (auto boot = adsp_boot_rows(s); !boot.empty())
        sections.push(recovery_section("ADSP Boot", info_rows(boot)));

    // The screen is its own dark page over the whole area it is given, so
    // its light texts never stand on whatever lies behind it.
    ui::ContainerStyle page;
    page.background = screen_background;
    // Only the sections sit inside the scrollable, so the menu bar stays in place while the page
    // moves under it.
    auto screen =
        RecoveryElements::container(
            RecoveryElements::column(
                {menu_bar(zoom), RecoveryElements::scrollable(sections)
                                     .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
                                     .width(ui::Length::fill())
                                     .height(ui::Length::fill())})
                .width(ui::Length::fill())
                .height(ui::Length::fill()))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .style(page)
            .key("recovery-page");
    // Left empty when the state has no modal, and the modal wrapper below then gets no dialog to
    // show over the screen.
    std::optional<ui::Element<RecoveryModeMessage>> dialog;
    // The dialog speaks its own message type. Mapping wraps each of its messages in
    // message::Modal, so the whole screen sends a single type and the receiver can tell dialog
    // input from page input.
    if (s.modal)
        dialog = recovery_modal_view(*s.modal, s).map([](RecoveryModalMessage m) {
            return RecoveryModeMessage(message::Modal{m});
        });
    return RecoveryElements::modal(screen, dialog)
        .style(ui::ScrollableStyleFn(screen::modal::slim_scroll_style))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::screen::recovery_mode
