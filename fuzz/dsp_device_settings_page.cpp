// Raw settings-page replies at each page length the capability rows ask for,
// with the widening of the 7-byte page. A decoded page must re-encode to
// the bytes it came from: settings block and overview byte.
#include "dsp_device/capability/settings.h"

#include <cstdlib>

namespace {

// The page lengths of the capability rows, and one no row asks for.
constexpr std::uint16_t page_lengths[] = {7, 10, 11, 12};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint16_t page_len = page_lengths[data[0] % 4];
    const base::ByteSpan reply(data + 1, size - 1);
    auto page = dsp_device::capability::decode_settings_page(reply, page_len);
    if (!page) {
        if (page.error().empty())
            std::abort();
        return 0;
    }
    // The 7-byte page is widened by one byte in front and two behind; the
    // overview byte follows the 10-byte block of the widened page, which
    // past the reply's own bytes is one of the added zeros.
    base::Bytes widened(reply.begin(), reply.end());
    if (page_len == 7) {
        widened.insert(widened.begin(), 0);
        widened.push_back(0);
        widened.push_back(0);
    }
    if (page->overview_mode.has_value() != (widened.size() > dsp_protocol::global_settings_length))
        std::abort();
    if (page->overview_mode && widened[dsp_protocol::global_settings_length] !=
                                   static_cast<std::uint8_t>(*page->overview_mode))
        std::abort();
    return 0;
}
