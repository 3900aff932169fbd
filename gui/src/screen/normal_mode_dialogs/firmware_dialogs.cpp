// The Firmware dialog (the unit's version, the recommended upgrade and the
// other carried versions) and the confirmation before an upgrade starts.
#include "dsp_device/capability/firmware/bundle.h"
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"

#include <fmt/format.h>

namespace merovane::screen::modal {
namespace {

using Msg = nm::NormalModeModalMessage;
using E = ui::Elements<Msg>;
namespace mm = nm::modal_message;
using dsp_protocol::FwVersion;

// The text is also part of the widget keys of the other-version buttons, so a new format changes
// those keys too.
std::string version_label(FwVersion v) {
    return fmt::format("v{}.{}", v.major, v.minor);
}

// This is the version the unit reports in its capabilities; the upgrade choices below are all
// measured against it.
FwVersion unit_version(const nm::DeviceState& unit) {
    return {unit.unit.capabilities.major, unit.unit.capabilities.minor};
}

// The flag separates the two uses of this message: false carries a chosen version, while the
// dialog's close action sends true with an empty version.
Msg choose(FwVersion v) {
    return mm::FirmwareUpgrade{false, v};
}

// A press only sends the chosen version; nothing is installed from here.
NormalModeElement upgrade_button(FwVersion v, std::string key) {
    return E::button("Upgrade to " + version_label(v))
        .padding(ui::Padding::xy(5, 10))
        .style(plain_button_style)
        .key(std::move(key))
        .on_press(choose(v));
}

} // namespace

// Returns nothing for a demo unit, or when firmware_for finds no bundle for the model and running
// version. The result decides both what the main button offers and which version the list of
// others leaves out.
std::optional<FwVersion> recommended_upgrade(const nm::DeviceState& unit) {
    if (unit.unit.is_demo())
        return std::nullopt;
    const auto bundle = dsp_device::capability::firmware::firmware_for(
        unit.carried_firmware, unit.unit.capabilities.model, unit_version(unit));
    if (!bundle)
        return std::nullopt;
    return bundle->version;
}

std::vector<FwVersion> other_carried_versions(const nm::DeviceState& unit,
                                              std::span<const FwVersion> carried,
                                              std::optional<FwVersion> recommended) {
    std::vector<FwVersion> out;
    if (unit.unit.is_demo())
        return out;
    const FwVersion current = unit_version(unit);
    // Firmware that cannot take a combined image may only go to 1.1 first.
    const bool full_upgrade_allowed = unit.unit.capabilities.combined_upgrade;
    for (const FwVersion v : carried) {
        // The running version and older ones are dropped, so no reinstall or downgrade is offered.
        // The recommended version is dropped because it already has the main button.
        if (v <= current || (recommended && v == *recommended))
            continue;
        // A unit limited in this way and already at 1.1 is offered nothing here, since the check
        // above has removed 1.1.
        if (!full_upgrade_allowed && v != FwVersion{1, 1})
            continue;
        out.push_back(v);
    }
    return out;
}

NormalModeElement firmware_dialog(const nm::DeviceState& unit) {
    auto column = modal_header<Msg>(E::column().spacing(12).width(ui::Length::fill()), "Firmware",
                                    Msg(mm::FirmwareUpgrade{true, {}}));
    const auto recommended = recommended_upgrade(unit);
    // Both forms share one key, as they fill the same place. The one without an upgrade has no
    // press handler, so pressing it sends nothing.
    auto button = recommended ? upgrade_button(*recommended, "firmware-upgrade")
                              : E::button("No Upgrade Available")
                                    .padding(ui::Padding::xy(5, 10))
                                    .style(plain_button_style)
                                    .key("firmware-upgrade");
    column.push(
        E::row({E::text("Firmware Version:").color(dialog_text_color()), E::horizontal_space(),
                E::text(version_label(unit_version(unit)))
                    .color(dialog_text_color())
                    .key("firmware-version"),
                button})
            .spacing(12)
            .align_y(ui::Align::Center)
            .width(ui::Length::fill()));
    // other_carried_versions takes a span of plain versions, so they are copied out of the bundles
    // into a vector that stays alive during the call.
    std::vector<FwVersion> carried;
    for (const auto& b : unit.carried_firmware)
        carried.push_back(b.version);
    const auto others = other_carried_versions(unit, carried, recommended);
    // Without this check the heading would stand over an empty row, as for a demo unit.
    if (!others.empty()) {
        auto buttons = E::row().spacing(6);
        // The version in each key tells the buttons apart.
        for (const auto v : others)
            buttons.push(upgrade_button(v, "firmware-other-" + version_label(v)));
        column.push(
            E::column(
                {E::text("Other versions this build carries").size(13).color(dialog_text_color()),
                 buttons})
                .spacing(8)
                .key("firmware-others"));
    }
    return modal_frame<Msg>(column, wide_width);
}

// The text names `dialog.target`, but the answer carries only yes or no, so the version to install
// must be taken from the dialog's state.
NormalModeElement confirm_upgrade_dialog(const nm::dialog::ConfirmUpgrade& dialog) {
    auto column =
        modal_header<Msg>(E::column().spacing(24).width(ui::Length::fill()), "Upgrade Firmware");
    column.push(dialog_body_text(
        "Merovane will install " + version_label(dialog.target) +
        " on this device, which takes a few seconds. Don't unplug the device or quit "
        "while it's running."));
    // Whether a power cycle is needed is decided before the dialog opens; here the flag only adds
    // the paragraph.
    if (dialog.restart_note)
        column.push(
            dialog_body_text("You will need to turn your device off and on again afterwards, using "
                             "the power switch on the back, before you can carry on working.")
                .key("power-cycle-note"));
    column.push(dialog_body_text("Any unsaved changes in the editor will be lost."));
    // Both answers are the same message type: false for cancel, true for going ahead.
    column.push(cancel_confirm_row<Msg>(mm::ConfirmUpgrade{false}, "Upgrade",
                                        Msg(mm::ConfirmUpgrade{true}), narrow_button_width,
                                        ConfirmLook::ChangesUnit));
    return modal_frame<Msg>(column, standard_width);
}

} // namespace merovane::screen::modal
