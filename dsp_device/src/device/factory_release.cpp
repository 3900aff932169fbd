#include "dsp_device/device/factory_release.h"

namespace dsp_device::device {
namespace {

// Fingerprints of the genuine factory images of the two releases.
constexpr std::array<FactoryRelease, 2> releases{{
    {"v1.5", 0x0003A000, 0x5E1D4C27, 0x00000040, {0x01, 0x05}},
    {"v1.6", 0x0003C800, 0x9B7A01E3, 0x00000040, {0x01, 0x06}},
}};

} // namespace

std::span<const FactoryRelease> known_factory_releases() {
    return releases;
}

const FactoryRelease* match_factory_release(std::uint32_t size, std::uint32_t crc,
                                            std::uint32_t first_user_sector) {
    for (const auto& release : releases)
        if (release.size == size && release.crc == crc &&
            release.first_user_sector == first_user_sector)
            return &release;
    return nullptr;
}

} // namespace dsp_device::device
