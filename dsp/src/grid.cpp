// The log-spaced frequency grid.
#include "dsp/grid.h"

#include "base/panic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>

namespace dsp {

namespace {

struct Candidate {
    double frequency;
    std::uint8_t tag;
    std::uint32_t index = 0; // of a forced point, in the list given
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

} // namespace

struct Grid::ForcedOrder {
    std::vector<ForcedPoint> given;
    std::vector<Candidate> in_order; // those inside the range, ascending
};

namespace {

// IEEE total order on the frequencies.
bool by_frequency(const Candidate& a, const Candidate& b) {
    return total_order_key(a.frequency) < total_order_key(b.frequency);
}

Candidate forced_candidate(const ForcedPoint& p, std::size_t index) {
    return {p.frequency, static_cast<std::uint8_t>(p.tag == 255 ? 255 : p.tag + 1),
            static_cast<std::uint32_t>(index)};
}

// The forced points inside the range, in order. When a previous order of
// as many points over the same range is given and only a few of them
// changed, the unchanged keep their order and only the changed are sorted
// and merged in: ties may come in another order than a full sort's, which
// the merge of candidates allows.
std::vector<Candidate> forced_in_order(const std::vector<ForcedPoint>& forced, double lo_f,
                                       double hi_f, const std::vector<ForcedPoint>* previous_given,
                                       const std::vector<Candidate>* previous_in_order) {
    const auto inside = [&](const ForcedPoint& p) {
        return std::isfinite(p.frequency) && p.frequency >= lo_f && p.frequency <= hi_f;
    };
    std::vector<Candidate> out;
    out.reserve(forced.size());
    if (previous_given != nullptr && previous_given->size() == forced.size()) {
        std::vector<Candidate> changed;
        for (std::size_t k = 0; k < forced.size() && changed.size() * 8 <= forced.size(); ++k)
            if (!(forced[k] == (*previous_given)[k]))
                changed.push_back(forced_candidate(forced[k], k));
        if (changed.size() * 8 <= forced.size()) {
            std::vector<bool> is_changed(forced.size(), false);
            for (const Candidate& c : changed)
                is_changed[c.index] = true;
            std::erase_if(changed, [&](const Candidate& c) { return !inside(forced[c.index]); });
            std::sort(changed.begin(), changed.end(), by_frequency);
            auto next = changed.begin();
            for (const Candidate& c : *previous_in_order) {
                if (is_changed[c.index])
                    continue;
                while (next != changed.end() && by_frequency(*next, c))
                    out.push_back(*next++);
                out.push_back(c);
            }
            out.insert(out.end(), next, changed.end());
            return out;
        }
    }
    for (std::size_t k = 0; k < forced.size(); ++k)
        if (inside(forced[k]))
            out.push_back(forced_candidate(forced[k], k));
    if (!std::is_sorted(out.begin(), out.end(), by_frequency))
        std::sort(out.begin(), out.end(), by_frequency);
    return out;
}

// The log-spaced candidates and the forced ones (in order) merged: of
// points closer than one part in a million the one with the higher tag is
// kept. Candidates of one frequency may come in any order, as the one with
// the highest tag is kept of them.
std::vector<double> kept_frequencies(const std::vector<double>& log_points,
                                     const std::vector<Candidate>& forced_in_order, double lo_f,
                                     double hi_f) {
    const std::size_t points = log_points.size();
    std::vector<Candidate> from_log;
    from_log.reserve(points);
    from_log.push_back({lo_f, 4});
    for (std::size_t k = 1; k + 1 < points; ++k)
        from_log.push_back({log_points[k], 0});
    from_log.push_back({hi_f, 4});
    // The log-spaced points come in order, unless the range is too narrow
    // for them to part.
    const std::vector<Candidate> none;
    const std::vector<Candidate>* from_forced = &forced_in_order;
    if (!std::is_sorted(from_log.begin(), from_log.end(), by_frequency)) {
        from_log.insert(from_log.end(), forced_in_order.begin(), forced_in_order.end());
        from_forced = &none;
        std::sort(from_log.begin(), from_log.end(), by_frequency);
    }

    std::vector<double> kept;
    kept.reserve(from_log.size() + from_forced->size());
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
    auto b = from_forced->begin();
    while (a != from_log.end() || b != from_forced->end()) {
        if (b == from_forced->end() || (a != from_log.end() && !by_frequency(*b, *a)))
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
    const ForcedOrder* previous_order = nullptr;
    if (previous != nullptr && previous->forced_order_ != nullptr && previous->f_min_ == f_min &&
        previous->f_max_ == f_max)
        previous_order = previous->forced_order_.get();
    auto order = std::make_shared<ForcedOrder>();
    order->in_order =
        forced_in_order(forced, lo_f, hi_f, previous_order ? &previous_order->given : nullptr,
                        previous_order ? &previous_order->in_order : nullptr);
    const auto exact = std::make_shared<std::vector<double>>(
        kept_frequencies(*grid.log_spaced_, order->in_order, lo_f, hi_f));
    // Indices are kept in 32 bits: a longer list is sorted whole each time.
    if (forced.size() <= UINT32_MAX) {
        order->given = forced;
        grid.forced_order_ = std::move(order);
    }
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
