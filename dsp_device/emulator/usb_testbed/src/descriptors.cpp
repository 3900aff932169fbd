/*
 * Turns a unit's identity into the bytes and text a USB host reads about it: the binary
 * descriptors, the string descriptors and the speed attribute. The device descriptor names strings
 * by index, and string_descriptor() answers those same indices, so the two have to agree.
 * Multi-byte fields go through put16(), which writes the low byte first as USB requires.
 */
#include "descriptors.h"

namespace dsp_device::usb_testbed {
namespace {

void put16(base::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void add_interface(base::Bytes& out, std::uint8_t number, std::uint8_t endpoints, std::uint8_t cls,
                   std::uint8_t subclass) {
    out.insert(out.end(), {9, 4, number, 0, endpoints, cls, subclass, 0, 0});
}

void add_bulk_endpoint(base::Bytes& out, std::uint8_t address, std::uint16_t max_packet) {
    out.insert(out.end(), {7, 5, address, 2});
    put16(out, max_packet);
    out.push_back(0);
}

} // namespace

base::Bytes sysfs_descriptors(const emulator::UnitIdentity& identity,
                              std::uint16_t bulk_max_packet) {
    base::Bytes out{18, 1};
    put16(out, 0x0200);
    out.insert(out.end(), {0, 0, 0, 64});
    put16(out, identity.vendor_id);
    put16(out, identity.product_id);
    put16(out, identity.device_release);
    // A unit without a serial number names string 0 here, which in USB means no string;
    // string_descriptor() likewise returns none for its serial index.
    out.insert(out.end(), {manufacturer_string, product_string,
                           identity.serial_number ? serial_string : std::uint8_t{0}, 1});

    // Bytes 2 and 3, the total length, stay zero until all parts are appended: 9 + 3 * 9 + 2 * 7 =
    // 50, stored as 0x32, 0x00. Byte 4 is the interface count and must match the add_interface()
    // calls below.
    base::Bytes config{9, 2, 0, 0, 3, 1, 0, 0x80, 250};
    constexpr std::uint8_t audio = 0x01;
    add_interface(config, 0, 0, audio, 0x01);
    add_interface(config, 1, 0, audio, 0x02);
    add_interface(config, 2, 2, 0xFF, 0x00);
    add_bulk_endpoint(config, 0x02, bulk_max_packet);
    add_bulk_endpoint(config, 0x82, bulk_max_packet);
    config[2] = static_cast<std::uint8_t>(config.size() & 0xFF);
    config[3] = static_cast<std::uint8_t>(config.size() >> 8);
    out.insert(out.end(), config.begin(), config.end());
    return out;
}

std::optional<base::Bytes> string_descriptor(const emulator::UnitIdentity& identity,
                                             std::uint8_t index) {
    std::optional<std::string> text;
    switch (index) {
    case 0:
        return base::Bytes{4, 3, 0x09, 0x04};
    case manufacturer_string:
        text = identity.manufacturer;
        break;
    case product_string:
        text = identity.product;
        break;
    case serial_string:
        text = identity.serial_number;
        break;
    default:
        break;
    }
    if (!text)
        return std::nullopt;
    // The length counts this two-byte header and two bytes for each char: "AB" gives 6, 3, 0x41,
    // 0, 0x42, 0.
    base::Bytes out{static_cast<std::uint8_t>(2 + 2 * text->size()), 3};
    for (const char c : *text)
        put16(out, static_cast<std::uint8_t>(c));
    return out;
}

std::optional<const char*> speed_attribute(const emulator::UnitIdentity& identity) {
    if (!identity.speed)
        return std::nullopt;
    switch (*identity.speed) {
    case usb::UsbSpeed::Low:
        return "1.5";
    case usb::UsbSpeed::Full:
        return "12";
    case usb::UsbSpeed::High:
        return "480";
    case usb::UsbSpeed::Super:
        return "5000";
    case usb::UsbSpeed::SuperPlus:
        return "10000";
    }
    return std::nullopt;
}

} // namespace dsp_device::usb_testbed
