// The 16-byte band headers the builder writes for EQ filters and crossovers.
#pragma once

#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/device_profile.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dsp_protocol::build {

using BandHeaderBytes = std::array<std::uint8_t, 16>;

// `section_count` is what the band occupies in the section area; the caller
// has checked it against the version's count field and the parameters
// against their ranges.
[[nodiscard]] BandHeaderBytes eq_band_header(const dsp::EqFilter& filter, std::size_t section_count,
                                             FormatVersion version);
[[nodiscard]] BandHeaderBytes crossover_band_header(const dsp::Crossover& crossover,
                                                    dsp::FilterPass pass, std::size_t section_count,
                                                    FormatVersion version);

} // namespace dsp_protocol::build
