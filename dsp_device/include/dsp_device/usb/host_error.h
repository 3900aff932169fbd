// Why the USB host access refused an operation that is not a transfer: an
// open, a claim, an endpoint, a listing or the hotplug notices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dsp_device::usb {

enum class HostErrorKind : std::uint8_t {
    Busy,         // another process holds the device, the interface or the endpoint
    NoDevice,     // the device has gone
    Access,       // the operating system refused access
    NotFound,     // no such device, interface or endpoint
    NotSupported, // the platform cannot do it (for example hotplug notices)
    Io,           // any other failure
};

// An error kind and the host layer's own description of it.
struct HostError {
    HostErrorKind kind = HostErrorKind::Io;
    std::string text;

    // The host layer's description, as user-facing texts embed it.
    [[nodiscard]] const std::string& to_string() const { return text; }
    friend bool operator==(const HostError&, const HostError&) = default;
};

} // namespace dsp_device::usb
