// The analog low-pass prototypes.
#include "dsp/analog_prototype.h"

#include "base/panic.h"

#include <array>
#include <cmath>
#include <numbers>

namespace dsp {

namespace {

// Builds low-pass filters in factored form on a 1 rad/s scale. Butterworth and both Chebyshev
// forms are computed from evenly spaced angles given by theta, while Bessel poles are read from
// two tables. Each builder first passes its order index through order_of, which turns it into the
// pole count. Gains are set so that the response at s = 0 is 1, except for even-order Chebyshev 1,
// which starts at the bottom of its ripple.
constexpr double pi = std::numbers::pi;

int order_of(OrderIndex order) {
    // The bound also guards the row lookup in bessel_poles, whose tables end at index 7. Index 3
    // means order 4.
    if (order > 7)
        base::panic("a filter order index lies between 0 and 7");
    return order + 1;
}

// The unit-circle angle of root m: pi * m / 2N for m = -(N-1), -(N-1)+2, ...
double theta(int m, int n) {
    return pi * m / (2.0 * n);
}

// The Bessel rows: the poles with positive imaginary part in list order, then
// the real pole of odd orders (imaginary part 0).
struct BesselRow {
    // Only the first n / 2 entries are read; the rest stay zero and must not be taken for poles.
    std::array<Complex, 4> upper;
    double real_pole; // odd orders only
    double gain;
};

// Scaled so that the response is 3 dB down at 1 rad/s. Each gain is the product of the negated
// poles: for order 2, 1.1016^2 + 0.6360^2 = 1.6180, which makes the response at s = 0 equal to 1.
constexpr std::array<BesselRow, 8> magnitude_rows = {{
    {{}, -0.9999999999999993, 0.9999999999999996},
    {{{{-1.1016013305921608, 0.636009824757034}}}, 0.0, 1.6180339887498931},
    {{{{-1.0474091610089349, 0.9992644362806369}}}, -1.3226757999104441, 2.7717932746063267},
    {{{{-0.995208764350272, 1.257105739454664}, {-1.3700678305514422, 0.41024971749375155}}},
     0.0,
     5.258199010244144},
    {{{{-0.9576765485626815, 1.4711243207303943}, {-1.3808773258604392, 0.717909587626768}}},
     -1.5023162714474785,
     11.212836685370513},
    {{{{-0.9306565229468591, 1.6618632689425918},
       {-1.3818580975965642, 0.9714718907115716},
       {-1.5714904036160318, 0.32089637422262396}}},
     0.0,
     26.62976888914574},
    {{{{-0.9098677806234705, 1.8364513530363944},
       {-1.378903216795475, 1.1915667778006531},
       {-1.6120387662261257, 0.589244506931472}}},
     -1.6843681792731817,
     69.22126457866987},
    {{{{-0.8928697188471375, 1.9983258436413065},
       {-1.3738412176373769, 1.388356575877563},
       {-1.6369394181268888, 0.8227956251396998},
       {-1.757408400401653, 0.2728675751022327}}},
     0.0,
     194.02619330333548},
}};

// Scaled so that the pole magnitudes multiply to 1, hence the gain of 1 in each row: for order 2,
// 0.8660^2 + 0.5^2 = 1.
constexpr std::array<BesselRow, 8> phase_rows = {{
    {{}, -0.9999999999999998, 1.0},
    {{{{-0.8660254037844384, 0.4999999999999999}}}, 0.0, 1.0},
    {{{{-0.7456403858480766, 0.7113666249728351}}}, -0.9416000265332067, 1.0},
    {{{{-0.6572111716718827, 0.830161435004873}, {-0.9047587967882447, 0.27091873300387465}}},
     0.0,
     1.0},
    {{{{-0.5905759446119191, 0.9072067564574549}, {-0.8515536193688396, 0.44271746394433265}}},
     -0.9264420773877602,
     1.0},
    {{{{-0.5385526816693109, 0.9616876881954278},
       {-0.7996541858328288, 0.5621717346937318},
       {-0.9093906830472273, 0.1856964396793047}}},
     0.0,
     1.0},
    {{{{-0.4966917256672317, 1.0025085084544205},
       {-0.7527355434093214, 0.6504696305522552},
       {-0.8800029341523375, 0.32166527623077396}}},
     -0.919487155649029,
     1.0},
    {{{{-0.4621740412532123, 1.0343886811269012},
       {-0.7111381808485397, 0.7186517314108402},
       {-0.8473250802359334, 0.42590175382729345},
       {-0.909683154665291, 0.1412437976671423}}},
     0.0,
     1.0},
}};

} // namespace

Zpk butterworth_poles(OrderIndex order) {
    const int n = order_of(order);
    Zpk out;
    // Steps of 2 give n angles symmetric about 0, so poles i and n - 1 - i are conjugates. Order 2
    // has m = -1 and 1, giving -0.7071 +- 0.7071i; odd orders pass through m = 0, the real pole.
    for (int m = -(n - 1); m <= n - 1; m += 2)
        out.poles.emplace_back(-std::cos(theta(m, n)), -std::sin(theta(m, n)));
    out.gain = 1.0;
    return out;
}

Zpk chebyshev1_poles(OrderIndex order, double ripple_db) {
    const int n = order_of(order);
    // The ripple must be above 0 dB: at 0, eps is 0 and 1 / eps makes mu infinite. A ripple of 3
    // dB gives eps of about 0.998.
    const double eps = std::sqrt(std::pow(10.0, 0.1 * ripple_db) - 1.0);
    const double mu = std::asinh(1.0 / eps) / n;
    Zpk out;
    for (int m = -(n - 1); m <= n - 1; m += 2) {
        const double t = theta(m, n);
        out.poles.emplace_back(-std::sinh(mu) * std::cos(t), -std::cosh(mu) * std::sin(t));
    }
    Complex product = 1.0;
    for (const auto& p : out.poles)
        product *= -p;
    // Conjugate poles multiply to a real number, so the dropped imaginary part is only rounding.
    out.gain = product.real();
    // An even order has a ripple minimum at s = 0, so its gain there is -ripple_db; an odd order
    // has a maximum there and keeps 1.
    if (n % 2 == 0)
        out.gain /= std::sqrt(1.0 + eps * eps);
    return out;
}

Zpk chebyshev2_zpk(OrderIndex order, double attenuation_db) {
    const int n = order_of(order);
    // The attenuation must be above 0 dB; 40 dB gives delta of about 0.01.
    const double delta = 1.0 / std::sqrt(std::pow(10.0, 0.1 * attenuation_db) - 1.0);
    const double mu = std::asinh(1.0 / delta) / n;
    Zpk out;
    for (int m = -(n - 1); m <= n - 1; m += 2) {
        // For odd orders the angle 0 would put a zero at infinity (1 / sin 0), so it is left out
        // and the list holds n - 1 zeros for n poles.
        if (m != 0)
            out.zeros.emplace_back(0.0, 1.0 / std::sin(theta(m, n)));
        const double t = theta(m, n);
        const Complex s(-std::sinh(mu) * std::cos(t), -std::cosh(mu) * std::sin(t));
        const double mag2 = s.real() * s.real() + s.imag() * s.imag();
        // The reciprocal of s, written as its conjugate over its squared magnitude: the poles are
        // those of the Chebyshev 1 form inverted.
        out.poles.emplace_back(s.real() / mag2, -s.imag() / mag2);
    }
    Complex num = 1.0;
    for (const auto& p : out.poles)
        num *= -p;
    Complex den = 1.0;
    for (const auto& z : out.zeros)
        den *= -z;
    out.gain = (num / den).real();
    return out;
}

Zpk bessel_poles(OrderIndex order, BesselNormalisation normalisation) {
    const int n = order_of(order);
    const auto& row =
        (normalisation == BesselNormalisation::Phase ? phase_rows : magnitude_rows)[order];
    const int pairs = n / 2;
    Zpk out;
    for (int i = 0; i < pairs; ++i)
        out.poles.push_back(row.upper[static_cast<std::size_t>(i)]);
    if (n % 2 == 1)
        out.poles.emplace_back(row.real_pole,
                               normalisation == BesselNormalisation::Phase ? -0.0 : 0.0);
    // Walking the pairs backwards keeps the layout of the computed prototypes, with conjugates at
    // positions i and n - 1 - i.
    for (int i = pairs - 1; i >= 0; --i)
        out.poles.push_back(std::conj(row.upper[static_cast<std::size_t>(i)]));
    out.gain = row.gain;
    return out;
}

} // namespace dsp
