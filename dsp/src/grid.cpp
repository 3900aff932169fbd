// The log-spaced frequency grid.
#include "dsp/grid.h"

#include "base/panic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fmt/format.h>

namespace dsp {

namespace {

struct Candidate {
    double frequency;
    std::uint8_t tag;
};

// Shortest text that reads back as the same float, with a fractional digit.
std::string float_text(float value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// IEEE total order on doubles (negative zero before positive zero).
std::int64_t total_order_key(double value) {
    const auto bits = std::bit_cast<std::int64_t>(value);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

double two_pi_over(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 3.2724923474893676e-05 : 6.544984694978735e-05;
}

} // namespace

Grid log_grid(std::size_t points, const std::vector<ForcedPoint>& forced, SampleRate rate,
              float f_min, float f_max) {
    if (!(f_min > 0.0f) || !(f_max > f_min))
        base::panic(fmt::format("a log-spaced grid needs a positive, non-empty range, got {}..={}",
                                float_text(f_min), float_text(f_max)));
    if (points < 2)
        base::panic("a log-spaced grid needs at least two points");

    const double lo_f = f_min;
    const double hi_f = f_max;
    const double lo = std::log(lo_f);
    const double span = std::log(hi_f) - lo;
    const double last = static_cast<double>(points - 1);

    std::vector<Candidate> candidates;
    candidates.reserve(points + forced.size());
    for (std::size_t k = 0; k < points; ++k)
        candidates.push_back({std::exp(static_cast<double>(k) / last * span + lo), 0});
    candidates.front() = {lo_f, 4};
    candidates.back() = {hi_f, 4};
    for (const auto& p : forced) {
        if (std::isfinite(p.frequency) && p.frequency >= lo_f && p.frequency <= hi_f) {
            const auto tag = static_cast<std::uint8_t>(p.tag == 255 ? 255 : p.tag + 1);
            candidates.push_back({p.frequency, tag});
        }
    }
    const auto by_frequency = [](const Candidate& a, const Candidate& b) {
        return total_order_key(a.frequency) < total_order_key(b.frequency);
    };
    // The log-spaced points come in order: only the forced ones are sorted
    // and merged in. Candidates of one frequency may come in any order, as
    // the one with the highest tag is kept of them below.
    const auto forced_begin = candidates.begin() + static_cast<std::ptrdiff_t>(points);
    if (std::is_sorted(candidates.begin(), forced_begin, by_frequency)) {
        std::sort(forced_begin, candidates.end(), by_frequency);
        std::inplace_merge(candidates.begin(), forced_begin, candidates.end(), by_frequency);
    } else {
        std::sort(candidates.begin(), candidates.end(), by_frequency);
    }

    std::vector<Candidate> kept;
    kept.reserve(candidates.size());
    for (const auto& c : candidates) {
        if (!kept.empty() && c.frequency <= kept.back().frequency * 1.000001) {
            if (c.tag > kept.back().tag)
                kept.back() = c;
        } else {
            kept.push_back(c);
        }
    }

    Grid grid;
    grid.rate_ = rate;
    grid.step_ratio_ = std::pow(hi_f / lo_f, 1.0 / last);
    const std::size_t m = kept.size();
    const std::size_t blocks = (m + 3) / 4;
    grid.z1_.resize(blocks);
    grid.z2_.resize(blocks);
    const double w = two_pi_over(rate);
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            const std::size_t i = std::min(4 * b + lane, m - 1);
            const double phi = -kept[i].frequency * w;
            grid.z1_[b].re[lane] = std::cos(phi);
            grid.z1_[b].im[lane] = std::sin(phi);
            grid.z2_[b].re[lane] = std::cos(2.0 * phi);
            grid.z2_[b].im[lane] = std::sin(2.0 * phi);
        }
    }
    auto frequencies = std::make_shared<std::vector<float>>();
    frequencies->reserve(m);
    // Every kept frequency lies between two floats (the bounds), so the
    // narrowing is defined.
    for (const auto& c : kept)
        frequencies->push_back(static_cast<float>(c.frequency));
    grid.frequencies_ = std::move(frequencies);
    return grid;
}

} // namespace dsp
