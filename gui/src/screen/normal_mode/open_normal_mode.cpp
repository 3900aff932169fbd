#include "gui/screen/normal_mode/open_normal_mode.h"

#include "base/overloaded.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "gui/screen/normal_mode/board_calibration.h"

namespace merovane::screen::normal_mode {
namespace {

using base::Overloaded;

} // namespace

ProfileSlot initial_slot(const std::optional<dsp_protocol::SlotState>& state) {
    if (!state)
        return slot::Reading{};
    using S = dsp_protocol::SlotState;
    return std::visit(
        Overloaded{
            [](const S::Valid& v) -> ProfileSlot { return slot::Reading{v.name}; },
            [](const S::Empty&) -> ProfileSlot { return slot::Empty{}; },
            [](const S::Repairable&) -> ProfileSlot { return slot::Damaged{}; },
            [](const S::Unreadable&) -> ProfileSlot {
                return slot::Unreadable{"the unit reports the slot unreadable", std::nullopt};
            },
        },
        state->value);
}

DeviceState
open_normal_mode(dsp_protocol::SerialNumber serial, const dsp_device::session::AttachedUnit& unit,
                 const dsp_device::session::LoadedUnit& load, bool continue_upgrade,
                 std::span<const dsp_device::capability::firmware::FirmwareBundle> carried) {
    ProfileSet profiles;
    for (std::size_t i = 0; i < profiles.slots.size(); ++i)
        profiles.slots[i] = initial_slot(load.slots[i]);
    profiles.model = unit.capabilities.model;
    profiles.firmware = {unit.capabilities.major, unit.capabilities.minor};
    profiles.per_channel_enable =
        dsp_device::capability::capabilities_for(unit.capabilities.model,
                                                 {unit.capabilities.major, unit.capabilities.minor})
            .profile_format_v2;
    profiles.demo = false;
    profiles.shown_slot = load.global_settings.active_profile;

    std::optional<dsp_device::capability::firmware::RebaseImage> fallback;
    if (unit.factory_fingerprint)
        fallback = dsp_device::capability::firmware::bundled_rebase_images(
            unit.model, unit.factory_fingerprint->first_user_sector);
    const auto kind = modal::reset_required_on_connect(unit, fallback);

    std::optional<NormalModeModal> initial;
    if (kind)
        initial = dialog::ResetRequired{*kind};
    else if (unit.requires_restart)
        initial = dialog::ResetRequired{{modal::ResetRequired::RestartPending, false}};
    else if (load.global_settings.in_standby)
        initial = dialog::Standby{};

    std::uint8_t overview = 0;
    if (load.connect_summary && load.connect_summary->overview_mode)
        overview = *load.connect_summary->overview_mode ? 1 : 0;
    DeviceState s =
        new_device_state(UnitInfo{serial, unit.capabilities, {}, 0}, std::move(profiles),
                         load.global_settings, overview, std::move(initial),
                         {bit_depth_unknown, sample_rate_unknown}, load.connect_summary);
    s.fallback_image = fallback;
    // The carried sets are all Kestavo-8 firmware.
    if (unit.capabilities.model == dsp_protocol::Model::Kestavo8)
        s.carried_firmware.assign(carried.begin(), carried.end());
    if (load.connect_summary)
        s.connect_diagnostics = telemetry::connect_diagnostics_from(
            *load.connect_summary, load.calibration ? board_calibration_from(*load.calibration)
                                                    : telemetry::BoardCalibration{});
    s.rebase_offered = modal::rebase_pending_at_connect(unit);
    s.fresh_connect = !continue_upgrade;
    s.announce_without_profiles = kind && kind->kind == modal::ResetRequired::UpdateInProgress;
    return s;
}

} // namespace merovane::screen::normal_mode
