// Helpers shared by the device operations: one vendor request with the
// default time-out, its failure wrapped as a DeviceError.
#pragma once

#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/transport/constants.h"
#include "dsp_device/transport/request.h"
#include "dsp_device/transport/transport.h"

#include <asio/awaitable.hpp>

namespace dsp_device::capability::detail {

template <class T>
using DeviceResult = base::Result<T, device::DeviceError>;

inline asio::awaitable<DeviceResult<base::Bytes>>
request_in(const device::Device& device, transport::Request request, std::uint16_t value,
           std::uint16_t length, base::Duration timeout = transport::control_timeout) {
    auto reply = co_await transport::control_in(device.interface, transport::code(request), value,
                                                length, timeout);
    if (!reply)
        co_return base::Err(device::DeviceError(std::move(reply).error()));
    co_return std::move(reply).value();
}

inline asio::awaitable<DeviceResult<void>>
request_out(const device::Device& device, transport::Request request, std::uint16_t value,
            base::ByteSpan data = {}, base::Duration timeout = transport::control_timeout) {
    auto sent = co_await transport::control_out(device.interface, transport::code(request), value,
                                                data, timeout);
    if (!sent)
        co_return base::Err(device::DeviceError(std::move(sent).error()));
    co_return DeviceResult<void>{};
}

// Low and full speed cannot carry the bulk streams in time; a speed that was
// not reported goes on.
[[nodiscard]] inline bool below_high_speed(const device::Device& device) {
    return device.link_speed && *device.link_speed < usb::UsbSpeed::High;
}

} // namespace dsp_device::capability::detail
