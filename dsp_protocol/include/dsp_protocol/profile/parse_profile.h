// parse_profile: a 228,352-byte profile image decoded into a DeviceProfile.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/profile/parse_error.h"
#include "dsp_protocol/types/model.h"

namespace dsp_protocol {

// Decodes `image` for a unit of `model` (which decides the number of outputs
// and whether DAC filter shape 3 is allowed). Checks run in a fixed order and
// the first failure is the result; no partial profile is returned. Reads only
// `image`, which the caller keeps; pure, any thread, logs nothing.
[[nodiscard]] base::Result<DeviceProfile, ProfileParseError> parse_profile(base::ByteSpan image,
                                                                           Model model);

} // namespace dsp_protocol
