// The carried recovery image the rebase writes as the unit's factory image.
#pragma once

#include <cstdint>
#include <span>

namespace dsp_device::capability::firmware {

struct RebaseImage {
    // The recovery container exactly as stored (nibble-swapped); static data.
    std::span<const std::uint8_t> image;
    // The first user sector the image is built for; the image fits below it.
    std::uint32_t first_user_sector = 0;
    // The loader's CRC word, read from the un-swapped container.
    std::uint32_t loader_crc = 0;
};

} // namespace dsp_device::capability::firmware
