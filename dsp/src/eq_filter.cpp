// The EQ band designs, in double precision.
#include "dsp/eq_filter.h"

#include "dsp/eq_design.h"

#include <cmath>
#include <numbers>

namespace dsp {

namespace {

// Turns EQ bands into second-order sections with a0 = 1. eq_filter_design dispatches on the band
// kind, converts the stored fixed-point values to units and calls the matching design function;
// eq_filter_sections then narrows the result to single precision. Custom bands carry their own
// sections and skip the design. Neither function looks at the enabled flag, so a caller that wants
// to leave out disabled bands has to ask eq_filter_enabled.
constexpr double pi = std::numbers::pi;

// Joins the numerator and denominator triples and divides by a0.
Section normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    // a0 / a0 is exactly 1 for a finite nonzero a0; a zero a0 would give NaN.
    return {b0 / a0, b1 / a0, b2 / a0, a0 / a0, a1 / a0, a2 / a0};
}

Hertz hz(std::uint32_t tenths) {
    return Hertz::from_tenths(tenths);
}
Decibels db(std::int16_t tenths) {
    return Decibels::from_tenths(tenths);
}
Quality quality(std::uint16_t thousandths) {
    return Quality::from_thousandths(thousandths);
}

// The shelf of slope 1 shared by the RBJ and Q forms; `alpha` is alpha'.
Section slope_shelf(double f, double gain_db, double alpha_of_s_divisor, bool low, double fs) {
    // At 0 dB the formulas below would give equal numerator and denominator, so the identity is
    // returned directly, without poles that zeros must cancel.
    if (gain_db == 0.0)
        return Section{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    // The square root of the linear gain: +12 dB gives a = 1.995, and the shelf settles at a^2 =
    // 3.98.
    const double a = std::pow(10.0, gain_db / 40.0);
    const double w = 2.0 * pi * f / fs;
    const double c = std::cos(w);
    const double s = std::sin(w);
    // The RBJ form passes sqrt(2) and the Q form 2Q, so the two agree at Q = 0.7071.
    const double alpha = s / alpha_of_s_divisor;
    const double k = 2.0 * std::sqrt(a) * alpha;
    if (low)
        return normalised(a * ((a + 1) - (a - 1) * c + k), 2 * a * ((a - 1) - (a + 1) * c),
                          a * ((a + 1) - (a - 1) * c - k), (a + 1) + (a - 1) * c + k,
                          -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - k);
    // The high shelf is the low one with the signs of c and of the z^-1 terms flipped, which
    // mirrors the frequency axis.
    return normalised(a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c),
                      a * ((a + 1) + (a - 1) * c - k), (a + 1) - (a - 1) * c + k,
                      2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k);
}

} // namespace

Section peak_section(Hertz frequency, Decibels gain, Quality quality, SampleRate rate) {
    const double a = std::pow(10.0, gain.value / 40.0);
    const double w = 2.0 * pi * frequency.value / sample_rate_hz(rate);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * quality.value);
    // The numerator uses alpha * a and the denominator alpha / a, so the gain at the centre is
    // a^2, and negating the gain swaps the two and inverts the filter. The quality must not be 0.
    const double d = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / d, -2.0 * c / d,         (1.0 - alpha * a) / d, 1.0,
            -2.0 * c / d,          (1.0 - alpha / a) / d};
}

Section notch_section(Hertz frequency, Quality quality, SampleRate rate) {
    const double w = 2.0 * pi * frequency.value / sample_rate_hz(rate);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * quality.value);
    const double d = 1.0 + alpha;
    // The numerator's zeros lie on the unit circle at +-w, giving silence at the centre, while the
    // gain at 0 Hz and at half the rate is 1.
    return {1.0 / d, -2.0 * c / d, 1.0 / d, 1.0, -2.0 * c / d, (1.0 - alpha) / d};
}

