// What the chart evaluates: the open editor's filter stages (ChainInput) and
// a channel's whole signal chain (SignalChain), with the exact equality the
// refresh uses to find that nothing changed.
#pragma once

#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp/fir_response.h"
#include "dsp/sample_rate.h"
#include "dsp/section.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace merovane::chart {

// One filter stage: its design in double precision (drawn) and as the unit
// runs it in single precision (checked for stability).
struct ChainStage {
    std::vector<dsp::Section> sections;
    std::vector<dsp::SectionF32> device_sections;
    bool enabled = true;

    // Every value by ==, so a NaN coefficient never equals.
    friend bool operator==(const ChainStage&, const ChainStage&) = default;
};

// An EQ band's stage. A band whose single-precision form has no finite value
// (a custom row typed out of range) keeps its drawing and has no device
// sections, so it reports no stability verdict.
[[nodiscard]] ChainStage eq_chain_stage(const dsp::EqFilter& band, dsp::SampleRate rate);

// A crossover side's stage; none when the side has no shape or its
// parameters form no crossover.
[[nodiscard]] std::optional<ChainStage>
crossover_chain_stage(const std::optional<dsp::Crossover>& side, dsp::FilterPass pass,
                      dsp::SampleRate rate, bool enabled);

// A shared FIR tap list compares by identity (same array, same length), never
// by content: a filter may hold tens of thousands of taps, and applying one
// always installs a new array.
struct FirStage {
    dsp::FirTaps taps; // may be null: no taps
    bool enabled = true;

    [[nodiscard]] std::size_t size() const { return taps ? taps->size() : 0; }
    friend bool operator==(const FirStage& a, const FirStage& b) {
        return a.taps == b.taps && a.size() == b.size() && a.enabled == b.enabled;
    }
};

// The EQ editor: one stage per row, and the filter being designed when a
// type has been chosen for it.
struct EqChainInput {
    std::vector<ChainStage> rows;
    std::optional<ChainStage> new_filter;
    friend bool operator==(const EqChainInput&, const EqChainInput&) = default;
};

// The crossover editor (outputs only): the sides that have a shape.
struct CrossoverChainInput {
    std::optional<ChainStage> high_pass;
    std::optional<ChainStage> low_pass;
    friend bool operator==(const CrossoverChainInput&, const CrossoverChainInput&) = default;
};

// The FIR editor: the committed taps and switch.
struct FirChainInput {
    FirStage fir;
    friend bool operator==(const FirChainInput&, const FirChainInput&) = default;
};

using ChainInput = std::variant<EqChainInput, CrossoverChainInput, FirChainInput>;

// One input channel as the chain sees it. `gain_db` is the gain box's text,
// parsed and clamped, in dB.
struct InputChain {
    std::vector<ChainStage> eq; // the rows, not the filter being designed
    float gain_db = 0.0F;
    bool inverted = false;
    bool muted = false;
    FirStage fir;
    friend bool operator==(const InputChain&, const InputChain&) = default;
};

// The output's source byte.
inline constexpr std::uint8_t source_left = 0;
inline constexpr std::uint8_t source_right = 1;
inline constexpr std::uint8_t source_both = 2;
inline constexpr std::uint8_t source_none = 3;

// One output channel: its source inputs (in summing order) and its own
// stages. `delay_seconds` is the delay box's 0.01 ms count / 100,000.
struct OutputChain {
    std::vector<InputChain> inputs;
    std::vector<ChainStage> eq;
    std::optional<ChainStage> high_pass;
    std::optional<ChainStage> low_pass;
    float gain_db = 0.0F;
    bool inverted = false;
    bool muted = false;
    FirStage fir;
    double delay_seconds = 0.0;
    std::uint8_t source = source_none;
    bool spdif = false; // the profile's audio output is S/PDIF
    friend bool operator==(const OutputChain&, const OutputChain&) = default;
};

using SignalChain = std::variant<InputChain, OutputChain>;

// The source inputs of an output routed from `source`: 0 left, 1 right,
// 2 left then right, 3 none; indices beyond `inputs` are skipped.
[[nodiscard]] std::vector<InputChain> source_inputs(const std::vector<InputChain>& inputs,
                                                    std::uint8_t source);

} // namespace merovane::chart
