#include "gui/app/file_dialog_owner.h"

#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/device_state.h"
#include "ui/effects.h"

namespace merovane::app {

std::optional<devices::DeviceIdentity> addressed_unit(const Message& message) {
    // A recovery-mode unit's export is not followed: its image was taken
    // when the dialog opened, and the unit is in no normal-mode map.
    const auto* m = std::get_if<ForDevice>(&message);
    if (!m || !m->message ||
        std::holds_alternative<screen::recovery_mode::RecoveryModeMessage>(m->message->value))
        return std::nullopt;
    return m->identity;
}

ui::Task<Message>
follow_file_dialog_owner(AppState& state, bool was_open,
                         const std::optional<devices::DeviceIdentity>& addressed) {
    if (!state.file_dialog_open) {
        state.file_dialog_unit.reset();
        return {};
    }
    if (!was_open)
        state.file_dialog_unit = addressed;
    if (!state.file_dialog_unit ||
        screen::normal_mode::device_map_get(state.devices->units, *state.file_dialog_unit))
        return {};
    state.file_dialog_unit.reset();
    return ui::Task<Message>::fire(ui::effect::CloseFileDialogs{});
}

} // namespace merovane::app
