/*
 * Turns a DeviceError into the text shown to a user. to_string visits the variant and
 * DeviceErrorText supplies one overload for each kind of error. Several messages say what state
 * the device is in or whether to keep it powered, so an error may only be returned where its text
 * is true.
 */
#include "dsp_device/device/device_error.h"

#include "dsp_protocol/upgrade_status.h"

#include <fmt/format.h>

namespace dsp_device::device {
namespace {

// Prints without padding, so sector 0x00033000 reads as 0x33000.
std::string sector_text(std::uint32_t sector) {
    return fmt::format("0x{:X}", sector);
}

struct DeviceErrorText {
    std::string operator()(const DeviceError::Transport& e) const { return e.to_string(); }
    std::string operator()(const DeviceError::Decode& e) const {
        return "could not decode device response: " + e.text;
    }
    // Used in both directions: siggen_read_state returns it for a reply of the wrong size,
    // write_profile_blob for an image of the wrong size before sending.
    std::string operator()(const DeviceError::UnexpectedLength& e) const {
        return fmt::format("unexpected length: expected {}, got {}", e.expected, e.got);
    }
    // apply_setting and siggen_play return this before any request, so the device has not seen the
    // values.
    std::string operator()(const DeviceError::RefusedParameters& e) const {
        return "parameters the device would refuse: " + e.text;
    }
    std::string operator()(const DeviceError::RefusedSequence& e) const {
        return "sequence the device would refuse: " + e.error.to_string();
    }
    std::string operator()(DeviceError::NoCombinedUpgrade) const {
        return "device firmware predates the combined upgrade path and cannot receive an ADSP "
               "image";
    }
    // restore_settings returns this after a request that itself succeeded, when the settings read
    // back differ from the restore block.
    std::string operator()(DeviceError::SettingsRestoreDeclined) const {
        return "device declined the settings restore: the settings read back are not the "
               "defaults";
    }
    // Raised only for a link speed that was reported and is below high speed; an unreported speed
    // passes.
    std::string operator()(DeviceError::ReducedUsbSpeed) const {
        return "the DSP is connected at reduced USB speed - plug it directly into the computer "
               "with a different cable or port, not through a hub";
    }
    std::string operator()(DeviceError::UpgradeRefused) const {
        return "the firmware upgrade did not start - the device refused it and is unchanged; it "
               "is safe to try again";
    }
    // The failure code is the reason byte of the upgrade status, as passed on by
    // wait_upgrade_status. It selects both the description and the remedy.
    std::string operator()(DeviceError::UpgradeFailed e) const {
        // Code 11 means a pending recovery-image update blocked the upgrade.
        const char* remedy = e.failure == 11 ? "retry the recovery image update from Merovane"
                                             : "retry the upgrade from Merovane";
        return fmt::format("the firmware upgrade failed - {} - the DSP is still running its "
                           "previous firmware; do not power off, {}",
                           dsp_protocol::upgrade_failure_description(e.failure), remedy);
    }
    // The outcome is unknown at this point, so the text claims neither failure nor success.
    std::string operator()(DeviceError::UpgradeTimedOut) const {
        return "the device did not confirm the firmware upgrade's progress in time";
    }
    // reset_device gives this once the last retry has stalled as well.
    std::string operator()(DeviceError::RestartRefused) const {
        return "the device would not restart - it may still be writing to flash, or a previous "
               "firmware upgrade may need to be retried first";
    }
    // Comes from a Failed status found before a reset, so no reset request was sent.
    std::string operator()(DeviceError::UpgradeUnfinished) const {
        return "the last firmware upgrade did not finish - the DSP is still running its previous "
               "firmware; do not power off, retry the upgrade from Merovane";
    }
    std::string operator()(DeviceError::RecoveryImageRefused) const {
        return "the DSP refused the recovery image update - nothing was changed";
    }
    // An image sector of 0x33000 on a unit that reports no sector prints "0x33000" and "none".
    std::string operator()(const DeviceError::RecoveryImageSectorMismatch& e) const {
        return fmt::format("the recovery image is for a unit whose first user sector is {}, but "
                           "this unit reports {}; nothing was changed",
                           sector_text(e.image_sector),
                           e.unit_sector ? sector_text(*e.unit_sector) : std::string("none"));
    }
    std::string operator()(DeviceError::RecoveryImageFailed e) const {
        return fmt::format(
            "the recovery image update failed - {} - keep the DSP powered and try again",
            dsp_protocol::upgrade_failure_description(e.failure));
    }
    std::string operator()(DeviceError::RecoveryImageTimedOut) const {
        return "the DSP did not confirm the recovery image update's progress in time - keep it "
               "powered";
    }
    // 12288 bytes make three whole sectors; 10000 bytes make two with 1808 left over.
    std::string operator()(DeviceError::RecoveryImageSize e) const {
        return fmt::format("the recovery image is {} bytes, not a whole number of 4096-byte "
                           "sectors; nothing was changed",
                           e.bytes);
    }
    // The slot named is the one whose read failed first, not the one this error is reported for.
    std::string operator()(DeviceError::NotRead e) const {
        return fmt::format("not read: the read of {} failed first, and the reads queued behind "
                           "it were abandoned",
                           dsp_protocol::to_string(e.slot));
    }
};

} // namespace

std::string DeviceError::to_string() const {
    return std::visit(DeviceErrorText{}, error);
}

} // namespace dsp_device::device
