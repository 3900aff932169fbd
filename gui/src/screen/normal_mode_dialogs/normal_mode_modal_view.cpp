// Picks the open normal-mode dialog's builder.
#include "base/overloaded.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/reset_required_view.h"
#include "gui/screen/normal_mode_dialogs/normal_mode_dialogs.h"

namespace merovane::screen::modal {

// Filling the width matters as much as wrapping: a wrapped text that does not fill its width is
// given too little height and its last lines are lost.
NormalModeElement dialog_body_text(std::string text) {
    return ui::Elements<nm::NormalModeModalMessage>::text(std::move(text))
        .wrap()
        .color(dialog_text_color())
        .width(ui::Length::fill());
}

// The unit and the clock reach just the dialogs that draw something live, such as a progress bar.
// The others draw from what their own alternative holds.
NormalModeElement normal_mode_modal_view(const nm::NormalModeModal& dialog,
                                         const nm::DeviceState& unit, nm::Instant now) {
    namespace d = nm::dialog;
    using Msg = nm::NormalModeModalMessage;
    // There is no catch-all arm, so a dialog added to the variant fails to compile here until it
    // gets a builder.
    return std::visit(
        base::Overloaded{
            [&](const d::DeviceSettings& s) { return device_settings_dialog(s, unit.settings); },
            [&](const d::FirmwareUpgrade&) { return firmware_dialog(unit); },
            [&](const d::CopyProfile& c) { return copy_profile_dialog(c); },
            [&](const d::SignalGenerator& g) { return signal_generator_dialog(g); },
            [&](const d::UpgradeInstalled&) { return upgrade_dialog(unit, now); },
            [&](const d::SavingProfile&) { return saving_dialog(unit, now); },
            [&](const d::RepairingProfile&) { return repairing_dialog(unit, now); },
            [&](const d::ResetRequired& r) {
                // The normal-mode screen never offers the close button.
                return reset_required_view<Msg>(r.dialog, false, [](std::uint8_t m) {
                    // The shared view reports a press as a bare number. The cast gives it its
                    // meaning, so the numbering of ResetRequiredKind has to agree with the numbers
                    // that view sends.
                    return Msg(nm::modal_message::ResetRequired{
                        static_cast<nm::modal_message::ResetRequiredKind>(m)});
                });
            },
            [&](const d::Standby&) { return standby_dialog(); },
            [&](const d::UnstableFilters& u) { return unstable_filters_dialog(u); },
            [&](const d::UnappliedChanges&) { return unapplied_changes_dialog(); },
            [&](const d::ConfirmUpgrade& c) { return confirm_upgrade_dialog(c); },
            [&](const d::ProfileTooLarge& p) { return profile_too_large_dialog(p); },
        },
        dialog);
}

} // namespace merovane::screen::modal
