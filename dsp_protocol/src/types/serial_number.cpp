/*
 * Converts a serial number between a 64-bit value and hexadecimal text. Both directions put the
 * lowest byte first, so the text doesn't read as the value printed in hex. The parser takes 16
 * digits in either case and no separators, while the formatter emits upper case with dashes.
 */
#include "dsp_protocol/types/serial_number.h"

#include <optional>

namespace dsp_protocol {
namespace {

constexpr std::size_t serial_text_length = 16;

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

} // namespace

base::Result<SerialNumber, std::string> parse_serial_number(std::string_view text) {
    if (text.size() != serial_text_length)
        return base::Err(std::string("serial number string must be 16 characters long"));
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < serial_text_length / 2; ++k) {
        auto high = hex_digit(text[2 * k]);
        auto low = hex_digit(text[2 * k + 1]);
        if (!high || !low)
            return base::Err(
                std::string("serial number string must consist only of hexademical digits"));
        // The first digit of a pair is the high nibble, and pair k lands at bit 8k: text beginning
        // "12AB" gives a value whose low 16 bits are 0xAB12.
        auto byte = static_cast<std::uint64_t>((*high << 4) | *low);
        value |= byte << (8 * k);
    }
    return SerialNumber{value};
}

std::string format_serial_number(SerialNumber serial) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(19);
    for (std::size_t k = 0; k < 8; ++k) {
        // Dashes split the digits into four groups of four, so 16 digits and 3 dashes fill the 19
        // reserved characters.
        if (k == 2 || k == 4 || k == 6)
            text.push_back('-');
        auto byte = static_cast<std::uint8_t>(serial.value >> (8 * k));
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

} // namespace dsp_protocol