std::vector<Section> shelf_sections(Hertz frequency, Decibels gain, SlopeIndex order, bool low,
                                    SampleRate rate) {
    const int n = order.order();
    const double f = frequency.value;
    const double fs = sample_rate_hz(rate);
    // A high shelf is designed as a low shelf at the mirrored frequency and flipped back in the
    // last loop.
    const double w = low ? 2.0 * pi * f / fs : 2.0 * pi * (fs / 2.0 - f) / fs;
    const double c = std::cos(w);
    const double s = std::sin(w);
    const double sh = std::sin(w / 2.0);
    const double ch = std::cos(w / 2.0);
    // These equal 1 - cos w and 1 + cos w. The half-angle form keeps precision at low frequencies,
    // where cos w is so close to 1 that the subtraction would lose digits.
    const double k1 = 2.0 * sh * sh;
    const double k2 = 2.0 * ch * ch;
    const double a = std::pow(10.0, gain.value / 40.0);
    const bool boost = gain.value > 0.0;
    // The linear gain is spread over the order, and g is at least 1 for boost and cut alike: order
    // 2 at +12 dB or -12 dB gives g = 1.995. A cut is made by swapping numerator and denominator
    // below.
    const double g = boost ? std::pow(1.0 / (a * a), -1.0 / n) : std::pow(a * a, -1.0 / n);

    std::vector<Section> out;
    out.reserve(static_cast<std::size_t>((n + 1) / 2));
    // An odd order has one first-order section, which contributes g at the shelf end; each
    // second-order section contributes g^2. Order 3 thus reaches g * g^2 = g^3, the full gain.
    if (n % 2 == 1) {
        const double bz = s + g * k1, b1 = g * k1 - s;
        const double az = s + k1, a1 = k1 - s;
        if (boost)
            out.push_back({bz, b1, 0.0, az, a1, 0.0});
        else
            out.push_back({az, a1, 0.0, bz, b1, 0.0});
    }
    for (int m = 1; m <= n / 2; ++m) {
        // The Butterworth damping of pair m: order 4 gives 0.3827 and 0.9239.
        const double d = std::cos((1.0 - (2.0 * m - 1.0) / n) * pi / 2.0);
        const double e = 2.0 * d * g * s;
        const double ff = 2.0 * d * s;
        const double p = k1 * g * g;
        const double t0 = k2 + p + e, t1 = 2.0 * (p - k2), t2 = k2 + p - e;
        const double u0 = 2.0 + ff, u1 = -4.0 * c, u2 = 2.0 - ff;
        if (boost)
            out.push_back({t0, t1, t2, u0, u1, u2});
        else
            out.push_back({u0, u1, u2, t0, t1, t2});
    }
    for (auto& sec : out) {
        // Negating the z^-1 terms replaces z by -z, which exchanges 0 Hz and half the rate.
        if (!low) {
            sec.b1 = -sec.b1;
            sec.a1 = -sec.a1;
        }
        sec = normalised(sec.b0, sec.b1, sec.b2, sec.a0, sec.a1, sec.a2);
    }
    return out;
}

Section rbj_shelf_section(Hertz frequency, Decibels gain, bool low, SampleRate rate) {
    return slope_shelf(frequency.value, gain.value, std::numbers::sqrt2, low, sample_rate_hz(rate));
}

Section q_shelf_section(Hertz frequency, Decibels gain, Quality quality, bool low,
                        SampleRate rate) {
    return slope_shelf(frequency.value, gain.value, 2.0 * quality.value, low, sample_rate_hz(rate));
}

Section all_pass_section(Hertz frequency, double a1, double a2, bool second_order,
                         SampleRate rate) {
    const double fs = sample_rate_hz(rate);
    // Prewarped so that the bilinear transform keeps the band's frequency exact; k then reduces to
    // 1 / tan(pi f / fs), which is 1 at a quarter of the rate.
    const double omega = 2.0 * fs * std::tan(pi * frequency.value / fs);
    const double k = 2.0 * fs / omega;
    const double r = a1 * k;
    // The second-order form squares through fs^2 so the rounding matches the
    // stored designs.
    const double v = second_order ? a2 * (4.0 * (fs * fs) / (omega * omega)) : 0.0;
    const double e = 1.0 + r + v;
    // The numerator is the denominator reversed, so the magnitude is 1 at all frequencies. With v
    // = 0 both share the factor 1 + z^-1: a pole on the unit circle at z = -1 with a zero on top
    // of it, the case pole_cancelled_by_zero recognises.
    return {(1.0 - r + v) / e,   (2.0 - 2.0 * v) / e, (1.0 + r + v) / e, 1.0,
            (2.0 - 2.0 * v) / e, (1.0 - r + v) / e};
}

Section all_pass_q_section(Hertz frequency, Quality quality, SampleRate rate) {
    const double w = 2.0 * pi * frequency.value / sample_rate_hz(rate);
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * quality.value);
    const double d = 1.0 + alpha;
    // b2 is (1 + alpha) / d, which is exactly 1.
    return {(1.0 - alpha) / d, -2.0 * c / d, 1.0, 1.0, -2.0 * c / d, (1.0 - alpha) / d};
}

