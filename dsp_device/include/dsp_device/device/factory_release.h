// The factory firmware releases whose image fingerprints this program knows,
// so that the open can name the factory image a unit reports.
#pragma once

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
};

// The two known releases, oldest first. Static; never changes.
[[nodiscard]] std::span<const FactoryRelease> known_factory_releases();

// The known release whose size, CRC and first user sector all equal the
// fingerprint's, or nullptr.
[[nodiscard]] const FactoryRelease* match_factory_release(std::uint32_t size, std::uint32_t crc,
                                                          std::uint32_t first_user_sector);

} // namespace dsp_device::device
