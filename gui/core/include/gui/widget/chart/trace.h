// Trace: one curve of the response chart (response, dB, degrees on the
// shared grid frequencies), its colours and the signal-chain legend text.
#pragma once

#include "dsp/grid.h"
#include "dsp/section.h"

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merovane::chart {

// Red, green, blue, alpha in 0..1.
using Colour = std::array<float, 4>;

// A trace with a response may leave its dB and degrees out until something
// reads them (see derive_db_phase): among hundreds of EQ rows few are drawn,
// and the logarithms cost more than the responses. A trace without a
// response carries its own.
//
// An EQ row may leave even its response out: it then holds the sections
// and the grid to work it out on (see resolve_response). A view change
// among hundreds of rows would otherwise write every row's values, most of
// which nothing reads; the total multiplies such rows out as it goes.
struct PendingResponse {
    std::shared_ptr<const std::vector<dsp::Section>> sections;
    std::shared_ptr<const dsp::Grid> grid; // its frequencies are the trace's
};

struct Trace {
    std::vector<std::complex<double>> response;
    std::vector<float> magnitude_db;                       // empty, or one per response value
    std::vector<float> phase_deg;                          // -180..180, as magnitude_db
    std::optional<std::string> label;                      // only on the signal-chain trace
    std::shared_ptr<const std::vector<float>> frequencies; // the grid's, shared
    Colour colour{1.0F, 1.0F, 1.0F, 1.0F};
    bool enabled = true;
    std::optional<PendingResponse> pending; // when set, `response` is not yet worked out
};

// A response left out until read, on `grid`; the trace keeps the storage its
// response had for when it is worked out, and holds no dB or degrees.
void defer_response(Trace& trace, std::shared_ptr<const std::vector<dsp::Section>> sections,
                    std::shared_ptr<const dsp::Grid> grid);
// Works out a response left out, in the storage the trace already has, to
// the last bit as dsp::cascade_response gives it. Does nothing otherwise.
void resolve_response(Trace& trace);

// Whether the trace holds its dB and degrees: derived from its response, or
// its own values when it has none.
[[nodiscard]] bool has_db_phase(const Trace& trace);
// Derives the dB and degrees of the response when the trace does not hold
// them (working out a response left out first), value by value as
// dsp::response_to_db_phase does, in the storage the vectors already have.
void derive_db_phase(Trace& trace);
// Leaves the dB and degrees of a trace with a response out again, keeping
// their storage for the next derivation.
void drop_db_phase(Trace& trace);

// Equal values (a NaN never equals) on the very same frequency array. Equal
// responses give equal dB and degrees, so those are compared only where
// both hold them. Two responses left out are equal when their sections
// are; one left out never equals one worked out.
[[nodiscard]] bool compare_trace(const Trace& a, const Trace& b);

// Item `index` takes palette entry index mod 5.
[[nodiscard]] Colour item_colour(std::size_t index);
[[nodiscard]] Colour new_filter_colour();
[[nodiscard]] Colour chain_colour(bool muted);
// The combined response of all enabled items.
[[nodiscard]] Colour total_colour();
// The crossover sides: high-pass red, low-pass orange.
[[nodiscard]] Colour crossover_colour(std::uint8_t side);

// The chain legend: "Signal chain" for an input (source 255), else
// "Signal chain: <source>", with ", muted" when muted.
[[nodiscard]] std::string trace_label(std::uint8_t source, bool muted);

} // namespace merovane::chart
