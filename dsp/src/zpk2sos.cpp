// Pairing of zeros and poles into sections by nearness.
#include "dsp/zpk2sos.h"

#include "base/panic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {

constexpr double real_bound = 1e-15;
// Relative, about 2.2e-14, and multiplied by a root's magnitude where it is used; real_bound is an
// absolute limit on the imaginary part.
constexpr double tolerance = 100.0 * std::numeric_limits<double>::epsilon();

bool nearly_real(Complex r) {
    return std::fabs(r.imag()) < real_bound;
}
bool exactly_real(Complex r) {
    return r.imag() == 0.0;
}

double distance(Complex a, Complex b) {
    return std::hypot(a.real() - b.real(), a.imag() - b.imag());
}

double unit_circle_distance(Complex r) {
    return std::fabs(1.0 - std::abs(r));
}

// The held position whose root is nearest the unit circle, optionally only
// among nearly-real roots; none when there is no candidate.
std::optional<std::size_t> closest_to_circle(const RootSet& set, bool nearly_real_only) {
    std::optional<std::size_t> best;
    double best_distance = 0.0;
    for (std::size_t pos : set.positions()) {
        const Complex r = set.at(pos);
        if (nearly_real_only && !nearly_real(r))
            continue;
        const double d = unit_circle_distance(r);
        // The strict comparison keeps the lowest position on a tie, so the choice depends on the
        // order of the list.
        if (!best || d < best_distance) {
            best = pos;
            best_distance = d;
        }
    }
    return best;
}

std::size_t count_if_held(const RootSet& set, bool (*predicate)(Complex)) {
    std::size_t n = 0;
    for (std::size_t pos : set.positions())
        if (predicate(set.at(pos)))
            ++n;
    return n;
}

// A conjugate pair shrinks to one entry, its member with positive imaginary part, and the pairs
// come before the reals: {0.5, 0.9 + 0.1i, 0.9 - 0.1i} becomes {0.9 + 0.1i, 0.5}. Sizes of a
// RootSet built from this list therefore count a pair once. Reals get an imaginary part of exactly
// 0.0, which exactly_real depends on.
std::vector<Complex> split_as_list(std::vector<Complex> roots) {
    auto split = split_conjugate_pairs(std::move(roots));
    std::vector<Complex> out = std::move(split.pairs);
    for (double r : split.reals)
        out.emplace_back(r, 0.0);
    return out;
}

} // namespace

// Members initialise in declaration order, so roots_ must be declared before the two members that
// read its size.
RootSet::RootSet(std::vector<Complex> roots)
    : roots_(std::move(roots)), held_(roots_.size(), true), remaining_(roots_.size()) {}

std::vector<Complex> RootSet::remaining() const {
    std::vector<Complex> out;
    for (std::size_t pos : positions())
        out.push_back(roots_[pos]);
    return out;
}

// Returns a snapshot of indices into the original list. Removing a root does not shift the others,
// so a position found earlier keeps its meaning.
std::vector<std::size_t> RootSet::positions() const {
    std::vector<std::size_t> out;
    out.reserve(remaining_);
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (held_[i])
            out.push_back(i);
    return out;
}

// A position out of range or already removed is ignored, which keeps remaining_ equal to the
// number of true entries in held_.
void RootSet::remove(std::size_t position) {
    if (position < held_.size() && held_[position]) {
        held_[position] = false;
        --remaining_;
    }
}

