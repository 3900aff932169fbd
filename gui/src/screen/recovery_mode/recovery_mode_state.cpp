/*
 * Builds the state the recovery screen starts from, out of the attached unit, the flash contents
 * loaded from it and the firmware images carried with the application. Factory images are looked
 * up first, because the choice of opening dialog depends on the rebase image. Slot classification
 * comes last, since it reads the model and the load already stored in the state.
 */
#include "gui/screen/recovery_mode/recovery_mode_state.h"

#include "dsp_device/session/session_event.h"

namespace merovane::screen::recovery_mode {

namespace firmware = dsp_device::capability::firmware;

std::optional<firmware::FirmwareBundle>
reflash_image_for(std::span<const firmware::FirmwareBundle> sets, dsp_protocol::Model model,
                  const dsp_device::capability::Capabilities& caps) {
    if (model != dsp_protocol::Model::Kestavo8)
        return std::nullopt;
    // Without an exact version match there is no image: a set that is merely newer or older is not
    // substituted.
    const auto wanted = reflash_version(caps);
    for (const auto& set : sets)
        if (set.version == wanted)
            return set;
    return std::nullopt;
}

// A unit with combined_upgrade gets FwVersion{1, 9}, any other FwVersion{1, 1}.
dsp_protocol::FwVersion reflash_version(const dsp_device::capability::Capabilities& caps) {
    return dsp_protocol::FwVersion{1, static_cast<std::uint8_t>(caps.combined_upgrade ? 9 : 1)};
}

CarriedFirmware bundled_carried_firmware() {
    CarriedFirmware carried;
    const auto sets = firmware::bundled_firmwares(dsp_protocol::Model::Kestavo8);
    carried.kestavo8_sets.assign(sets.begin(), sets.end());
    carried.recovery = firmware::bundled_rebase_images(dsp_protocol::Model::Kestavo8,
                                                       firmware::recovery_first_user_sector);
    return carried;
}

void classify_slot(RecoveryModeState& state, dsp_protocol::ProfileId slot) {
    // Profile ids count from 1 and the arrays from 0, so slot 1 lives at index 0.
    const std::size_t i = slot.value() - 1U;
    // With no load there is nothing to classify, and the slot keeps the value it had.
    if (!state.load)
        return;
    const auto& known = state.slot_profiles[i];
    state.slots[i] = dsp_protocol::classify_dump_slot(state.load->dump, state.model, slot,
                                                      known ? &*known : nullptr);
}

RecoveryModeState open_recovery_mode(dsp_protocol::SerialNumber serial,
                                     const dsp_device::session::AttachedUnit& unit,
                                     std::shared_ptr<const dsp_device::session::RecoveryLoad> load,
                                     std::uint8_t mode_byte, const CarriedFirmware& carried) {
    RecoveryModeState s;
    s.serial = serial;
    if (unit.factory_fingerprint)
        s.rebase_image = firmware::rebase_image_for(carried.recovery, unit.model,
                                                    unit.factory_fingerprint->first_user_sector);
    // The dialog derived from the unit and its rebase image wins; a pending restart is announced
    // only when that yields nothing.
    if (auto kind = modal::reset_required_on_connect(unit, s.rebase_image))
        s.modal = dialog::ResetRequired{*kind};
    else if (unit.requires_restart)
        s.modal = dialog::ResetRequired{
            modal::ResetRequiredDialog{modal::ResetRequired::RestartPending, false}};
    s.capabilities = unit.capabilities;
    s.firmware = unit.firmware;
    s.model = unit.model;
    s.mode_byte = mode_byte;
    s.rebase_pending = modal::rebase_pending_at_connect(unit);
    s.reflash_image = reflash_image_for(carried.kestavo8_sets, unit.model, unit.capabilities);
    for (auto& slot : s.slots)
        slot.value = dsp_protocol::DumpSlotState::Valid{true};
    s.load = std::move(load);
    // Must follow the move of the load and the model assignment above, as classify_slot reads both
    // from the state.
    for (auto id : dsp_protocol::ProfileId::iter())
        classify_slot(s, id);
    return s;
}

} // namespace merovane::screen::recovery_mode
