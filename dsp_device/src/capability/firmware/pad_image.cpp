/*
 * Lengthens an image with trailing zeros to a whole number of blocks, and builds the error for a
 * half that a transfer has no image for.
 */
#include "upgrade_support.h"

#include <fmt/format.h>

namespace dsp_device::capability::firmware {

std::vector<std::uint8_t> pad_image(base::ByteSpan bytes, std::size_t block) {
    std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
    if (block == 0)
        base::panic("padding needs a block size");
    // With 10 bytes and a block of 4, rest is 2 and two zeros follow; 8 bytes stay 8.
    if (const auto rest = padded.size() % block; rest != 0)
        padded.resize(padded.size() + (block - rest), 0);
    return padded;
}

namespace detail {

device::DeviceError no_image_for(dsp_protocol::ImageHalf half) {
    return device::DeviceError(device::DeviceError::Decode{
        fmt::format("the device asked for the {} half, which this transfer has no image for",
                    dsp_protocol::to_string(half))});
}

} // namespace detail
} // namespace dsp_device::capability::firmware
