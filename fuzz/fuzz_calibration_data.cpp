// Feeds arbitrary bytes to the calibration record decoder: only the two
// record lengths may decode, and only the long one carries full-scale values.
#include "dsp_protocol/calibration_data.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto r = dsp_protocol::parse_calibration_data({data, size});
    if (!r) {
        if (r.error().received != size)
            std::abort();
        (void)r.error().to_string();
        return 0;
    }
    if (size != dsp_protocol::calibration_data_short_length &&
        size != dsp_protocol::calibration_data_long_length)
        std::abort();
    if (r->full_scale.has_value() != (size == dsp_protocol::calibration_data_long_length))
        std::abort();
    return 0;
}
