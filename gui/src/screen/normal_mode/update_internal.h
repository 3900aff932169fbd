// What the parts of the normal-mode update share: the log target, the
// settings mirror, the busy-record operations and the handlers each part
// adds to the dispatch.
#pragma once

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/normal_mode/profile_limit_notation.h"
#include "gui/screen/normal_mode/update.h"
#include "gui/unit/log_notation.h"

#include <string>
#include <string_view>

namespace merovane::screen::normal_mode::detail {

inline constexpr std::string_view target = "merovane::screen::normal_mode";

using base::Overloaded;

// The `device` field of every event of this screen.
[[nodiscard]] base::Field device_field(const DeviceState& state);
[[nodiscard]] base::Field slot_field(dsp_protocol::ProfileId slot);

// Copies a settings report into the mirrors and opens or closes the standby
// dialog.
void settings_changed(DeviceState& state, const dsp_protocol::GlobalSettings& settings);

// Replaces the open dialog.
void open_modal(DeviceState& state, NormalModeModal modal);
void close_modal(DeviceState& state);
template <class D>
[[nodiscard]] D* open_dialog_as(DeviceState& state) {
    return state.modal ? std::get_if<D>(&*state.modal) : nullptr;
}

// The expected duration of a busy record of kind `kind`, never below 250 ms.
[[nodiscard]] std::chrono::nanoseconds expected_duration(const DeviceState& state,
                                                         std::size_t kind);
void record_busy_duration(DeviceState& state, Instant now);
void finish_busy_state(DeviceState& state, Instant now, OperationOutcome outcome);

// Operations in flight.
[[nodiscard]] UpdateResult command_result(DeviceState& state, message::CommandResult& m,
                                          Instant now);
[[nodiscard]] UpdateResult command_rejected(DeviceState& state, const message::CommandRejected& m,
                                            Instant now);
[[nodiscard]] UpdateResult upgrade_phase(DeviceState& state, const message::UpgradePhase& m);
[[nodiscard]] UpdateResult animation_tick(DeviceState& state, Instant now);
[[nodiscard]] UpdateResult start_repair(DeviceState& state, dsp_protocol::ProfileId slot,
                                        Instant now);
[[nodiscard]] UpdateResult flush_held_settings(DeviceState& state);
// A setting change; held back while a profile operation is pending.
[[nodiscard]] UpdateResult send_setting(DeviceState& state,
                                        dsp_device::capability::Setting setting);

// Dialogs.
[[nodiscard]] UpdateResult open_from_controls(DeviceState& state, ControlsKind kind,
                                              std::uint8_t argument);
[[nodiscard]] UpdateResult modal_message(DeviceState& state, NormalModeModalMessage& m,
                                         Instant now);
void signal_generator_reported(DeviceState& state,
                               const std::optional<dsp_device::capability::SiggenState>& reported);
// "Finish the upgrade": rewrites the factory image.
[[nodiscard]] UpdateResult finish_upgrade(DeviceState& state);

// Saving.
// Drops the data of an open UnstableFilters dialog and opens `modal`.
void replace_modal(DeviceState& state, NormalModeModal modal);
[[nodiscard]] UpdateResult refuse_conversion(const std::vector<editor::ProfileLimitError>& errors);
// The profile a save of the slot writes: the edited values converted and
// checked against the unit's limits.
[[nodiscard]] base::Result<dsp_protocol::DeviceProfile, std::vector<editor::ProfileLimitError>>
profile_to_write(const editor::ProfileEditor& editor, const ProfileSet& profiles);

// Profile edits of a loaded slot.
[[nodiscard]] UpdateResult editor_message(DeviceState& state, EditorMessage& m,
                                          bool& file_dialog_open, Instant now);

} // namespace merovane::screen::normal_mode::detail
