/*
 * Turns what was read at connect into the DeviceState that normal mode starts from. It sets up the
 * profile slots from the reported slot states, works out whether the factory image has to be
 * rewritten, and picks the one prompt to show first. A rewrite begins at once only when nothing
 * more urgent is waiting; its command is then left in the state as deferred, not sent from here.
 * The same plan and a fallback image are also kept in the state for later use.
 */
#include "gui/screen/normal_mode/open_normal_mode.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "dsp_device/capability/firmware/bundle.h"
#include "dsp_device/device/factory_release.h"
#include "gui/screen/normal_mode/board_calibration.h"
#include "gui/unit/device_identity.h"
#include "gui/unit/log_notation.h"

#include <fmt/format.h>

namespace merovane::screen::normal_mode {
namespace {

using base::Overloaded;
using dsp_device::capability::firmware::RebaseImage;

constexpr std::string_view open_target = "merovane::screen::normal_mode";

std::string sector_text(std::uint32_t sector) {
    return fmt::format("{:#x}", sector);
}

// The factory image to rewrite at this connect: only for a recognised
// factory release the unit's firmware can no longer fall back to.
std::optional<RebaseImage> plan_factory_rebase(const dsp_device::session::AttachedUnit& unit,
                                               const std::optional<RebaseImage>& recovery) {
    const auto* release = unit.factory_release;
    const dsp_protocol::FwVersion firmware{unit.capabilities.major, unit.capabilities.minor};
    if (!release || dsp_device::device::viable_fallback(*release, firmware))
        return std::nullopt;
    const auto model = base::field("model", debug_text(unit.capabilities.model));
    const auto name = base::field("factory_release", release->name);
    if (!unit.capabilities.rebase) {
        base::info(open_target,
                   "Factory image is not a viable fallback for current firmware, but this "
                   "firmware has no rebase opcode; it is rewritten once the unit is upgraded",
                   model, name);
        return std::nullopt;
    }
    if (!unit.factory_fingerprint) {
        base::warn(open_target,
                   "Factory image recognised with no fingerprint to rebase against; leaving it "
                   "as it is",
                   model, name);
        return std::nullopt;
    }
    // The image is looked up by the unit's own first user sector, which is why a missing
    // fingerprint has to end the plan before this point.
    const auto sector = unit.factory_fingerprint->first_user_sector;
    auto image = dsp_device::capability::firmware::rebase_image_for(
        recovery, unit.capabilities.model, sector);
    if (!image) {
        base::info(open_target,
                   "Factory image is not a viable fallback for current firmware, but this build "
                   "carries no rebase image for it; leaving it as it is",
                   model, name, base::field("first_user_sector", sector_text(sector)));
        return std::nullopt;
    }
    base::info(open_target,
               "Factory image is not a viable fallback for current firmware; rewriting it to "
               "finish the update",
               model, name);
    return image;
}

} // namespace

// A slot with no reported state starts as Reading without a name. A valid one is also Reading,
// since its content is still to come, but its name is known already and the tab can show it.
ProfileSlot initial_slot(const std::optional<dsp_protocol::SlotState>& state) {
    if (!state)
        return slot::Reading{};
    using S = dsp_protocol::SlotState;
    // The visitor has no catch-all, so a new SlotState alternative fails to compile until it is
    // given a slot here.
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

// The order matters in three places: the plan and the fallback are made before the prompt is
// chosen, the prompt decides whether the plan starts, and the plan is copied into the state before
// it is moved into the deferred command.
DeviceState
open_normal_mode(dsp_protocol::SerialNumber serial, const dsp_device::session::AttachedUnit& unit,
                 const dsp_device::session::LoadedUnit& load, bool continue_upgrade,
                 std::span<const dsp_device::capability::firmware::FirmwareBundle> carried,
                 const std::optional<RebaseImage>& recovery) {
    ProfileSet profiles;
    // Expects load.slots to hold at least as many entries as the profile set has slots.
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

    auto plan = plan_factory_rebase(unit, recovery);
    // Looked up apart from the plan and without its viability test, so a unit can have a fallback
    // image while no rewrite is planned.
    std::optional<RebaseImage> fallback;
    if (unit.factory_fingerprint)
        fallback = dsp_device::capability::firmware::rebase_image_for(
            recovery, unit.capabilities.model, unit.factory_fingerprint->first_user_sector);
    const auto kind = modal::reset_required_on_connect(unit, fallback);

    // A plan waits behind any prompt and behind standby; it is kept for the
    // prompt's finish answer or planned again at the next connect.
    std::optional<NormalModeModal> initial;
    bool start_plan = false;
    // The first match wins. A unit that needs a restart and is also in standby gets the restart
    // prompt, and a plan starts only when none of the three cases before it applies.
    if (kind) {
        initial = dialog::ResetRequired{*kind};
    } else if (unit.requires_restart) {
        initial = dialog::ResetRequired{{modal::ResetRequired::RestartPending, false}};
    } else if (load.global_settings.in_standby) {
        if (plan)
            base::info(open_target,
                       "The unit's update needs finishing, but it is in standby; leaving the "
                       "factory rebase for the next connect",
                       base::field("serial_number", dsp_protocol::format_serial_number(serial)));
        initial = dialog::Standby{};
    } else if (plan) {
        initial = dialog::UpgradeInstalled{};
        start_plan = true;
    }

    // Stays 0 both when there is no connect summary and when the summary leaves the mode unset, so
    // those cases look the same as a mode reported as off.
    std::uint8_t overview = 0;
    if (load.connect_summary && load.connect_summary->overview_mode)
        overview = *load.connect_summary->overview_mode ? 1 : 0;
    DeviceState s =
        new_device_state(UnitInfo{serial, unit.capabilities, {}, 0}, std::move(profiles),
                         load.global_settings, overview, std::move(initial),
                         {bit_depth_unknown, sample_rate_unknown}, load.connect_summary);
    // These are copies: the plan itself is still needed for the log and the deferred command
    // below.
    s.rebase_plan = plan;
    s.fallback_image = fallback;
    // The carried sets are all Kestavo-8 firmware.
    if (unit.capabilities.model == dsp_protocol::Model::Kestavo8)
        s.carried_firmware.assign(carried.begin(), carried.end());
    // Without a summary the diagnostics are left as new_device_state() made them. A missing
    // calibration alone does not prevent them; a default one is used.
    if (load.connect_summary)
        s.connect_diagnostics = telemetry::connect_diagnostics_from(
            *load.connect_summary, load.calibration ? board_calibration_from(*load.calibration)
                                                    : telemetry::BoardCalibration{});
    // While this is set, start_firmware_upgrade() holds a requested upgrade instead of sending it.
    s.rebase_offered = modal::rebase_pending_at_connect(unit);
    s.fresh_connect = !continue_upgrade;
    s.announce_without_profiles =
        (kind && kind->kind == modal::ResetRequired::UpdateInProgress) || start_plan;
    // start_plan is set only in the branch that found a plan, so the plan can be read below
    // without another test.
    if (start_plan) {
        base::info(open_target, "Finishing the firmware upgrade: rewriting the factory image",
                   base::field("device", devices::debug_text(s.unit.identity())),
                   base::field("firmware_version",
                               debug_text(dsp_protocol::FwVersion{s.unit.capabilities.major,
                                                                  s.unit.capabilities.minor})),
                   base::field("after_upgrade", continue_upgrade),
                   base::field("first_user_sector", sector_text(plan->first_user_sector)),
                   base::field("len", plan->image.size()));
        // The rebase streams one image; a fresh connect shows it as the
        // second half of the upgrade it finishes.
        auto& rebasing = s.busy.emplace().kind.emplace<busy::Rebasing>();
        rebasing.bar.single_image = true;
        // After an upgrade made in this session continue_upgrade is true, so fresh_connect is
        // false and the bar is not split in two.
        rebasing.bar.two_half = s.fresh_connect;
        // Has to come after the log above, which reads the sector and size from the plan. The copy
        // in rebase_plan is not affected by the move.
        s.deferred_command = std::move(plan);
    }
    return s;
}

} // namespace merovane::screen::normal_mode
