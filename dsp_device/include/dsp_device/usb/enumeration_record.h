// What the USB host access reports for one device on the bus: enough to
// identify it without I/O and to open it later.
#pragma once

#include "dsp_device/usb/speed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dsp_device::usb {

struct EnumerationRecord {
    std::uint8_t bus_number = 0;
    std::uint8_t address = 0;
    std::vector<std::uint8_t> port_path;
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    // bcdDevice of the device descriptor: the unit's firmware release.
    std::uint16_t device_release = 0;
    std::uint8_t device_class = 0;
    std::uint8_t device_subclass = 0;
    std::uint8_t device_protocol = 0;
    // Absent when the host does not report the link speed.
    std::optional<UsbSpeed> speed;
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    // Absent when the device has no serial-number string or it cannot be read.
    std::optional<std::string> serial_number;

    friend bool operator==(const EnumerationRecord&, const EnumerationRecord&) = default;
};

} // namespace dsp_device::usb
