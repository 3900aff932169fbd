// Feeds arbitrary bytes to the loader image check; every CRC range it reads
// must stay inside the image (the sanitizers catch a slip).
#include "dsp_protocol/loader_image.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::check_loader_image({data, size});
    if (!r) {
        (void)r.error().to_string();
        return 0;
    }
    if (r->base + dsp_protocol::loader_header_length > size)
        std::abort();
    return 0;
}
