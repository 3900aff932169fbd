// The crossover designer: prototype, frequency transform, bilinear transform,
// pairing, and the Linkwitz-Riley doubling.
#include "dsp/crossover.h"

#include "base/panic.h"
#include "base/result.h"
#include "dsp/zpk2sos.h"

#include <cmath>
#include <numbers>

namespace dsp {

namespace {

// Turns a crossover setting into second-order sections in double or single precision. The setting
// selects an analog prototype, which design_sections scales to the corner frequency, maps to the z
// plane and hands to zpk_to_sections. Linkwitz-Riley starts from a Butterworth prototype and gets
// its doubled order later, when design_crossover_sections repeats the finished cascade. The two
// outer entry points then narrow the result and pass on the first coefficient that has no finite
// float.
Zpk prototype_of(const Crossover& c) {
    switch (c.shape) {
    case CrossoverShape::Bessel:
        return bessel_poles(c.slope, c.normalisation);
    case CrossoverShape::Butterworth:
    case CrossoverShape::LinkwitzRiley:
        return butterworth_poles(c.slope);
    case CrossoverShape::Chebyshev1:
        // Stored in hundredths of a dB here but in tenths for Chebyshev 2: 50 means 0.5 dB of
        // ripple, 400 means 40 dB of attenuation.
        return chebyshev1_poles(c.slope, static_cast<double>(c.parameter) / 100.0);
    case CrossoverShape::Chebyshev2:
        return chebyshev2_zpk(c.slope, static_cast<double>(c.parameter) / 10.0);
    }
    base::panic("unknown crossover shape");
}

Complex product_of(const std::vector<Complex>& roots, Complex (*term)(Complex)) {
    Complex p = 1.0;
    for (const auto& r : roots)
        p *= term(r);
    return p;
}

} // namespace

std::size_t crossover_section_count(const Crossover& crossover) {
    // The order is slope + 1, and this is half of it rounded up: slope 2 (order 3) gives 2
    // sections, or 4 for Linkwitz-Riley.
    const std::size_t half = (static_cast<std::size_t>(crossover.slope) + 2) / 2;
    return crossover.shape == CrossoverShape::LinkwitzRiley ? 2 * half : half;
}

std::vector<Section> design_sections(Zpk prototype, FilterPass pass, Hertz fc, SampleRate rate) {
    // The corner is prewarped for the bilinear transform below, so it lands exactly on fc, which
    // must lie strictly between 0 and half the rate. At 24 kHz and 96 kHz, tan(pi/4) = 1 and omega
    // = 4.
    const double omega = 4.0 * std::tan(std::numbers::pi * fc.value / sample_rate_hz(rate));
    auto& z = prototype.zeros;
    auto& p = prototype.poles;
    // Counts the zeros at infinity; the min keeps the unsigned difference from wrapping.
    const std::size_t surplus = p.size() - std::min(p.size(), z.size());
    double gain = prototype.gain;

    if (pass == FilterPass::LowPass) {
        for (auto& r : z)
            r *= omega;
        for (auto& r : p)
            r *= omega;
        // Scaling the roots divides the response at s = 0 by omega once per surplus pole, which
        // this restores.
        for (std::size_t i = 0; i < surplus; ++i)
            gain *= omega;
    } else {
        const auto negate = [](Complex r) { return -r; };
        // This needs the roots before they are inverted below. It makes the high-pass gain at
        // infinity equal to the prototype's gain at s = 0.
        gain *= (product_of(z, negate) / product_of(p, negate)).real();
        for (auto& r : z)
            r = omega / r;
        for (auto& r : p)
            r = omega / r;
        z.insert(z.end(), surplus, Complex(0.0, 0.0));
    }

    // Bilinear transform with 2 fs = 4.
    const auto from_four = [](Complex r) { return 4.0 - r; };
    // Also taken before the roots are overwritten. A first-order Butterworth low-pass with omega =
    // 4 has its pole at -4, so the gain becomes 4 / 8 = 0.5 and the pole moves to z = 0.
    gain *= (product_of(z, from_four) / product_of(p, from_four)).real();
    for (auto& r : z)
        r = (4.0 + r) / (4.0 - r);
    for (auto& r : p)
        r = (4.0 + r) / (4.0 - r);
    // Low-pass zeros at infinity land on z = -1. The high-pass branch has already evened the
    // counts, so nothing is added there.
    z.insert(z.end(), p.size() - std::min(p.size(), z.size()), Complex(-1.0, 0.0));

    return zpk_to_sections(Zpk{std::move(z), std::move(p), gain});
}

std::vector<Section> design_crossover_sections(const Crossover& crossover, FilterPass pass,
                                               SampleRate rate) {
    auto sections = design_sections(prototype_of(crossover), pass,
                                    Hertz::from_tenths(crossover.frequency), rate);
    if (crossover.shape == CrossoverShape::LinkwitzRiley) {
        // The count is fixed before the list grows. Running the cascade twice doubles its loss: 3
        // dB at the corner becomes 6 dB.
        const std::size_t n = sections.size();
        for (std::size_t i = 0; i < n; ++i)
            sections.push_back(sections[i]);
    }
    return sections;
}

base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
design_crossover(const Crossover& crossover, FilterPass pass, SampleRate rate) {
    return sections_to_f32(design_crossover_sections(crossover, pass, rate));
}

base::Result<std::optional<CrossoverStage>, InvalidCoefficient>
design_crossover_stage(const std::optional<Crossover>& crossover, FilterPass pass, SampleRate rate,
                       std::uint8_t flag) {
    // No crossover is a success holding an empty optional, distinct from a failed narrowing.
    if (!crossover)
        return std::optional<CrossoverStage>{};
    CrossoverStage stage;
    stage.sections = design_crossover_sections(*crossover, pass, rate);
    auto narrowed = sections_to_f32(stage.sections);
    if (!narrowed)
        return base::Err(std::move(narrowed).error());
    stage.sections_f32 = std::move(narrowed).value();
    stage.flag = flag;
    return std::optional<CrossoverStage>{std::move(stage)};
}

} // namespace dsp
