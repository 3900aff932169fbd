// The response calculations every unit's chart shares: the FFT plans of the
// FIR responses and the frequency grid, made once at start-up.
#pragma once

#include "dsp/fft_plans.h"
#include "dsp/grid.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace merovane::app {

inline constexpr std::size_t response_grid_points = 2048;
inline constexpr float response_grid_min_hz = 20.0F;
inline constexpr float response_grid_max_hz = 96000.0F;
// One plan per processing rate: a second of samples at 96 kHz and 192 kHz.
inline constexpr std::array<std::size_t, 2> response_fft_sizes{96000, 192000};

// Shared, immutable once made (FftPlans is safe to use from several threads).
// Both empty until the start-up preparation has finished.
struct ResponseCalculations {
    std::shared_ptr<dsp::FftPlans> fft_plans;
    std::shared_ptr<const dsp::Grid> grid;
    // The same calculations, not equal values.
    friend bool operator==(const ResponseCalculations&, const ResponseCalculations&) = default;
};

// The plans of both sizes and the 2,048-point log grid over 20 Hz to 96 kHz
// at the 192 kHz rate, with no forced points.
[[nodiscard]] ResponseCalculations prepare_response_calculations();

// Making the plans takes tens of milliseconds, so the start-up does it on the
// background executor rather than before the first frame.
struct PrepareResponses {
    using Output = ResponseCalculations;
    static constexpr std::string_view name = "prepare response calculations";
    friend bool operator==(const PrepareResponses&, const PrepareResponses&) = default;
};

} // namespace merovane::app
