// Responses of section cascades on a grid, their dB and degree forms, and the
// natural frequencies a grid should hold exactly.
#pragma once

#include "dsp/grid.h"
#include "dsp/sample_rate.h"
#include "dsp/section.h"

#include <complex>
#include <vector>

namespace dsp {

// One complex value per grid point, in grid order.
using Response = std::vector<std::complex<double>>;

// The product of the sections' responses at every grid point (a0 as stored);
// an empty list gives 1 everywhere. No trigonometry: the grid's z powers are
// used, four points at a time.
[[nodiscard]] Response cascade_response(const std::vector<Section>& sections, const Grid& grid);
// The same into `out`, resized to it: within the storage `out` already has,
// this allocates nothing.
void cascade_response_into(const std::vector<Section>& sections, const Grid& grid, Response& out);

// cascade_response(sections, grid) at the grid points `indices` alone (in
// any order, each below the grid's size), to the last bit: every point is
// computed on its own.
[[nodiscard]] Response cascade_response_at(const std::vector<Section>& sections, const Grid& grid,
                                           const std::vector<std::size_t>& indices);

// Some of a grid's points, their powers of z gathered four to a block, so
// that many cascades are evaluated at the same scattered points without
// gathering them again for each.
struct GatheredPoints {
    std::vector<std::size_t> indices; // grid indices, in the order given
    std::vector<ZBlock> z1;
    std::vector<ZBlock> z2;
};

// The points `indices` of `grid` (each below its size), gathered.
[[nodiscard]] GatheredPoints gather_points(const Grid& grid, std::vector<std::size_t> indices);

// Writes cascade_response(sections, grid) at each gathered point, with its
// dB and degrees as response_to_db_phase gives them, at the point's grid
// index of `response`, `magnitude_db` and `phase_deg` (each at least the
// grid's size); the other values are left alone. To the last bit, every
// point being computed on its own. Allocates nothing.
void cascade_response_into(const std::vector<Section>& sections, const GatheredPoints& points,
                           Response& response, std::vector<float>& magnitude_db,
                           std::vector<float>& phase_deg);
// The same for the response alone.
void cascade_response_into(const std::vector<Section>& sections, const GatheredPoints& points,
                           Response& response);

// For each point of `grid`, the index of the point of `before` at the same
// frequency with the same powers of z, where every response takes the very
// same value; `no_shared_point` where `before` holds none.
inline constexpr std::size_t no_shared_point = static_cast<std::size_t>(-1);
[[nodiscard]] std::vector<std::size_t> shared_points(const Grid& grid, const Grid& before);

// cascade_response(sections, grid), computed at the points `shared` (of
// shared_points(grid, before)) leaves without a partner alone and copied
// from `on_before`, the sections' response on `before`, at the others.
[[nodiscard]] Response cascade_response_reusing(const std::vector<Section>& sections,
                                                const Grid& grid,
                                                const std::vector<std::size_t>& shared,
                                                const Response& on_before);

// Magnitudes in dB and phases in degrees, as the chart draws them.
struct DbPhase {
    std::vector<float> magnitude_db;
    std::vector<float> phase_deg;
};

// Per value: a part without a finite float gives 10000 dB (phase from the
// doubles when both are finite, else 0); otherwise 20 log10 |H| in single
// precision, clamped to -10000 dB from below, and the phase in -180..180.
[[nodiscard]] DbPhase response_to_db_phase(const Response& response);
// The same into the two vectors, resized to the response: within the
// storage they already have, this allocates nothing.
void response_to_db_phase_into(const Response& response, std::vector<float>& magnitude_db,
                               std::vector<float>& phase_deg);
// The same over the values [lo, hi) alone, into vectors at least `hi` long:
// parts of one response may be worked out side by side.
void response_to_db_phase_range(const Response& response, std::size_t lo, std::size_t hi,
                                std::vector<float>& magnitude_db, std::vector<float>& phase_deg);
// The same, copied from `before` (of the response on the grid `shared`
// maps onto) at the shared points.
[[nodiscard]] DbPhase response_to_db_phase_reusing(const Response& response,
                                                   const std::vector<std::size_t>& shared,
                                                   const std::vector<float>& magnitude_before,
                                                   const std::vector<float>& phase_before);

// For each section, its numerator's then its denominator's natural frequency
// (complex root pairs only; tag 2 for zeros, 1 for poles) with a flanking
// point (tag 0) on each side at max(|1 - r| fs/2pi, (x - 1) f) Hz, keeping
// only points strictly inside (0, fs/2).
[[nodiscard]] std::vector<ForcedPoint> section_frequencies(const std::vector<Section>& sections,
                                                           SampleRate rate, double step_ratio);

// The chart's step ratio: (fs/20)^(1/2047).
[[nodiscard]] double chart_step_ratio(SampleRate rate);

} // namespace dsp
