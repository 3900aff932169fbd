/*
 * Sends one image half in bulk writes of at most STREAM_CHUNK bytes, publishing the running total
 * before the first piece and after each one. It does not check that the unit is ready; callers
 * wait for that first.
 */
#include "../upgrade_support.h"
#include "dsp_device/transport/transport.h"

#include <algorithm>

namespace dsp_device::capability::firmware {

asio::awaitable<base::Result<void, device::DeviceError>> stream_image(const device::Device& device,
                                                                      base::ByteSpan image,
                                                                      dsp_protocol::ImageHalf half,
                                                                      ProgressSender& progress) {
    // Bounds the size to 32 bits once, so sent, which adds up to total, cannot overflow.
    const std::uint32_t total = detail::image_length32(image.size());
    std::uint32_t sent = 0;
    detail::publish(progress, phase::Streaming{half, sent, total});
    std::size_t offset = 0;
    while (offset < image.size()) {
        // An image of STREAM_CHUNK + 10 bytes goes out in two writes, the second of 10 bytes; an
        // empty one writes nothing and reports 0 of 0 once.
        const std::size_t n = std::min(STREAM_CHUNK, image.size() - offset);
        auto written = co_await transport::bulk_write(device.interface, image.subspan(offset, n),
                                                      stream_piece_timeout);
        if (!written)
            co_return base::Err(device::DeviceError(std::move(written).error()));
        if (n > STREAM_CHUNK)
            base::panic("a chunk is at most STREAM_CHUNK bytes");
        offset += n;
        sent += static_cast<std::uint32_t>(n);
        detail::publish(progress, phase::Streaming{half, sent, total});
    }
    co_return base::Result<void, device::DeviceError>{};
}

} // namespace dsp_device::capability::firmware
