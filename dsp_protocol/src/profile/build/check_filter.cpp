/*
 * Refuses filter parameters that lie outside the ranges of the stored format, before sections are
 * designed or headers built. Small helpers test one field each and put the refused value into the
 * error where there is one to show. Checker chains them per filter type, and crossovers have their
 * own path because some of their limits depend on the shape. The first failure is returned, so the
 * order of the tests decides which error the user sees.
 */
#include "check_filter.h"

#include "../records.h"

namespace dsp_protocol::build {
namespace {

using Check = base::Result<void, EqFilterError>;

Check frequency(std::uint32_t raw) {
    if (!records::frequency_valid(raw))
        return base::Err(EqFilterError{ParseFrequency{raw}});
    return {};
}
Check gain(std::int16_t raw) {
    if (!records::gain_valid(raw))
        return base::Err(EqFilterError{ParseGain{raw}});
    return {};
}
Check q(std::uint16_t raw) {
    if (!records::q_valid(raw))
        return base::Err(EqFilterError{ParseQFactor{raw}});
    return {};
}
Check slope(std::uint8_t raw) {
    if (raw > records::max_slope)
        return base::Err(EqFilterError{ParseSlope{raw}});
    return {};
}
Check coefficient(float value) {
    // Refuses NaN and the infinities. The error carries no value, unlike those of the other
    // helpers.
    if (!records::is_finite_f32(value))
        return base::Err(EqFilterError{ParseFinitef32{}});
    return {};
}

// BASE_TRY leaves at the first failure: a Peak with both a bad frequency and a bad q reports the
// frequency alone.
struct Checker {
    Check operator()(const dsp::eq::Peak& f) const {
        BASE_TRY(frequency(f.frequency));
        BASE_TRY(gain(f.gain));
        return q(f.q);
    }
    Check operator()(const dsp::eq::Notch& f) const {
        BASE_TRY(frequency(f.frequency));
        return q(f.q);
    }
    Check operator()(const dsp::eq::Shelf& f) const {
        BASE_TRY(frequency(f.frequency));
        // The order shares the slope limit and is reported as a slope error. It comes before the
        // gain, just as it does in the band header.
        BASE_TRY(slope(f.order));
        return gain(f.gain);
    }
    Check operator()(const dsp::eq::ShelfRbj& f) const {
        BASE_TRY(frequency(f.frequency));
        return gain(f.gain);
    }
    Check operator()(const dsp::eq::ShelfQ& f) const {
        BASE_TRY(frequency(f.frequency));
        BASE_TRY(gain(f.gain));
        return q(f.q);
    }
    Check operator()(const dsp::eq::AllPassFirstOrder& f) const {
        BASE_TRY(frequency(f.frequency));
        return coefficient(f.a1);
    }
    Check operator()(const dsp::eq::AllPassSecondOrder& f) const {
        BASE_TRY(frequency(f.frequency));
        BASE_TRY(coefficient(f.a1));
        return coefficient(f.a2);
    }
    Check operator()(const dsp::eq::AllPassQ& f) const {
        BASE_TRY(frequency(f.frequency));
        return q(f.q);
    }
    Check operator()(const dsp::eq::LinkwitzTransform& f) const {
        // Runs in stored order. The error does not tell which of the two frequencies or q values
        // was refused, apart from its value.
        BASE_TRY(frequency(f.f0));
        BASE_TRY(q(f.q0));
        BASE_TRY(frequency(f.fp));
        return q(f.qp);
    }
    // A section can only hold finite coefficients.
    Check operator()(const dsp::eq::Custom&) const { return {}; }
};

base::Result<void, CrossoverParamsError> check_crossover_params(const dsp::Crossover& c) {
    if (!records::frequency_valid(c.frequency))
        return base::Err(CrossoverParamsError{ParseFrequency{c.frequency}});
    // Linkwitz-Riley has its own slope limit, so a slope code that is fine for one shape may be
    // refused for another.
    const auto max_slope =
        c.shape == dsp::CrossoverShape::LinkwitzRiley ? records::max_lr_slope : records::max_slope;
    if (c.slope > max_slope)
        return base::Err(CrossoverParamsError{ParseSlope{c.slope}});
    // Only the field that the shape stores is tested. A leftover `parameter` on a Butterworth
    // crossover is ignored here and also left out of its header.
    switch (c.shape) {
    case dsp::CrossoverShape::Bessel: {
        auto raw = static_cast<std::uint8_t>(c.normalisation);
        if (raw > records::max_bessel_normalisation)
            return base::Err(CrossoverParamsError{ParseBesselNormalisation{raw}});
        break;
    }
    case dsp::CrossoverShape::Chebyshev1:
        // Both bounds are themselves allowed.
        if (c.parameter < records::min_cheby_ripple || c.parameter > records::max_cheby_ripple)
            return base::Err(CrossoverParamsError{ParseChebyRippleError{c.parameter}});
        break;
    case dsp::CrossoverShape::Chebyshev2:
        if (c.parameter < records::min_cheby_attenuation ||
            c.parameter > records::max_cheby_attenuation)
            return base::Err(CrossoverParamsError{ParseChebyAttenuationError{c.parameter}});
        break;
    case dsp::CrossoverShape::Butterworth:
    case dsp::CrossoverShape::LinkwitzRiley:
        break;
    }
    return {};
}

} // namespace

Check check_eq_filter(const dsp::EqFilter& filter) {
    return std::visit(Checker{}, filter);
}

// The shape must be tested first: an unknown one would match no case in check_crossover_params and
// pass without a test of its extra field.
Check check_crossover(const dsp::Crossover& crossover) {
    auto shape = static_cast<std::uint8_t>(crossover.shape);
    if (shape > records::max_crossover_shape)
        return base::Err(EqFilterError{ParseCrossoverShape{shape}});
    // Parameter errors are wrapped once more, while a bad shape is reported directly as an
    // EqFilterError.
    if (auto r = check_crossover_params(crossover); !r)
        return base::Err(EqFilterError{ParseCrossoverParams{std::move(r).error()}});
    return {};
}

} // namespace dsp_protocol::build
