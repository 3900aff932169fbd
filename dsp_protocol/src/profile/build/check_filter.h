// The builder's range checks of filter parameters: the same refusals, in the
// same order, as the parser would give the stored values.
#pragma once

#include "base/result.h"
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/parse_error.h"

namespace dsp_protocol::build {

[[nodiscard]] base::Result<void, EqFilterError> check_eq_filter(const dsp::EqFilter& filter);
[[nodiscard]] base::Result<void, EqFilterError> check_crossover(const dsp::Crossover& crossover);

} // namespace dsp_protocol::build
