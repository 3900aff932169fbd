/*
 * Prepares the FFT plans for each response size and a logarithmic frequency grid; until plans are
 * in the state, the filter chart evaluates nothing.
 */
#include "gui/vocabulary/response_calculations.h"

namespace merovane::app {

ResponseCalculations prepare_response_calculations() {
    ResponseCalculations r;
    r.fft_plans = std::make_shared<dsp::FftPlans>();
    for (std::size_t size : response_fft_sizes)
        r.fft_plans->prepare(size);
    r.grid = std::make_shared<const dsp::Grid>(
        dsp::log_grid(response_grid_points, {}, dsp::SampleRate::Sr192, response_grid_min_hz,
                      response_grid_max_hz));
    return r;
}

} // namespace merovane::app
