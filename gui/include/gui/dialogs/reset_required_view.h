// The reset-required prompt's element: its title, texts and controls for
// each kind, in the dialog frame. One copy per message type: `to_msg`
// turns a ResetRequiredMessage value (0 Dismiss, 1 Retry, 2 RetryFinish,
// 3 FinishLater) into the caller's message.
#pragma once

#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/dialogs/reset_required.h"

#include <cstdint>
#include <string>

namespace merovane::screen::modal {

namespace reset_required_message {
// These values are a contract with the caller's `to_msg`, which receives the bare byte, so
// renumbering one here without its counterpart there would turn a button into a different action.
inline constexpr std::uint8_t dismiss = 0;
inline constexpr std::uint8_t retry = 1;
inline constexpr std::uint8_t retry_finish = 2;
inline constexpr std::uint8_t finish_later = 3;
} // namespace reset_required_message

// `closable`: the recovery-mode form, whose RestartPending has a title and
// "×".
template <class Msg, class ToMsg>
ui::Element<Msg> reset_required_view(ResetRequiredDialog prompt, bool closable, ToMsg to_msg) {
    using E = ui::Elements<Msg>;
    namespace m = reset_required_message;
    // Filling the width makes the text wrap at the panel's inner edge: 350 less 24 of padding on
    // each side leaves 302.
    const auto body = [](std::string text) {
        return E::text(std::move(text)).wrap().color(dialog_text_color()).width(ui::Length::fill());
    };
    // `modal_header` takes the column by value and returns it extended, so its result is assigned
    // back, and it must run before any body text is pushed or the title would land below it.
    auto column = E::column().spacing(24).width(ui::Length::fill());
    float width = notice_width;
    switch (prompt.kind) {
    case ResetRequired::RestartPending:
        // The only use of `closable`. With it, "×" and Escape both send dismiss; without it the
        // notice has neither title nor control.
        if (closable)
            column = modal_header<Msg>(column, "Restart Required", to_msg(m::dismiss));
        column.push(body("Your device is pending a restart following a firmware upgrade.\n\nPlease "
                         "turn your device off and then on again for the process to complete."));
        break;
    case ResetRequired::RestartRequired:
        // The flag picks who restarts the unit: set, the user must power-cycle it; clear, it
        // restarts by itself. Either way the notice has no button.
        column.push(body(prompt.flag
                             ? "Firmware installed. Please turn your device off and then on again, "
                               "and keep it connected to Merovane to finish the upgrade."
                             : "Firmware installed. Your device is restarting itself and will "
                               "reconnect in a moment to finish the upgrade. Keep it connected."));
        break;
    case ResetRequired::UpgradeFailed:
        column.push(
            body("There was an error whilst upgrading the firmware.\n\nDo not turn your DSP "
                 "off - it is still running its previous firmware. Retry the upgrade from "
                 "Merovane."));
        column.push(retry_button<Msg>(to_msg(m::retry)));
        break;
    case ResetRequired::UpgradeInterrupted:
        // No close message is passed, so the header has no "×" and Retry is the one control.
        column = modal_header<Msg>(column, "Upgrade Interrupted");
        column.push(
            body("The last upgrade was interrupted. Retry now. Do not turn the device off."));
        column.push(retry_button<Msg>(to_msg(m::retry)));
        break;
    case ResetRequired::UpdateNotFinished:
        column = modal_header<Msg>(column, "Update Not Finished");
        column.push(body("The last update did not finish. Retry now. Do not turn the device off."));
        // The flag says a rebase image is available. Without one a retry could not finish the
        // update, so text takes the button's place.
        if (prompt.flag)
            column.push(retry_button<Msg>(to_msg(m::retry_finish)));
        else
            column.push(body("This version of Merovane cannot finish it. Update Merovane, then "
                             "reconnect the device."));
        break;
    case ResetRequired::UpdateNotFinishedDeviceRunning:
        width = standard_width;
        column = modal_header<Msg>(column, "Update Not Finished");
        column.push(body("The update could not be finished. The device is running normally. Retry "
                         "now, or leave it and Merovane will finish it next time the device "
                         "connects. Do not turn the device off."));
        // The cancelling button keeps its default label "Cancel" but sends finish_later, so Escape
        // postpones the update and never starts a retry.
        column.push(cancel_confirm_row<Msg>(to_msg(m::finish_later), "Retry",
                                            to_msg(m::retry_finish), narrow_button_width));
        break;
    case ResetRequired::FirmwareUpgradeNeeded:
        column = modal_header<Msg>(column, "Firmware Upgrade Needed");
        column.push(body("The last update did not finish, and the firmware needs installing again "
                         "first. Retry the upgrade now. Do not turn the device off."));
        // Sends retry, not retry_finish, because the firmware has to be installed again before the
        // update can be finished.
        column.push(retry_button<Msg>(to_msg(m::retry)));
        break;
    case ResetRequired::UpdateInProgress:
        column = modal_header<Msg>(column, "Update In Progress");
        column.push(body("An update is in progress on this device. Keep it powered."));
        break;
    }
    // The width is an upper limit: in a narrower window the panel shrinks and its texts wrap
    // further.
    return modal_frame<Msg>(column, width);
}

} // namespace merovane::screen::modal
