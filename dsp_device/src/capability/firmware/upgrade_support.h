// Helpers the upgrade procedures and the recovery image update share.
#pragma once

#include "../op_support.h"
#include "base/bytes.h"
#include "base/panic.h"
#include "dsp_device/capability/firmware/upgrade.h"

#include <asio/awaitable.hpp>
#include <cstdint>
#include <limits>
#include <string_view>

namespace dsp_device::capability::firmware::detail {

using capability::detail::DeviceResult;

inline constexpr std::string_view firmware_target = "dsp_device::capability::firmware";
inline constexpr std::string_view v2_target = "dsp_device::capability::firmware::v2";

// An image length as the unit's 32-bit fields carry it.
[[nodiscard]] inline std::uint32_t image_length32(std::size_t length) {
    if (length > std::numeric_limits<std::uint32_t>::max())
        base::panic("firmware images are far below 4 GiB");
    return static_cast<std::uint32_t>(length);
}

// The 8 bytes of 0x06 and 0x24: the XU316 length, then the ADSP length.
[[nodiscard]] inline base::Bytes image_lengths(std::size_t xu316, std::size_t adsp) {
    base::ByteBuilder w;
    w.put<std::uint32_t>(image_length32(xu316)).put<std::uint32_t>(image_length32(adsp));
    return std::move(w).take();
}

inline void publish(ProgressSender& progress, UpgradePhase phase) {
    progress.publish(ProgressValue(std::move(phase)));
}

// "the device asked for the {} half, which this transfer has no image for".
[[nodiscard]] device::DeviceError no_image_for(dsp_protocol::ImageHalf half);

// The announced procedure; the caller has checked the link speed.
[[nodiscard]] asio::awaitable<DeviceResult<RestartKind>>
announced_upgrade(const device::Device& device, ProgressSender& progress,
                  const UpgradeImages& images);

} // namespace dsp_device::capability::firmware::detail
