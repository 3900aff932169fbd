// Profile slot operations: read, repair-read, write and reload one of a
// unit's four profile slots. The image moves as one bulk stream after the
// request that announces it; reads and writes are refused below high speed.
// Every failure is one DeviceError; nothing retries and nothing is kept
// between calls. The device must outlive the operation.
#pragma once

#include "base/async/clock.h"
#include "base/bytes.h"
#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/profile_id.h"

#include <asio/awaitable.hpp>
#include <chrono>

namespace dsp_device::capability {

// Bulk time-outs: a plain read or a write, and a repair read, which also
// covers the unit restoring a torn slot before it streams it.
inline constexpr std::chrono::seconds profile_bulk_timeout{15};
inline constexpr std::chrono::seconds profile_repair_timeout{120};

// The slot's image bytes, unchanged (the caller decodes them).
// ReducedUsbSpeed below high speed; Transport for any failed transfer.
[[nodiscard]] asio::awaitable<base::Result<base::Bytes, device::DeviceError>>
read_profile_blob(const device::Device& device, dsp_protocol::ProfileId slot,
                  base::Duration bulk_timeout);

// The ReadProfile command: a read with the 15 s bulk time-out.
[[nodiscard]] asio::awaitable<base::Result<base::Bytes, device::DeviceError>>
read_profile(const device::Device& device, dsp_protocol::ProfileId slot);

// A read with the 120 s bulk time-out, decoded for the unit's model; a
// decoding failure is Decode with the decoder's text alone.
[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::DeviceProfile, device::DeviceError>>
repair_profile(const device::Device& device, dsp_protocol::ProfileId slot);

// Writes an already built image. UnexpectedLength for an image that is not
// exactly one slot long and ReducedUsbSpeed below high speed, both before
// anything is sent; Transport otherwise. The slot is not read back.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
write_profile_blob(const device::Device& device, dsp_protocol::ProfileId slot,
                   base::ByteSpan image);

// Builds the image of `profile` in the unit's profile format and writes it.
// A profile the image cannot hold is RefusedParameters with the builder's
// text, and nothing is sent.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
write_profile(const device::Device& device, dsp_protocol::ProfileId slot,
              const dsp_protocol::DeviceProfile& profile);

// The unit reloads the profile stored in the slot. No link-speed check.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
reload_profile(const device::Device& device, dsp_protocol::ProfileId slot);

} // namespace dsp_device::capability
