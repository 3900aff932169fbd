// The firmware the build carries and which of it a unit is offered: the
// upgrade sets and the recovery image for the rebase. Nothing is offered
// unless it passed its checks; a build without a firmware folder offers
// nothing at all, so no placeholder can ever reach a real unit.
#pragma once

#include "dsp_device/capability/firmware/carried_images.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_protocol/types/fw_version.h"
#include "dsp_protocol/types/model.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace dsp_device::capability::firmware {

// One firmware image set: installing it brings a unit to `version`. Views
// static data; never owns.
struct FirmwareBundle {
    std::span<const std::uint8_t> xu316;
    std::optional<std::span<const std::uint8_t>> adsp;
    dsp_protocol::FwVersion version;
};

// What the upgrade command is given for `bundle`: copies of its images.
[[nodiscard]] UpgradeImages upgrade_images(const FirmwareBundle& bundle);

// The carried images that passed their checks: the Kestavo-8 sets in
// ascending version order and the recovery image.
struct CheckedImages {
    std::vector<FirmwareBundle> kestavo8_sets;
    std::optional<RebaseImage> recovery;
};

// Checks every carried image and keeps those that pass. Every image's bytes
// must match their recorded SHA-256: a mismatch means the build itself is
// broken and stops the program ("carried firmware image does not match its
// recorded SHA-256"). Then each image must have its exact size; the recovery
// container, exchanged back in a scratch copy, must also have the loader
// layout with all three CRCs matching. An image that fails is logged at error
// level and not offered, and neither is the set it belongs to.
[[nodiscard]] CheckedImages check_carried_images(const CarriedImages& carried);

// The set a unit of `model` running `firmware` is offered among `kestavo8_sets`:
// the 1.9 set for a unit whose firmware may take an ADSP image in its upgrade,
// the 1.1 set otherwise, and only for a unit older than that set. None for a
// Kestavo-4, for a unit already there, or when the set is not in the table.
[[nodiscard]] std::optional<FirmwareBundle>
firmware_for(std::span<const FirmwareBundle> kestavo8_sets, dsp_protocol::Model model,
             dsp_protocol::FwVersion firmware);

// `recovery` when the unit is a Kestavo-8 whose first user sector is the one
// the image is built for; none otherwise.
[[nodiscard]] std::optional<RebaseImage>
rebase_image_for(const std::optional<RebaseImage>& recovery, dsp_protocol::Model model,
                 std::uint32_t first_user_sector);

// The build's own carried images, checked once on first use (which may
// therefore stop the program, as above). These never fail otherwise.

// The carried sets of `model`, ascending; empty for a Kestavo-4 and in a
// build without a firmware folder.
[[nodiscard]] std::span<const FirmwareBundle> bundled_firmwares(dsp_protocol::Model model);

// The carried set a unit is offered (firmware_for over the build's sets).
[[nodiscard]] std::optional<FirmwareBundle> bundled_firmware_for(dsp_protocol::Model model,
                                                                 dsp_protocol::FwVersion firmware);

// The carried recovery image for a unit reporting `first_user_sector` in its
// factory fingerprint (rebase_image_for over the build's image).
[[nodiscard]] std::optional<RebaseImage> bundled_rebase_images(dsp_protocol::Model model,
                                                               std::uint32_t first_user_sector);

} // namespace dsp_device::capability::firmware
