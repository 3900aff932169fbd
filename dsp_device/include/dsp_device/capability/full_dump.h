// The unit as a whole: a copy of its entire flash, the flash check that
// decides whether calibration table C may be written, and the restart
// request with its retries while the unit is busy. The device must outlive
// the operation.
#pragma once

#include "base/result.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstddef>

namespace dsp_device::capability {

inline constexpr std::size_t full_dump_size = 0x180000; // 1,572,864 bytes
inline constexpr std::chrono::seconds full_dump_timeout{15};
// A busy unit is asked again this many times, this far apart.
inline constexpr int reset_retries = 20;
inline constexpr std::chrono::milliseconds reset_retry_pause{250};

// The flash bytes, exactly full_dump_size. Transport, or Decode "dump length
// {}, expected {}". Callers test the full_dump capability.
[[nodiscard]] asio::awaitable<base::Result<base::Bytes, device::DeviceError>>
read_full_dump(const device::Device& device);

// Whether calibration table C may be written: always with the capability; on
// a Kestavo-8 1.6 only when the finished boot meta page starts with 1, 6.
// Reads the flash at most once per opened unit (a failure is cached as "no
// version"); never fails.
[[nodiscard]] asio::awaitable<bool> inspect_full_dump(const Capabilities& capabilities,
                                                      const device::Device& device);

// Refuses with UpgradeUnfinished a unit whose last upgrade failed, then asks
// it to restart, retrying a stall 20 times (RestartRefused after the 21st).
// Does not wait for the unit to come back.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
reset_device(const device::Device& device);

} // namespace dsp_device::capability
