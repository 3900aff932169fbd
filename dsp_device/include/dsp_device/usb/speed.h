// The USB link speed a device enumerated at, as the host reports it.
#pragma once

#include <cstdint>
#include <string_view>

namespace dsp_device::usb {

// Ordered slowest first, so `speed < UsbSpeed::High` means a reduced link.
enum class UsbSpeed : std::uint8_t {
    Low,       // "Low"
    Full,      // "Full"
    High,      // "High"
    Super,     // "Super"
    SuperPlus, // "SuperPlus"
};

// The speed's name as logs show it ("High", "Full" ...).
[[nodiscard]] std::string_view speed_name(UsbSpeed speed);

} // namespace dsp_device::usb
