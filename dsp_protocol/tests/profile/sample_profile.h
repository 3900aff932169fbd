// A profile that uses every field, band kind and crossover shape, together
// with its image written byte by byte (not by the builder under test).
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/profile/device_profile.h"

namespace dsp_protocol::test {

struct Sample {
    DeviceProfile profile;
    base::Bytes image;
};

// For V1, the profile holds what a V1 image reads back as: every band and
// FIR filter enabled.
[[nodiscard]] Sample rich_sample(FormatVersion version);

// The default profile of a Kestavo-8 (no bands, taps or sections) and its
// image: all zero but the version, the FIR-enable bits and each output's own
// index as its partner.
[[nodiscard]] Sample default_sample(FormatVersion version, std::size_t outputs = 8);

} // namespace dsp_protocol::test
