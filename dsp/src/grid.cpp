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

std::shared_ptr<const std::vector<double>> log_spaced(std::size_t points, double lo_f,
                                                      double hi_f) {
    const double lo = std::log(lo_f);
    const double span = std::log(hi_f) - lo;
    const double last = static_cast<double>(points - 1);
    auto out = std::make_shared<std::vector<double>>();
    out->reserve(points);
    for (std::size_t k = 0; k < points; ++k)
        out->push_back(std::exp(static_cast<double>(k) / last * span + lo));
    return out;
}

// The candidates in ascending order, merged: of points closer than one part
// in a million the one with the higher tag is kept. Candidates of one
// frequency may come in any order, as the one with the highest tag is kept
// of them.
std::vector<double> kept_frequencies(const std::vector<double>& log_points,
                                     const std::vector<ForcedPoint>& forced, double lo_f,
                                     double hi_f) {
    const std::size_t points = log_points.size();
    std::vector<Candidate> from_log;
    from_log.reserve(points);
    from_log.push_back({lo_f, 4});
    for (std::size_t k = 1; k + 1 < points; ++k)
        from_log.push_back({log_points[k], 0});
    from_log.push_back({hi_f, 4});
    std::vector<Candidate> from_forced;
    from_forced.reserve(forced.size());
    for (const auto& p : forced) {
        if (std::isfinite(p.frequency) && p.frequency >= lo_f && p.frequency <= hi_f) {
            const auto tag = static_cast<std::uint8_t>(p.tag == 255 ? 255 : p.tag + 1);
            from_forced.push_back({p.frequency, tag});
        }
    }
    const auto by_frequency = [](const Candidate& a, const Candidate& b) {
        return total_order_key(a.frequency) < total_order_key(b.frequency);
    };
    // The log-spaced points come in order: only the forced ones are sorted
    // (when they are not in order already) and merged in.
    if (!std::is_sorted(from_log.begin(), from_log.end(), by_frequency)) {
        from_log.insert(from_log.end(), from_forced.begin(), from_forced.end());
        from_forced.clear();
        std::sort(from_log.begin(), from_log.end(), by_frequency);
    } else if (!std::is_sorted(from_forced.begin(), from_forced.end(), by_frequency)) {
        std::sort(from_forced.begin(), from_forced.end(), by_frequency);
    }

    std::vector<double> kept;
    kept.reserve(from_log.size() + from_forced.size());
    std::uint8_t kept_tag = 0;
    const auto keep = [&](const Candidate& c) {
        if (!kept.empty() && c.frequency <= kept.back() * 1.000001) {
            if (c.tag > kept_tag) {
                kept.back() = c.frequency;
                kept_tag = c.tag;
            }
        } else {
            kept.push_back(c.frequency);
            kept_tag = c.tag;
        }
    };
    auto a = from_log.begin();
    auto b = from_forced.begin();
    while (a != from_log.end() || b != from_forced.end()) {
        if (b == from_forced.end() || (a != from_log.end() && !by_frequency(*b, *a)))
            keep(*a++);
        else
            keep(*b++);
    }
    return kept;
}

} // namespace

Grid log_grid(std::size_t points, const std::vector<ForcedPoint>& forced, SampleRate rate,
              float f_min, float f_max) {
    return Grid::build(points, forced, rate, f_min, f_max, nullptr);
}

Grid log_grid(std::size_t points, const std::vector<ForcedPoint>& forced, SampleRate rate,
              float f_min, float f_max, const Grid& previous) {
    return Grid::build(points, forced, rate, f_min, f_max, &previous);
}

Grid Grid::build(std::size_t points, const std::vector<ForcedPoint>& forced, SampleRate rate,
                 float f_min, float f_max, const Grid* previous) {
    if (!(f_min > 0.0f) || !(f_max > f_min))
        base::panic(fmt::format("a log-spaced grid needs a positive, non-empty range, got {}..={}",
                                float_text(f_min), float_text(f_max)));
    if (points < 2)
        base::panic("a log-spaced grid needs at least two points");

    const double lo_f = f_min;
    const double hi_f = f_max;
    const double last = static_cast<double>(points - 1);

    Grid grid;
    grid.rate_ = rate;
    grid.f_min_ = f_min;
    grid.f_max_ = f_max;
    // Both bounds are positive and not NaN, so == compares their bits.
    if (previous != nullptr && previous->log_spaced_ != nullptr &&
        previous->log_spaced_->size() == points && previous->f_min_ == f_min &&
        previous->f_max_ == f_max) {
        grid.log_spaced_ = previous->log_spaced_;
        grid.step_ratio_ = previous->step_ratio_;
    } else {
        grid.log_spaced_ = log_spaced(points, lo_f, hi_f);
        grid.step_ratio_ = std::pow(hi_f / lo_f, 1.0 / last);
    }
    const auto exact = std::make_shared<std::vector<double>>(
        kept_frequencies(*grid.log_spaced_, forced, lo_f, hi_f));
    grid.exact_frequencies_ = exact;

    const std::vector<double>* reusable = nullptr;
    if (previous != nullptr && previous->rate_ == rate && previous->exact_frequencies_ != nullptr)
        reusable = previous->exact_frequencies_.get();
    const std::vector<double>& kept = *exact;
    const std::size_t m = kept.size();
    const std::size_t blocks = (m + 3) / 4;
    grid.z1_.resize(blocks);
    grid.z2_.resize(blocks);
    const double w = two_pi_over(rate);
    std::size_t j = 0; // the first of the previous grid's frequencies not below kept[i]
    for (std::size_t i = 0; i < m; ++i) {
        ZBlock& z1 = grid.z1_[i / 4];
        ZBlock& z2 = grid.z2_[i / 4];
        const std::size_t lane = i % 4;
        if (reusable != nullptr) {
            // Both lists ascend and hold only positive doubles, whose bits
            // order as the values do.
            const auto bits = std::bit_cast<std::uint64_t>(kept[i]);
            while (j < reusable->size() && std::bit_cast<std::uint64_t>((*reusable)[j]) < bits)
                ++j;
            if (j < reusable->size() && std::bit_cast<std::uint64_t>((*reusable)[j]) == bits) {
                const ZBlock& p1 = previous->z1_[j / 4];
                const ZBlock& p2 = previous->z2_[j / 4];
                z1.re[lane] = p1.re[j % 4];
                z1.im[lane] = p1.im[j % 4];
                z2.re[lane] = p2.re[j % 4];
                z2.im[lane] = p2.im[j % 4];
                continue;
            }
        }
        const double phi = -kept[i] * w;
        z1.re[lane] = std::cos(phi);
        z1.im[lane] = std::sin(phi);
        z2.re[lane] = std::cos(2.0 * phi);
        z2.im[lane] = std::sin(2.0 * phi);
    }
    // The lanes past the last point repeat it.
    for (std::size_t i = m; i < 4 * blocks; ++i) {
        const std::size_t lane = i % 4;
        const std::size_t from = (m - 1) % 4;
        ZBlock& z1 = grid.z1_.back();
        ZBlock& z2 = grid.z2_.back();
        z1.re[lane] = z1.re[from];
        z1.im[lane] = z1.im[from];
        z2.re[lane] = z2.re[from];
        z2.im[lane] = z2.im[from];
    }
    auto frequencies = std::make_shared<std::vector<float>>();
    frequencies->reserve(m);
    // Every kept frequency lies between two floats (the bounds), so the
    // narrowing is defined.
    for (const double f : kept)
        frequencies->push_back(static_cast<float>(f));
    grid.frequencies_ = std::move(frequencies);
    return grid;
}

} // namespace dsp
