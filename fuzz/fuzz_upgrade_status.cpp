// Feeds arbitrary bytes to the upgrade status decoder.
#include "dsp_protocol/upgrade_status.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::decode_upgrade_status({data, size});
    if (!r)
        return 0;
    (void)dsp_protocol::to_string(r->state);
    (void)dsp_protocol::to_string(r->half);
    (void)dsp_protocol::to_string(r->kind);
    (void)dsp_protocol::upgrade_failure_description(r->reason);
    // Only an input of exactly eight bytes may decode; a shorter or longer one that gets this far
    // means the decoder let a wrong length through.
    if (size != 8)
        std::abort();
    return 0;
}
