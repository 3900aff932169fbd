// Display texts of the library's enumerations.
#include "dsp/analog_prototype.h"
#include "dsp/crossover.h"
#include "dsp/stability.h"

namespace dsp {

// Maps enumeration values to string literals, so the returned views stay valid for the whole run
// and nothing is allocated.
std::string_view bessel_normalisation_name(BesselNormalisation normalisation) {
    return normalisation == BesselNormalisation::Phase ? "Phase" : "Magnitude";
}

std::string_view filter_pass_name(FilterPass pass) {
    return pass == FilterPass::HighPass ? "high-pass" : "low-pass";
}

std::string_view crossover_shape_name(CrossoverShape shape) {
    switch (shape) {
    case CrossoverShape::Bessel:
        return "Bessel";
    case CrossoverShape::Butterworth:
        return "Butterworth";
    case CrossoverShape::Chebyshev1:
        return "Chebyshev1";
    case CrossoverShape::Chebyshev2:
        return "Chebyshev2";
    case CrossoverShape::LinkwitzRiley:
        return "Linkwitz-Riley";
    }
    // Reached only by a value that matches no case, such as one cast from an integer; without a
    // default label a compiler can warn about a new shape.
    return "?";
}

std::string_view channel_side_name(ChannelSide side) {
    return side == ChannelSide::Input ? "Input" : "Output";
}

} // namespace dsp
