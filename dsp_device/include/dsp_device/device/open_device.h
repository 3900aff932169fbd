// Opening a unit: identify it from its enumeration record, open it and claim
// its configurator interface, then ask it a fixed series of questions.
#pragma once

#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/device/mode.h"
#include "dsp_device/device/open_error.h"
#include "dsp_device/usb/usb_host.h"

#include <asio/awaitable.hpp>
#include <memory>

namespace dsp_device::device {

// Opens the unit. Only identification, the open and claim (run on the pool
// for blocking calls) and the mode query can fail; the self-reset record, the
// connect summary and the upgrade status are optional, and a failure there is
// logged and read as not known. A unit that is not identified gets no USB
// traffic at all. A failed open releases what it had opened.
[[nodiscard]] asio::awaitable<base::Result<Device, OpenError>>
open_device(std::shared_ptr<usb::UsbHost> host, usb::EnumerationRecord record);

// UsbGetMode (0x01, 2 bytes). Fails with ModeDecode or Transport.
[[nodiscard]] asio::awaitable<base::Result<ModeReply, OpenError>>
read_mode(transport::InterfaceHandle interface);

// The connect summary the device load reads (0x1C, 97 bytes). Fails with
// Transport, or Decode carrying the decoder's text.
[[nodiscard]] asio::awaitable<base::Result<dsp_protocol::ConnectSummary, DeviceError>>
read_connect_summary(const Device& device);

// The stale bulk IN drain on an opened unit.
asio::awaitable<void> drain_stale_bulk_in(const Device& device);

} // namespace dsp_device::device