ConjugateSplit split_conjugate_pairs(std::vector<Complex> roots) {
    ConjugateSplit out;
    if (roots.empty())
        return out;
    // Must run before the sort: a NaN would break the strict ordering that the comparator has to
    // provide.
    for (const auto& r : roots)
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag()))
            base::panic("Cannot sort because element is not normal.");
    std::stable_sort(roots.begin(), roots.end(), [](Complex a, Complex b) {
        if (a.real() != b.real())
            return a.real() < b.real();
        return std::fabs(a.imag()) < std::fabs(b.imag());
    });
    std::vector<Complex> positive;
    std::vector<Complex> negative;
    // Roots with a negligible imaginary part become reals and lose it. The rest are split by sign,
    // both lists keeping the sorted order so that conjugates can be matched by index.
    for (const auto& r : roots) {
        if (std::fabs(r.imag()) <= tolerance * std::abs(r))
            out.reals.push_back(r.real());
        else if (r.imag() > 0.0)
            positive.push_back(r);
        else
            negative.push_back(r);
    }
    if (positive.size() != negative.size())
        base::panic("Array contains complex value with no matching conjugate.");
    const auto by_imag = [](Complex a, Complex b) {
        return std::fabs(a.imag()) < std::fabs(b.imag());
    };
    // Conjugates can have real parts that differ by rounding, which would let the two lists order
    // close neighbours differently. Runs of nearly equal real parts are therefore sorted again by
    // imaginary size, at the same indices in both lists. For positives 0.5 + 0.1i, 0.5 + 0.3i, 0.8
    // + 0.2i the runs are indices 0 to 1 and index 2.
    std::size_t start = 0;
    for (std::size_t i = 0; i < positive.size(); ++i) {
        const bool run_ends =
            i + 1 == positive.size() ||
            !(positive[i + 1].real() - positive[i].real() <= tolerance * std::abs(positive[i]));
        if (run_ends) {
            const auto begin = static_cast<std::ptrdiff_t>(start);
            const auto end = static_cast<std::ptrdiff_t>(i + 1);
            std::stable_sort(positive.begin() + begin, positive.begin() + end, by_imag);
            std::stable_sort(negative.begin() + begin, negative.begin() + end, by_imag);
            start = i + 1;
        }
    }
    // Checks that the entries really match, then averages out the rounding between them, keeping
    // the upper-half root.
    for (std::size_t i = 0; i < positive.size(); ++i) {
        if (std::abs(positive[i] - std::conj(negative[i])) > tolerance * std::abs(negative[i]))
            base::panic("Array contains complex value with no matching conjugate.");
        out.pairs.push_back((positive[i] + std::conj(negative[i])) / 2.0);
    }
    return out;
}

// Consumes the root it returns, so repeated calls give different entries. Ties go to the lowest
// position. A stored pair is measured by its upper-half member, and the caller has to supply the
// conjugate itself.
Complex nearest_root(RootSet& set, Complex target, RootKind kind) {
    if (set.empty())
        base::panic("roots list should not be empty.");
    std::optional<std::size_t> best;
    double best_distance = 0.0;
    for (std::size_t pos : set.positions()) {
        const Complex r = set.at(pos);
        if ((kind == RootKind::Real && !exactly_real(r)) ||
            (kind == RootKind::Complex && exactly_real(r)))
            continue;
        const double d = distance(r, target);
        if (!best || d < best_distance) {
            best = pos;
            best_distance = d;
        }
    }
    if (!best)
        base::panic("roots list holds no root of the kind asked for.");
    const Complex found = set.at(*best);
    set.remove(*best);
    return found;
}

std::vector<Complex> poly_from_roots(const std::vector<Complex>& roots) {
    if (roots.empty())
        base::panic("You must supply at least one root.");
    std::vector<Complex> c{1.0};
    for (const auto& r : roots) {
        // Multiplies the polynomial by (x - r), highest power first. Going from the end down lets
        // c[i - 1] still hold its old value: roots 2 and 3 give {1, -2}, then {1, -5, 6}.
        c.push_back(0.0);
        for (std::size_t i = c.size() - 1; i > 0; --i)
            c[i] -= r * c[i - 1];
    }
    return c;
}

std::vector<Complex> section_from_roots(const std::vector<Complex>& zeros,
                                        const std::vector<Complex>& poles) {
    std::vector<Complex> out(6, 0.0);
    const auto b = poly_from_roots(zeros);
    const auto a = poly_from_roots(poles);
    if (b.size() > 3 || a.size() != 3)
        base::panic("a biquad section must have 6 coefficients");
    // Right-aligned, so that a shorter numerator gets leading zeros: a single zero z gives b = {0,
    // 1, -z}.
    std::copy(b.begin(), b.end(), out.begin() + static_cast<std::ptrdiff_t>(3 - b.size()));
    std::copy(a.begin(), a.end(), out.begin() + 3);
    return out;
}

