// Feeds arbitrary bytes to the global settings decoder; a decoded block must
// only hold values in the block's ranges.
#include "dsp_protocol/global_settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::parse_global_settings({data, size});
    if (r && (r->display_brightness % 3 != 0 || r->display_brightness > 15 ||
              r->full_scale_voltage > 10 || r->audio_source > 2))
        std::abort();
    return 0;
}
