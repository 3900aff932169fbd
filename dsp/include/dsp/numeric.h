// The saturating conversions dsp code and its callers use, from base.
#pragma once

#include "base/saturating.h"

namespace dsp {

using base::saturating_cast;
using base::saturating_f32;
using base::saturating_floor;

} // namespace dsp
