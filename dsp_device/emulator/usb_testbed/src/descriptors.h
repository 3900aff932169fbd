// The standard descriptors of an emulated unit, as the kernel shows them in
// sysfs and as the unit answers GET_DESCRIPTOR for its strings.
#pragma once

#include "base/bytes.h"
#include "dsp_device/emulator/unit.h"

#include <cstdint>
#include <optional>

namespace dsp_device::usb_testbed {

// The string indices the device descriptor names.
inline constexpr std::uint8_t manufacturer_string = 1;
inline constexpr std::uint8_t product_string = 2;
inline constexpr std::uint8_t serial_string = 3;

// The device descriptor followed by the one configuration: an audio control
// and an audio streaming interface (0 and 1) and the configurator interface
// 2 with its bulk endpoints 0x02 and 0x82, sized for the unit's speed.
[[nodiscard]] base::Bytes sysfs_descriptors(const emulator::UnitIdentity& identity,
                                            std::uint16_t bulk_max_packet);

// The string descriptor at `index` (0: the language list, US English), or
// none where the unit has no such string (the request is stalled).
[[nodiscard]] std::optional<base::Bytes> string_descriptor(const emulator::UnitIdentity& identity,
                                                           std::uint8_t index);

// The "speed" attribute's text (Mbit/s), or none where the speed is not
// reported.
[[nodiscard]] std::optional<const char*> speed_attribute(const emulator::UnitIdentity& identity);

} // namespace dsp_device::usb_testbed
