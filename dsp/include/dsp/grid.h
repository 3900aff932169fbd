// The log-spaced frequency grid on which every response is evaluated, with
// the powers of z precomputed in aligned four-point blocks.
#pragma once

#include "dsp/sample_rate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dsp {

// A frequency the grid must hold exactly, with the caller's priority: in a
// merge of points closer than one part in a million the higher tag wins.
struct ForcedPoint {
    double frequency = 0.0; // Hz
    std::uint8_t tag = 0;

    friend bool operator==(const ForcedPoint&, const ForcedPoint&) = default;
};

// Four consecutive grid points in structure-of-arrays form: the real parts,
// then the imaginary parts of one power of z.
struct alignas(32) ZBlock {
    std::array<double, 4> re;
    std::array<double, 4> im;
};

// Immutable once built. Owns its z blocks; shares its frequency array (f32,
// Hz, ascending) with every trace built on it. Lanes past the last point of
// the last block repeat the last frequency. Copies share the exact (double)
// frequencies a later grid reuses.
class Grid {
public:
    [[nodiscard]] const std::vector<ZBlock>& z1() const { return z1_; }
    [[nodiscard]] const std::vector<ZBlock>& z2() const { return z2_; }
    [[nodiscard]] const std::shared_ptr<const std::vector<float>>& frequencies() const {
        return frequencies_;
    }
    [[nodiscard]] std::size_t size() const { return frequencies_->size(); }
    [[nodiscard]] double step_ratio() const { return step_ratio_; }
    [[nodiscard]] SampleRate rate() const { return rate_; }

private:
    friend Grid log_grid(std::size_t, const std::vector<ForcedPoint>&, SampleRate, float, float);
    friend Grid log_grid(std::size_t, const std::vector<ForcedPoint>&, SampleRate, float, float,
                         const Grid&);
    Grid() = default;
    static Grid build(std::size_t points, const std::vector<ForcedPoint>& forced, SampleRate rate,
                      float f_min, float f_max, const Grid* previous);

    std::vector<ZBlock> z1_;
    std::vector<ZBlock> z2_;
    std::shared_ptr<const std::vector<float>> frequencies_;
    // The forced points as given, and those inside the range in order, so
    // that a later grid sorts only the ones that changed.
    struct ForcedOrder;
    std::shared_ptr<const ForcedOrder> forced_order_;
    // The kept frequencies as computed (ascending), and the log-spaced ones
    // before the bounds replace the ends, with the range they span.
    std::shared_ptr<const std::vector<double>> exact_frequencies_;
    std::shared_ptr<const std::vector<double>> log_spaced_;
    float f_min_ = 0.0f;
    float f_max_ = 0.0f;
    double step_ratio_ = 1.0;
    SampleRate rate_ = SampleRate::Sr96;
};

// `points` log-spaced points from f_min to f_max (both exact), plus the forced
// points inside the range (others are dropped silently), merged by tag.
// `points` must be at least 2. A range that is not positive and non-empty is
// an invariant violation ("a log-spaced grid needs a positive, non-empty
// range, got 0.0..=20.0").
[[nodiscard]] Grid log_grid(std::size_t points, const std::vector<ForcedPoint>& forced,
                            SampleRate rate, float f_min, float f_max);

// The same grid, bit for bit, built from the grid it replaces: the powers of
// z of every frequency `previous` holds exactly (the same double) at the same
// rate are copied rather than computed, its log-spaced points are reused
// when it spans the same points over the same range, and over the same range
// only the forced points that changed place (index by index) are sorted. Any
// grid may be passed; the less it shares, the less is saved.
[[nodiscard]] Grid log_grid(std::size_t points, const std::vector<ForcedPoint>& forced,
                            SampleRate rate, float f_min, float f_max, const Grid& previous);

} // namespace dsp
