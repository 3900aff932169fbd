// The recovery-mode update: what each RecoveryModeMessage does to a unit's
// state, the command it sends, and how the unit's answers end the command
// in flight. At most one action for the application and at most one export
// per message. GUI thread; logs under merovane::screen::recovery_mode.
#pragma once

#include "base/bytes.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "gui/screen/recovery_mode/message.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/unit_command.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::recovery_mode {

namespace action {
struct Menu {
    app::MenuAction action;
};
struct CopySupportAddress {};
struct Notify {
    std::string text;
};
} // namespace action
using RecoveryAction =
    std::variant<app::UnitCommand, action::Menu, action::CopySupportAddress, action::Notify>;

// One slot's image to export: the application shows the save dialog and
// writes the file; the outcome comes back as ProfileSavedToDisk.
struct ExportJob {
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::SerialNumber serial;
    dsp_protocol::ProfileId slot = dsp_protocol::ProfileId::iter()[0];
    std::shared_ptr<const base::Bytes> image;
    std::string stem;
};

struct RecoveryUpdateResult {
    std::optional<RecoveryAction> action;
    std::optional<ExportJob> export_job;
    // The key of the element that answers what the user just did, to be
    // scrolled into view (the restart's status under its button).
    std::optional<std::string> reveal = {};
};

// `file_dialog_open` is the application's one-file-dialog flag: an export
// starts only while it is clear, and sets it.
[[nodiscard]] RecoveryUpdateResult recovery_mode_update(RecoveryModeState& state,
                                                        RecoveryModeMessage message, Instant now,
                                                        bool& file_dialog_open);

// Starts a reflash with the carried image. Ignored while a reflash is in
// flight (a double click sends one upgrade), refused with a log line while
// another command runs; while a rebase is pending it offers the rebase
// instead; without a carried image it returns the error notification.
[[nodiscard]] std::optional<RecoveryAction> begin_reflash(RecoveryModeState& state, Instant now);
// Starts the five-step factory reset when nothing is in flight.
[[nodiscard]] std::optional<RecoveryAction> begin_factory_reset(RecoveryModeState& state,
                                                                Instant now);
// The restart: when nothing is in flight, closes the dialog and sends Reset.
[[nodiscard]] std::optional<RecoveryAction> begin_recovery_command(RecoveryModeState& state);
// The recovery image update, when nothing is in flight and an image is carried.
[[nodiscard]] std::optional<RecoveryAction> retry_rebase(RecoveryModeState& state);
// A failed or refused command, by the command in flight.
[[nodiscard]] std::optional<RecoveryAction>
on_recovery_command_failed(RecoveryModeState& state, Instant now, const std::string& error);

// The bytes to export for a slot: the profile the reset wrote there,
// serialised again, else the slot's raw bytes from the dump. None when the
// slot lies outside the dump (never for a whole flash).
[[nodiscard]] std::optional<base::Bytes> export_profile_bytes(const RecoveryModeState& state,
                                                              dsp_protocol::ProfileId slot);

// A unit that leaves mid factory reset or mid reflash can no longer show the
// failure in its dialog: the step's failure text (the disconnection, unless
// the step had already failed otherwise), or "Error: firmware upgrade
// failed: " and the reflash's error, for a notification, logged as the
// stopped command. None when neither was in flight, or the reflash had
// written its image.
[[nodiscard]] std::optional<std::string> interrupted_by_detach(const RecoveryModeState& state);

// "the device is busy", ...: a rejection as the user reads it.
[[nodiscard]] std::string_view rejection_text(dsp_device::session::CommandRejection reason);

// The text a failed factory-reset step leaves in the dialog.
[[nodiscard]] std::string factory_reset_failure_text(std::size_t step, const std::string& error);

} // namespace merovane::screen::recovery_mode
