// The only code that moves bytes between the host and a unit: vendor control
// transfers and bulk reads and writes on its claimed configurator interface.
//
// Every operation takes its time-out from the caller and fails with one
// TransportError. Time-outs and deadlines run on the runtime's clock (so on
// virtual time in tests). Dropping an operation (aborting its task) cancels
// whatever transfer it has in flight and closes its endpoint; no completion
// reaches it afterwards. No operation retries. The interface handle is held
// for the whole operation.
#pragma once

#include "base/async/clock.h"
#include "base/bytes.h"
#include "base/result.h"
#include "dsp_device/transport/transport_error.h"
#include "dsp_device/usb/usb_interface.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <cstdint>
#include <memory>

namespace dsp_device::transport {

using InterfaceHandle = std::shared_ptr<usb::UsbInterface>;

// Vendor control IN: at most `length` bytes (fewer when the unit answers
// short; callers check lengths themselves).
[[nodiscard]] asio::awaitable<base::Result<base::Bytes, TransportError>>
control_in(InterfaceHandle interface, std::uint8_t request, std::uint16_t value,
           std::uint16_t length, base::Duration timeout);

// Vendor control OUT with `data` as the data stage (none when empty). More
// than 65,535 bytes is a programming error and panics before anything is
// sent. `data` must stay alive until the operation ends.
[[nodiscard]] asio::awaitable<base::Result<void, TransportError>>
control_out(InterfaceHandle interface, std::uint8_t request, std::uint16_t value,
            base::ByteSpan data, base::Duration timeout);

// Reads exactly `length` bytes from bulk IN 0x82 under one deadline. A
// zero-length packet before the end fails with Io ("early eof"); partial data
// is discarded on every failure.
[[nodiscard]] asio::awaitable<base::Result<base::Bytes, TransportError>>
bulk_read(InterfaceHandle interface, std::size_t length, base::Duration timeout);

// Writes all of `data` to bulk OUT 0x02 under one deadline, in transfers of
// 512 bytes (at high speed), with no zero-length packet at the end: the unit
// knows the length from the request that announced the bulk phase. `data`
// must stay alive until the operation ends.
[[nodiscard]] asio::awaitable<base::Result<void, TransportError>>
bulk_write(InterfaceHandle interface, base::ByteSpan data, base::Duration timeout);

// Discards a bulk IN packet that an earlier host left armed on the unit,
// waiting 100 ms for one. Never fails; it reports what it found in the log
// (target dsp_device::device, field `serial`).
asio::awaitable<void> drain_stale_bulk_in(InterfaceHandle interface,
                                          dsp_protocol::SerialNumber serial);

} // namespace dsp_device::transport
