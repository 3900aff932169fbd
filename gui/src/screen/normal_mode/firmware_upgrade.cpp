// Starting a firmware upgrade with the images the program carries. A build
// without carried images offers none, so nothing is ever sent then.
#include "dsp_device/capability/firmware/bundle.h"
#include "update_internal.h"

namespace merovane::screen::normal_mode {

using detail::device_field;
using detail::target;
namespace fw = dsp_device::capability::firmware;

namespace {

constexpr std::size_t upgrading_kind = 3;

// Returns a copy of the first carried bundle whose version equals the request, so of two bundles
// with the same version the earlier one counts. An empty list and a list without a match both give
// nullopt.
std::optional<fw::FirmwareBundle> carried_set(const DeviceState& s,
                                              dsp_protocol::FwVersion version) {
    for (const auto& set : s.carried_firmware)
        if (set.version == version)
            return set;
    return std::nullopt;
}

} // namespace

// Ends in one of three ways: a pending rebase holds the request, a version with no carried bundle
// gives an error notice, and otherwise the state turns busy and the upgrade command goes out. The
// first two return before busy or upgrade_in_flight is set here.
UpdateResult start_firmware_upgrade(DeviceState& s, dsp_protocol::FwVersion version, Instant now) {
    const std::string target_text = dsp_protocol::to_string(version);
    // This test comes before the bundle lookup, so a version is held without knowing yet whether a
    // bundle for it is carried.
    if (s.rebase_offered) {
        base::error(target,
                    "Not starting a firmware upgrade: a factory rebase is pending, and an upgrade "
                    "would erase the only bootable image; offering the rebase again, then the "
                    "upgrade",
                    device_field(s), base::field("target_version", target_text));
        s.held_upgrade = true;
        s.held_upgrade_target = version;
        detail::replace_modal(
            s, dialog::ResetRequired{{modal::ResetRequired::UpdateNotFinished,
                                      s.rebase_plan.has_value() || s.fallback_image.has_value()}});
        return {};
    }
    const auto& caps = s.unit.capabilities;
    const auto set = carried_set(s, version);
    if (!set) {
        base::warn(target, "No bundled firmware image for the requested upgrade target",
                   device_field(s), base::field("target_version", target_text));
        detail::replace_modal(s, dialog::FirmwareUpgrade{});
        return {action::Notify{"Error: no firmware image available for that upgrade"}, {}};
    }
    fw::UpgradeImages images = fw::upgrade_images(*set);
    const dsp_protocol::FwVersion from{caps.major, caps.minor};
    if (images.adsp)
        base::info(target, "Starting firmware upgrade", device_field(s),
                   base::field("model", debug_text(caps.model)),
                   base::field("from_version", dsp_protocol::to_string(from)),
                   base::field("to_version", target_text),
                   base::field("xu316_len", images.xu316.size()),
                   base::field("adsp_len", images.adsp->size()));
    else
        base::info(target, "Starting firmware upgrade", device_field(s),
                   base::field("model", debug_text(caps.model)),
                   base::field("from_version", dsp_protocol::to_string(from)),
                   base::field("to_version", target_text),
                   base::field("xu316_len", images.xu316.size()));
    UpgradeProgress progress;
    // Either capability is enough to select the phase-driven bar. With neither, progress is a
    // matter of time alone, counted from now against an expected duration.
    if (caps.upgrade_status || caps.announced_upgrade) {
        PhaseDriven driven;
        // The image must be present and not empty: an adsp image of 0 bytes is logged with
        // adsp_len 0 but leaves two_half false.
        driven.bar.two_half = images.adsp && !images.adsp->empty();
        progress = driven;
    } else {
        progress = TimedProgress::started(now, detail::expected_duration(s, upgrading_kind));
    }
    s.busy = BusyState{busy::Upgrading{std::move(progress)}, std::nullopt};
    s.last_upgrade_outcome.reset();
    s.upgrade_in_flight = true;
    s.upgrade_target = version;
    detail::replace_modal(s, dialog::UpgradeInstalled{});
    // The images are moved away here, so the log lines and two_half have to read them earlier.
    return send_command(s, dsp_device::session::command::Upgrade{std::move(images)});
}

} // namespace merovane::screen::normal_mode
