// Helpers shared by the dsp tests: a direct evaluation of a section's
// response, independent of the grid and cascade code under test.
#pragma once

#include "dsp/section.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace dsp::test {

inline std::complex<double> section_at(const Section& s, double f, double fs) {
    const double w = 2.0 * std::numbers::pi * f / fs;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (s.a0 + s.a1 * z1 + s.a2 * z2);
}

inline std::complex<double> cascade_at(const std::vector<Section>& sections, double f, double fs) {
    std::complex<double> h = 1.0;
    for (const auto& s : sections)
        h *= section_at(s, f, fs);
    return h;
}

inline std::vector<Section> widen(const std::vector<SecondOrderSection>& sections) {
    std::vector<Section> out;
    for (const auto& s : sections)
        out.push_back(s.widen());
    return out;
}

inline double db(std::complex<double> h) {
    return 20.0 * std::log10(std::abs(h));
}
inline double degrees(std::complex<double> h) {
    return std::arg(h) * 180.0 / std::numbers::pi;
}

} // namespace dsp::test