Section linkwitz_transform_section(Hertz zero, Quality zero_q, Hertz pole, Quality pole_q,
                                   SampleRate rate) {
    constexpr double half_max = 0.5 * 1.7976931348623157e308;
    const double f0 = zero.value;
    const double fp = pole.value;
    const double q0 = zero_q.value;
    const double qp = pole_q.value;
    const double fs = sample_rate_hz(rate);
    // Halving before adding keeps the mean finite when the sum of two huge frequencies would
    // overflow.
    const double fm = (f0 > half_max || fp > half_max) ? f0 / 2.0 + fp / 2.0 : (f0 + fp) / 2.0;
    // The bilinear constant that makes the mapping exact at fm, midway between the two
    // frequencies.
    const double k = 2.0 * pi * fm / std::tan(pi * fm / fs);
    const double w0 = 2.0 * pi * f0;
    const double wp = 2.0 * pi * fp;
    const double k2 = k * k;
    const double d = k2 + k * wp / qp + wp * wp;
    // The pair at f0 is replaced by one at fp: the gain at 0 Hz is (f0 / fp)^2, so 50 Hz to 25 Hz
    // gives 4, about +12 dB, and it is 1 at half the rate.
    return {(k2 + k * w0 / q0 + w0 * w0) / d, 2.0 * (w0 * w0 - k2) / d,
            (w0 * w0 - k * w0 / q0 + k2) / d, 1.0,
            2.0 * (wp * wp - k2) / d,         (k2 + wp * wp - k * wp / qp) / d};
}

bool eq_filter_enabled(const EqFilter& filter) {
    return std::visit([](const auto& kind) { return kind.enabled; }, filter);
}

std::size_t eq_filter_section_count(const EqFilter& filter) {
    // Has to match the list length of eq_filter_design: order index 4 (order 5) gives 3 sections.
    // A new kind with more than one section needs its own case here.
    if (const auto* shelf = std::get_if<eq::Shelf>(&filter))
        return (static_cast<std::size_t>(shelf->order) + 2) / 2;
    if (const auto* custom = std::get_if<eq::Custom>(&filter))
        return custom->sections.size();
    return 1;
}

std::vector<Section> eq_filter_design(const EqFilter& filter, SampleRate rate) {
    // One overload per band kind; std::visit does not compile if a kind has no match.
    struct Design {
        SampleRate rate;
        std::vector<Section> operator()(const eq::Peak& p) const {
            return {peak_section(hz(p.frequency), db(p.gain), quality(p.q), rate)};
        }
        std::vector<Section> operator()(const eq::Notch& p) const {
            return {notch_section(hz(p.frequency), quality(p.q), rate)};
        }
        std::vector<Section> operator()(const eq::Shelf& p) const {
            return shelf_sections(hz(p.frequency), db(p.gain), SlopeIndex(p.order), p.low, rate);
        }
        std::vector<Section> operator()(const eq::ShelfRbj& p) const {
            return rbj_shelf_sections(p, rate);
        }
        std::vector<Section> operator()(const eq::ShelfQ& p) const {
            return q_shelf_sections(p, rate);
        }
        std::vector<Section> operator()(const eq::AllPassFirstOrder& p) const {
            return {all_pass_section(hz(p.frequency), p.a1, 0.0, false, rate)};
        }
        std::vector<Section> operator()(const eq::AllPassSecondOrder& p) const {
            return {all_pass_section(hz(p.frequency), p.a1, p.a2, true, rate)};
        }
        std::vector<Section> operator()(const eq::AllPassQ& p) const {
            return {all_pass_q_section(hz(p.frequency), quality(p.q), rate)};
        }
        std::vector<Section> operator()(const eq::LinkwitzTransform& p) const {
            return {
                linkwitz_transform_section(hz(p.f0), quality(p.q0), hz(p.fp), quality(p.qp), rate)};
        }
        // The coefficients are used as stored, so the rate has no effect on a custom band.
        std::vector<Section> operator()(const eq::Custom& p) const {
            std::vector<Section> out;
            out.reserve(p.sections.size());
            for (const auto& s : p.sections)
                out.push_back(s.widen());
            return out;
        }
    };
    return std::visit(Design{rate}, filter);
}

base::Result<std::vector<SecondOrderSection>, InvalidCoefficient>
eq_filter_sections(const EqFilter& filter, SampleRate rate) {
    // Already finite single-precision values, so they are returned unchanged and cannot fail.
    if (const auto* custom = std::get_if<eq::Custom>(&filter))
        return custom->sections;
    return sections_to_f32(eq_filter_design(filter, rate));
}

std::vector<Section> rbj_shelf_sections(const eq::ShelfRbj& band, SampleRate rate) {
    return {rbj_shelf_section(hz(band.frequency), db(band.gain), band.low, rate)};
}

std::vector<Section> q_shelf_sections(const eq::ShelfQ& band, SampleRate rate) {
    return {q_shelf_section(hz(band.frequency), db(band.gain), quality(band.q), band.low, rate)};
}

} // namespace dsp
