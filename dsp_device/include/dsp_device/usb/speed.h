// The USB link speed a device enumerated at, as the host reports it.
#pragma once

#include "base/enum_text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace dsp_device::usb {

// Ordered slowest first, so `speed < UsbSpeed::High` means a reduced link.
enum class UsbSpeed : std::uint8_t { Low, Full, High, Super, SuperPlus };
// The names the logs show (field `speed`): keep them as they are.
inline constexpr std::array<base::EnumText<UsbSpeed>, 5> speed_texts = {{
    {UsbSpeed::Low, "Low"},
    {UsbSpeed::Full, "Full"},
    {UsbSpeed::High, "High"},
    {UsbSpeed::Super, "Super"},
    {UsbSpeed::SuperPlus, "SuperPlus"},
}};
static_assert(base::tabled_in_order(speed_texts, UsbSpeed::SuperPlus));
[[nodiscard]] constexpr std::string_view to_string(UsbSpeed speed) {
    return base::text_in(speed_texts, speed);
}

} // namespace dsp_device::usb
