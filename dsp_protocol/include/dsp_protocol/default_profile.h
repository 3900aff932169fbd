// The default profile of a model: what a factory reset or a reset slot holds.
#pragma once

#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/model.h"

namespace dsp_protocol {

// Empty name, 96 kHz, analogue output, minimum-phase DAC filter; two inputs
// and the model's outputs (eight or four) with no filters, empty enabled FIR
// filters, no crossovers, zero gain and delay, unlinked, every output without
// a source.
[[nodiscard]] DeviceProfile default_channels(Model model);

} // namespace dsp_protocol
