// The build's own table of carried files. Defined by a source the build
// generates from the firmware folder (empty without one); read only by the
// bundle, which checks it before anything is offered.
#pragma once

#include "dsp_device/capability/firmware/carried_images.h"

namespace dsp_device::capability::firmware {

[[nodiscard]] CarriedImages bundled_carried_images();

} // namespace dsp_device::capability::firmware
