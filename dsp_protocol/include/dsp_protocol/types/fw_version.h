// FwVersion: a unit's firmware version, ordered by major then minor.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace dsp_protocol {

struct FwVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;

    friend constexpr auto operator<=>(const FwVersion&, const FwVersion&) = default;
};

// The version in a USB device release number (bcdDevice): major is the high
// byte, minor the high nibble of the low byte; the low nibble is not part of
// the version (0x0195 is 1.9).
[[nodiscard]] constexpr FwVersion fw_version_from_bcd_device(std::uint16_t bcd_device) {
    return FwVersion{static_cast<std::uint8_t>(bcd_device >> 8),
                     static_cast<std::uint8_t>((bcd_device >> 4) & 0x0F)};
}

// "v1.9".
[[nodiscard]] std::string to_string(FwVersion version);

} // namespace dsp_protocol
