// USB serial-number strings as a unit reports them: any text either parses
// or is refused, and a parsed one prints and parses back to itself.
#include "dsp_protocol/types/serial_number.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto serial = dsp_protocol::parse_serial_number(text);
    if (!serial) {
        (void)serial.error().size();
        return 0;
    }
    std::string shown = dsp_protocol::format_serial_number(*serial);
    if (shown.size() != 19)
        std::abort();
    shown.erase(std::remove(shown.begin(), shown.end(), '-'), shown.end());
    const auto again = dsp_protocol::parse_serial_number(shown);
    if (!again || !(*again == *serial))
        std::abort();
    return 0;
}
