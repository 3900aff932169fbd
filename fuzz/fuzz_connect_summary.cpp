// Feeds arbitrary bytes to the connect summary decoder; the optional tail may
// only appear when the input is long enough to hold it.
#include "dsp_protocol/connect_summary.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::parse_connect_summary({data, size});
    if (!r) {
        (void)r.error().to_string();
        return 0;
    }
    for (const auto& slot : r->slots)
        (void)slot.debug_text();
    if (r->overview_mode && size < 97)
        std::abort();
    if (r->factory_fingerprint && size < 113)
        std::abort();
    return 0;
}
