// Feeds arbitrary bytes to the telemetry frame decoder and prints what it
// decodes, so that every field and debug text is exercised.
#include "dsp_protocol/telemetry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::parse_dsp_poll_data({data, size});
    if (!r)
        return 0;
    (void)r->status.debug_text();
    (void)dsp_protocol::debug_text(r->data.uart);
    if (r->data.adsp) {
        const auto& a = *r->data.adsp;
        (void)dsp_protocol::fmt_spdif_format(a.audio_type, a.sampling_frequency);
        if (size < 93 || (a.lockloss_count.has_value() != (size == 104)))
            std::abort();
    }
    if (r->data.uart.has_value() != (size >= 103))
        std::abort();
    return 0;
}
