/*
 * Formats a firmware version as text: major 1, minor 2 gives v1.2.
 */
#include "dsp_protocol/types/fw_version.h"

#include <fmt/format.h>

namespace dsp_protocol {

std::string to_string(FwVersion version) {
    return fmt::format("v{}.{}", version.major, version.minor);
}

} // namespace dsp_protocol
