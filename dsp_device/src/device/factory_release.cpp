#include "dsp_device/device/factory_release.h"

namespace dsp_device::device {
namespace {

// Fingerprints of the genuine factory images of the two releases, with the
// first user sector the carried recovery image is built for. The v1.5 image
// predates the storage of 1.7 and later.
constexpr std::array<FactoryRelease, 2> releases{{
    {"v1.5", 0x0003A000, 0x5E1D4C27, 0x00033000, {0x01, 0x05}, {1, 6}},
    {"v1.6", 0x0003C800, 0x9B7A01E3, 0x00033000, {0x01, 0x06}, {1, 9}},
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

bool viable_fallback(const FactoryRelease& release, dsp_protocol::FwVersion firmware) {
    return firmware <= release.fallback_until;
}

} // namespace dsp_device::device
