// The analog low-pass prototypes (cut-off 1 rad/s) from which every crossover
// is designed: Butterworth, Chebyshev I and II, and the tabled Bessel filters.
#pragma once

#include "base/enum_text.h"
#include "dsp/zpk.h"

#include <cstdint>
#include <string_view>

namespace dsp {

// A filter order 1..8, carried as its index 0..7; an index above 7 is outside
// every prototype's domain.
using OrderIndex = std::uint8_t;

// Which Bessel table is used. Only the lowest bit of a stored value counts
// (see `bessel_normalisation_from_bits`).
// Magnitude: -3.01 dB at 1 rad/s; Phase: the Butterworth asymptote of the
// same order.
enum class BesselNormalisation : std::uint8_t { Magnitude = 0, Phase = 1 };
inline constexpr std::array<base::EnumText<BesselNormalisation>, 2> bessel_normalisation_texts = {{
    {BesselNormalisation::Magnitude, "Magnitude"},
    {BesselNormalisation::Phase, "Phase"},
}};
static_assert(base::tabled_in_order(bessel_normalisation_texts, BesselNormalisation::Phase));
[[nodiscard]] constexpr std::string_view to_string(BesselNormalisation normalisation) {
    return base::text_in(bessel_normalisation_texts, normalisation);
}
[[nodiscard]] constexpr BesselNormalisation bessel_normalisation_from_bits(std::uint8_t bits) {
    return (bits & 1u) != 0 ? BesselNormalisation::Phase : BesselNormalisation::Magnitude;
}

// Roots are listed in the order of m = -(N-1), -(N-1)+2, ..., N-1: for odd N
// the real pole stands in the middle and the second half holds the conjugates
// of the first half in reverse order. No prototype fails; a ripple or an
// attenuation of 0 dB or less gives non-finite roots, which the crossover
// designer refuses as an invariant violation.

// N unit-circle poles, no zeros, gain 1.
[[nodiscard]] Zpk butterworth_poles(OrderIndex order);

// N poles, no zeros; pass-band ripple `ripple_db`; DC gain -ripple dB for
// even N, 0 dB for odd N.
[[nodiscard]] Zpk chebyshev1_poles(OrderIndex order, double ripple_db);

// N poles and N (even N) or N - 1 (odd N) imaginary zeros; DC gain 1 and at
// least `attenuation_db` of stop-band attenuation from 1 rad/s.
[[nodiscard]] Zpk chebyshev2_zpk(OrderIndex order, double attenuation_db);

// N poles from the constant tables of the chosen normalisation, no zeros.
[[nodiscard]] Zpk bessel_poles(OrderIndex order, BesselNormalisation normalisation);

} // namespace dsp
