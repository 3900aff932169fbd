// The factory firmware releases whose image fingerprints this program knows,
// so that the open can name the factory image a unit reports, and whether
// that image is still a fallback the unit's firmware can live with.
#pragma once

#include "dsp_protocol/types/fw_version.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dsp_device::device {

struct FactoryRelease {
    std::string_view name; // "v1.5", "v1.6"
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    std::uint32_t first_user_sector = 0;
    // Carried with the release; no operation reads them.
    std::array<std::uint8_t, 2> extra{};
    // The newest firmware this factory image can take over from: a unit
    // that falls back to it from a newer firmware loses what that firmware
    // stored, so the image must be rewritten to finish the upgrade.
    dsp_protocol::FwVersion fallback_until;
};

// The two known releases, oldest first. Static; never changes.
[[nodiscard]] std::span<const FactoryRelease> known_factory_releases();

// The known release whose size, CRC and first user sector all equal the
// fingerprint's, or nullptr.
[[nodiscard]] const FactoryRelease* match_factory_release(std::uint32_t size, std::uint32_t crc,
                                                          std::uint32_t first_user_sector);

// Whether a unit running `firmware` can still fall back to `release`'s
// factory image.
[[nodiscard]] bool viable_fallback(const FactoryRelease& release, dsp_protocol::FwVersion firmware);

} // namespace dsp_device::device
