#include "gui/screen/recovery_mode/recovery_mode_state.h"

#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/session/session_event.h"

namespace merovane::screen::recovery_mode {

RecoveryModeState open_recovery_mode(dsp_protocol::SerialNumber serial,
                                     const dsp_device::session::AttachedUnit& unit,
                                     std::shared_ptr<const dsp_device::session::RecoveryLoad> load,
                                     std::uint8_t mode_byte) {
    RecoveryModeState s;
    s.serial = serial;
    if (unit.factory_fingerprint)
        s.rebase_image = dsp_device::capability::firmware::bundled_rebase_images(
            unit.model, unit.factory_fingerprint->first_user_sector);
    if (auto kind = modal::reset_required_on_connect(unit, s.rebase_image))
        s.prompt = *kind;
    else if (unit.requires_restart)
        s.prompt = modal::ResetRequiredDialog{modal::ResetRequired::RestartPending, false};
    s.capabilities = unit.capabilities;
    s.firmware = unit.firmware;
    s.model = unit.model;
    s.mode_byte = mode_byte;
    s.rebase_pending = modal::rebase_pending_at_connect(unit);
    if (load) {
        for (auto id : dsp_protocol::ProfileId::iter())
            s.slots[id.value() - 1U] =
                dsp_protocol::classify_dump_slot(load->dump, unit.model, id, nullptr);
    }
    s.load = std::move(load);
    return s;
}

void recovery_mode_update(RecoveryModeState& state, RecoveryModeMessage message) {
    if (auto* r = std::get_if<message::CommandResult>(&message))
        state.last_outcome = std::move(r->outcome);
    else if (auto* j = std::get_if<message::CommandRejected>(&message))
        state.last_rejection = j->reason;
}

} // namespace merovane::screen::recovery_mode
