/*
 * Decodes the fixed-length reply that reports the progress of a firmware upgrade, and turns its
 * failure codes into text. The decoder checks length and state before it fills in a status, and a
 * caller can pass the status's reason byte to the description lookup.
 */
#include "dsp_protocol/upgrade_status.h"

#include <array>
#include <fmt/format.h>

namespace dsp_protocol {

namespace {

// Descriptions of failure codes 1 to 11, in code order.
constexpr std::array<std::string_view, 11> failure_descriptions = {
    "the data-phase watchdog fired, or the host went away",
    "a bulk packet was the wrong length",
    "the erase failed or timed out",
    "a flash page write failed",
    "the ADSP bootstream's CRC read-back did not match",
    "there was not enough room in the boot partition",
    "an internal failure",
    "the rebase image's loader does not match this unit's (wrong first user sector or a "
    "different loader build)",
    "the upgrade slot is not valid, upgrade first",
    "the factory image does not fit under this unit's first user sector",
    "an upgrade was refused because a recovery-image update is pending; retry that first",
};

} // namespace

base::Result<UpgradeStatus, std::string> decode_upgrade_status(base::ByteSpan reply) {
    if (reply.size() != upgrade_status_length)
        return base::Err(fmt::format("UsbGetFirmwareUpgradeStatus reply is {} bytes, expected {}",
                                     reply.size(), upgrade_status_length));
    // The state byte is bounded by the text table before the cast below, so a decoded state can
    // index that table.
    if (reply[0] >= upgrade_state_texts.size())
        return base::Err(fmt::format("UsbGetFirmwareUpgradeStatus reported state {}, which this "
                                     "library has no value for",
                                     reply[0]));
    base::ByteReader reader(reply);
    const std::uint8_t flags = reply[7];
    UpgradeStatus status;
    status.state = static_cast<UpgradeState>(reply[0]);
    status.reason = reply[1];
    // The word occupies bytes 2 to 5, which the length check covers, so the result is unwrapped
    // without a test.
    status.status_word = reader.u32_at(2).value();
    status.attempt = reply[6];
    // Bit 0 gives the kind, bits 2 and 3 the half, and bit 4 the pending flag. Flags 0x15
    // therefore mean Rebase, half 1 and a pending rebase.
    status.kind = (flags & 0x01) != 0 ? UpgradeKind::Rebase : UpgradeKind::Upgrade;
    status.half = static_cast<ImageHalf>((flags >> 2) & 0x03);
    status.rebase_pending = (flags & 0x10) != 0;
    return status;
}

std::string_view upgrade_failure_description(std::uint8_t reason) {
    // Code 0 has no table entry, so code 1 maps to index 0 and code 11 to index 10; 12 and above
    // get the fallback text.
    if (reason == 0 || reason > failure_descriptions.size())
        return "an unrecognised failure";
    return failure_descriptions[reason - 1];
}

} // namespace dsp_protocol
