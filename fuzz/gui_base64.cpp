// Any text as strict base64: what decodes must encode back to exactly the
// same text, so no two texts ever decode to the same bytes.
#include "gui/self_update/base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bytes = merovane::self_update::decode_base64(text);
    if (bytes && merovane::self_update::encode_base64(*bytes) != text)
        std::abort();
    if (auto again = merovane::self_update::decode_base64(
            merovane::self_update::encode_base64(std::vector<std::uint8_t>(data, data + size)));
        !again || *again != std::vector<std::uint8_t>(data, data + size))
        std::abort();
    return 0;
}
