// The completions the emulated unit hands back, for the unit itself and for
// whatever else answers transfers in its place (the USB test bed's node).
#pragma once

#include "base/bytes.h"
#include "dsp_device/usb/transfer.h"

namespace dsp_device::emulator {

// A transfer that ended with `status` and moved no data.
[[nodiscard]] usb::TransferResult status_only(usb::TransferStatus status);
// A completed transfer that received `data` (all of it counted as moved).
[[nodiscard]] usb::TransferResult received(base::Bytes data);

} // namespace dsp_device::emulator
