// Small stages and chains for the chart's evaluation tests, and the
// non-finite values the chart's tests feed it.
#pragma once

#include "dsp/eq_filter.h"
#include "gui/widget/chart/chain_input.h"
#include "gui/widget/chart/trace.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace merovane::chart::testing {

// Values the chart must skip or reject wherever a sample or a coordinate can
// carry them.
inline constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
inline constexpr float inf_f = std::numeric_limits<float>::infinity();
inline constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf_d = std::numeric_limits<double>::infinity();

// `trace` with its dB and degrees as the chart derives them where it reads
// them: a row nobody draws leaves them out.
inline Trace with_db_phase(Trace trace) {
    derive_db_phase(trace);
    return trace;
}

inline ChainStage peak(std::uint32_t tenths_hz, std::int16_t tenths_db, bool enabled = true,
                       dsp::SampleRate rate = dsp::SampleRate::Sr192) {
    return eq_chain_stage(dsp::eq::Peak{enabled, tenths_hz, tenths_db, 1414}, rate);
}

inline dsp::Crossover butterworth(std::uint32_t tenths_hz, std::uint8_t slope = 3) {
    dsp::Crossover c;
    c.shape = dsp::CrossoverShape::Butterworth;
    c.slope = slope;
    c.frequency = tenths_hz;
    return c;
}

inline dsp::FirTaps taps(std::vector<double> values) {
    return std::make_shared<const std::vector<double>>(std::move(values));
}

inline InputChain input_chain(std::int16_t peak_gain, float gain_db = 0.0F, bool muted = false) {
    InputChain chain;
    chain.eq = {peak(10000, peak_gain)};
    chain.gain_db = gain_db;
    chain.muted = muted;
    return chain;
}

} // namespace merovane::chart::testing
