// The firmware images generated for the tests, embedded by the build in the
// test-only library; the application links none of them.
#pragma once

#include "dsp_device/capability/firmware/carried_images.h"

namespace dsp_device::capability::firmware::testing {

[[nodiscard]] CarriedImages generated_carried_images();

} // namespace dsp_device::capability::firmware::testing
