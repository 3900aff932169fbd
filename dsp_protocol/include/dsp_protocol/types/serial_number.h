// SerialNumber: a unit's identity across plug-ins, read from its USB serial
// string and shown as four dashed groups of hexadecimal digits.
#pragma once

#include "base/result.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dsp_protocol {

struct SerialNumber {
    // The first two digits of the text are the least significant byte.
    std::uint64_t value = 0;

    friend constexpr auto operator<=>(const SerialNumber&, const SerialNumber&) = default;
};

// Parses the 16-digit USB serial-number text (either letter case). Fails
// with "serial number string must be 16 characters long" or "serial number
// string must consist only of hexademical digits".
[[nodiscard]] base::Result<SerialNumber, std::string> parse_serial_number(std::string_view text);

// The 19-character display form, upper case in four dashed groups:
// "0123-4567-89AB-CDEF".
[[nodiscard]] std::string format_serial_number(SerialNumber serial);

// Same as format_serial_number: a serial number is displayed only that way.
[[nodiscard]] inline std::string to_string(SerialNumber serial) {
    return format_serial_number(serial);
}

} // namespace dsp_protocol

template <>
struct std::hash<dsp_protocol::SerialNumber> {
    std::size_t operator()(const dsp_protocol::SerialNumber& serial) const noexcept {
        return std::hash<std::uint64_t>{}(serial.value);
    }
};
