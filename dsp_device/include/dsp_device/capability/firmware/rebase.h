// The recovery image update ("rebase"): rewrites the unit's factory image,
// the fallback it boots when its upgrade slot is unusable, from a carried
// recovery image. It reuses the upgrade's status polls, request loop and
// streaming, publishing its phases on the progress channel. The device must
// outlive the operation.
#pragma once

#include "base/result.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"

#include <asio/awaitable.hpp>
#include <cstdint>

namespace dsp_device::capability::firmware {

inline constexpr std::size_t rebase_sector = 4096;

// Checks, in this order and before anything is sent: the rebase capability
// (RecoveryImageRefused), whole 4096-byte sectors (RecoveryImageSize), the
// unit's first user sector (RecoveryImageSectorMismatch) and the link speed
// (ReducedUsbSpeed). Then starts the update (a stall is RecoveryImageRefused:
// nothing changed), streams the image when the unit asks for the factory
// half and waits for it to commit. A Failed status is RecoveryImageFailed; a
// unit that makes no progress is RecoveryImageTimedOut. No restart request
// is sent. The sender is dropped when the update ends. The image is a view
// of static data, taken by value.
[[nodiscard]] asio::awaitable<base::Result<void, device::DeviceError>>
rebase_firmware(const device::Device& device, RebaseImage image, ProgressSender progress);

} // namespace dsp_device::capability::firmware