std::vector<Section> zpk_to_sections(Zpk zpk) {
    auto& z = zpk.zeros;
    auto& p = zpk.poles;
    // With no roots at all the filter is a plain gain and still yields one section.
    if (z.empty() && p.empty())
        return {Section{zpk.gain, 0.0, 0.0, 1.0, 0.0, 0.0}};
    // Rounds up, so 3 poles need 2 sections. The padding below then brings both lists to 2n roots
    // by adding roots at the origin.
    const std::size_t n = (std::max(p.size(), z.size()) + 1) / 2;
    while (z.size() < p.size())
        z.emplace_back(0.0, 0.0);
    while (p.size() < z.size())
        p.emplace_back(0.0, 0.0);
    if (p.size() % 2 == 1) {
        z.emplace_back(0.0, 0.0);
        p.emplace_back(0.0, 0.0);
    }
    if (p.size() != z.size())
        base::panic("zpk2sos needs as many poles as zeros");

    RootSet zeros(split_as_list(std::move(z)));
    RootSet poles(split_as_list(std::move(p)));
    std::vector<std::vector<Complex>> coefficients(n);

    // Fills sections from last to first, so the poles nearest the unit circle end up last. With
    // poles 0.9 ± 0.2i and 0.8 and three zeros at 1, padding adds a pole and a zero at 0. Section
    // 1 takes the complex pair with two zeros at 1, giving b = {1, -2, 1}; section 0 takes 0.8 and
    // 0 with zeros 1 and 0, giving b = {1, -1, 0}.
    for (std::size_t si = n; si-- > 0;) {
        const auto p1_pos = closest_to_circle(poles, false);
        if (!p1_pos)
            base::panic("roots list should not be empty.");
        const std::size_t poles_before = poles.size();
        const Complex p1 = poles.at(*p1_pos);
        poles.remove(*p1_pos);

        if (nearly_real(p1) && count_if_held(poles, exactly_real) == 0) {
            const Complex z1 = nearest_root(zeros, p1, RootKind::Real);
            coefficients[si] = section_from_roots({z1, 0.0}, {p1, 0.0});
        } else if (poles_before == zeros.size() && !nearly_real(p1) &&
                   count_if_held(poles, nearly_real) == 1 &&
                   count_if_held(zeros, nearly_real) == 1) {
            const Complex z1 = nearest_root(zeros, p1, RootKind::Complex);
            coefficients[si] = section_from_roots({z1, std::conj(z1)}, {p1, std::conj(p1)});
        } else {
            Complex p2;
            if (nearly_real(p1)) {
                const auto p2_pos = closest_to_circle(poles, true);
                if (!p2_pos)
                    base::panic("roots list should not be empty.");
                p2 = poles.at(*p2_pos);
                poles.remove(*p2_pos);
            } else {
                // The conjugate has no entry of its own in the set, so nothing more is removed.
                p2 = std::conj(p1);
            }
            if (zeros.empty()) {
                coefficients[si] = section_from_roots({}, {p1, p2});
            } else {
                // The zero nearest p1 decides the numerator. A complex one brings its conjugate; a
                // real one needs a second real zero, again measured from p1 and not from p2.
                const Complex z1 = nearest_root(zeros, p1, RootKind::Any);
                if (!nearly_real(z1)) {
                    coefficients[si] = section_from_roots({z1, std::conj(z1)}, {p1, p2});
                } else if (zeros.empty()) {
                    coefficients[si] = section_from_roots({z1}, {p1, p2});
                } else {
                    const Complex z2 = nearest_root(zeros, p1, RootKind::Real);
                    coefficients[si] = section_from_roots({z1, z2}, {p1, p2});
                }
            }
        }
    }
    // A root left over here would silently change the response, so it panics.
    if (!zeros.empty())
        base::panic("zpk2sos failed to consume all the zeroes.");
    if (!poles.empty())
        base::panic("zpk2sos failed to consume all the poles.");

    // Scaling one numerator scales the whole cascade. The other sections keep their unscaled
    // numerators.
    for (std::size_t i = 0; i < 3 && n > 0; ++i)
        coefficients[0][i] *= zpk.gain;

    std::vector<Section> out;
    out.reserve(n);
    for (const auto& c : coefficients) {
        if (c.size() != 6)
            base::panic("a biquad section must have 6 coefficients");
        out.push_back(
            {c[0].real(), c[1].real(), c[2].real(), c[3].real(), c[4].real(), c[5].real()});
    }
    return out;
}

} // namespace dsp
