// The single-precision stability check.
#include "dsp/stability.h"

#include <cmath>
#include <complex>
#include <fmt/format.h>

namespace dsp {

namespace {

using C = std::complex<double>;

// Roots of z^2 + p z + q by the check's formula (complex pair or two reals).
std::pair<C, C> monic_roots(double p, double q) {
    // A negative d means a complex pair. With p = -1.8 and q = 0.82, d = 3.24 - 3.28 = -0.04 and
    // the roots are 0.9 + 0.1i and 0.9 - 0.1i.
    const double d = p * p - 4.0 * q;
    if (d < 0.0) {
        const double im = std::sqrt(-d) / 2.0;
        return {C(-p / 2.0, im), C(-p / 2.0, -im)};
    }
    const double r = std::sqrt(d);
    return {C((r - p) / 2.0, 0.0), C((-p - r) / 2.0, 0.0)};
}

double distance(C a, C b) {
    return std::hypot(a.real() - b.real(), a.imag() - b.imag());
}

} // namespace

std::string describe(const UnstableSection& report) {
    std::string source;
    if (const auto* eq = std::get_if<EqFilterSource>(&report.source))
        source = fmt::format("filter {}", eq->index + 1);
    else
        source =
            fmt::format("{} crossover", to_string(std::get<CrossoverSource>(report.source).pass));
    return fmt::format("{} {} {}, section {}", to_string(report.side), report.channel + 1, source,
                       report.section + 1);
}

// Conjugate poles multiply to a2, so their common magnitude is sqrt(a2); d < 0 forces a2 above
// zero, which keeps that root real. For real poles the larger magnitude of the two counts.
double pole_radius(const SecondOrderSection& section) {
    const double a1 = section.a1();
    const double a2 = section.a2();
    const double d = a1 * a1 - 4.0 * a2;
    if (d < 0.0)
        return std::sqrt(a2);
    const double r = std::sqrt(d);
    return std::max(std::fabs((r - a1) / 2.0), std::fabs((-a1 - r) / 2.0));
}

bool pole_cancelled_by_zero(const SecondOrderSection& section) {
    const auto [p1, p2] = monic_roots(section.a1(), section.a2());
    // The pole of larger magnitude decides the section's radius, so it is the one compared with
    // the zeros.
    const C dominant = std::abs(p1) >= std::abs(p2) ? p1 : p2;
    const double b0 = section.b0();
    const double b1 = section.b1();
    const double b2 = section.b2();
    constexpr double bound = 1e-4;
    if (b0 != 0.0) {
        const auto [z1, z2] = monic_roots(b1 / b0, b2 / b0);
        return distance(z1, dominant) < bound || distance(z2, dominant) < bound;
    }
    // With b0 at zero the numerator shrinks to b1 z + b2, whose single zero is -b2 / b1: b1 = 1,
    // b2 = -1 puts it at 1. Dividing by b0 above would be undefined here, and with b1 also zero
    // there is no zero to compare.
    if (b1 != 0.0)
        return distance(C(-b2 / b1, 0.0), dominant) < bound;
    return false;
}

std::vector<UnstableSection> unstable_sections(const std::vector<SecondOrderSection>& sections,
                                               ChannelSide side, std::uint64_t channel,
                                               const FilterSource& source) {
    std::vector<UnstableSection> reports;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // This test comes before the radius, so a section whose dominant pole is cancelled is left
        // out even at a radius of 1 or more.
        if (pole_cancelled_by_zero(sections[i]))
            continue;
        const double radius = pole_radius(sections[i]);
        // Written so that an undefined radius is not reported.
        if (radius >= 1.0)
            reports.push_back({source, channel, static_cast<std::uint64_t>(i), side, radius});
    }
    return reports;
}

} // namespace dsp
