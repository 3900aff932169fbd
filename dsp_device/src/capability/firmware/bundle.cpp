#include "dsp_device/capability/firmware/bundle.h"

#include "bundle_table.h"
#include "dsp_device/capability/capabilities.h"

#include <algorithm>

namespace dsp_device::capability::firmware {
namespace {

using dsp_protocol::FwVersion;
using dsp_protocol::Model;

// The build's images, checked once: they are immutable for the life of the
// program, so one verdict holds for every later call.
const CheckedImages& checked_bundled_images() {
    static const CheckedImages checked = check_carried_images(bundled_carried_images());
    return checked;
}

} // namespace

UpgradeImages upgrade_images(const FirmwareBundle& bundle) {
    UpgradeImages images;
    images.xu316.assign(bundle.xu316.begin(), bundle.xu316.end());
    if (bundle.adsp)
        images.adsp.emplace(bundle.adsp->begin(), bundle.adsp->end());
    return images;
}

std::optional<FirmwareBundle> firmware_for(std::span<const FirmwareBundle> kestavo8_sets,
                                           Model model, FwVersion firmware) {
    if (model != Model::Kestavo8)
        return std::nullopt;
    // Firmware that may take an ADSP image in its upgrade is brought to 1.9
    // in one step; older firmware goes to 1.1 first.
    const bool combined = capabilities_for(model, firmware).combined_upgrade;
    const std::uint8_t target_minor = combined ? 9 : 1;
    const bool older =
        firmware.major == 0 || (firmware.major == 1 && firmware.minor < target_minor);
    if (!older)
        return std::nullopt;
    const FwVersion target{1, target_minor};
    const auto set = std::find_if(kestavo8_sets.begin(), kestavo8_sets.end(),
                                  [&](const FirmwareBundle& b) { return b.version == target; });
    // A missing candidate is never replaced by another set: the other one
    // would be the wrong step for this unit.
    if (set == kestavo8_sets.end())
        return std::nullopt;
    return *set;
}

std::optional<RebaseImage> rebase_image_for(const std::optional<RebaseImage>& recovery, Model model,
                                            std::uint32_t first_user_sector) {
    if (model != Model::Kestavo8 || first_user_sector != recovery_first_user_sector || !recovery ||
        recovery->first_user_sector != first_user_sector)
        return std::nullopt;
    return recovery;
}

std::span<const FirmwareBundle> bundled_firmwares(Model model) {
    if (model != Model::Kestavo8)
        return {};
    return checked_bundled_images().kestavo8_sets;
}

std::optional<FirmwareBundle> bundled_firmware_for(Model model, FwVersion firmware) {
    return firmware_for(bundled_firmwares(model), model, firmware);
}

std::optional<RebaseImage> bundled_rebase_images(Model model, std::uint32_t first_user_sector) {
    return rebase_image_for(checked_bundled_images().recovery, model, first_user_sector);
}

} // namespace dsp_device::capability::firmware
