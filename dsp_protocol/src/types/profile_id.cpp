/*
 * Formats a profile id as text, so id 3 gives "Profile 3".
 */
#include "dsp_protocol/types/profile_id.h"

#include <fmt/format.h>

namespace dsp_protocol {

std::string to_string(ProfileId id) {
    return fmt::format("Profile {}", id.value());
}

} // namespace dsp_protocol
