// The editor-row entry point of the EQ designs.
#include "dsp/eq_design.h"

namespace dsp {

// Turns one editor row into filter sections: the integer fields become typed units, then the type
// picks the design function. Most types give one section, while the shelf designs return their own
// list and custom rows give one each.
std::vector<Section> eq_kind_sections(EqFilterType type, const EqKindValues& v, SampleRate rate) {
    const auto f = Hertz::from_tenths(v.frequency);
    const auto g = Decibels::from_tenths(v.gain);
    // A stored 707 becomes a Q of 0.707.
    const auto q = Quality::from_thousandths(v.q);
    switch (type) {
    case EqFilterType::Peak:
        return {peak_section(f, g, q, rate)};
    case EqFilterType::Notch:
        return {notch_section(f, q, rate)};
    case EqFilterType::HighShelf:
    case EqFilterType::LowShelf:
        return shelf_sections(f, g, SlopeIndex(v.order), type == EqFilterType::LowShelf, rate);
    case EqFilterType::AllPass:
        // The first-order form has no second coefficient, so 0.0 fills its place.
        return {v.second_order
                    ? all_pass_section(f, v.second_order_a1, v.second_order_a2, true, rate)
                    : all_pass_section(f, v.first_order_a1, 0.0, false, rate)};
    case EqFilterType::AllPassQ:
        return {all_pass_q_section(f, q, rate)};
    case EqFilterType::Custom: {
        std::vector<Section> out;
        out.reserve(v.custom_rows.size());
        // Each row holds five coefficients, with the fourth section value fixed at 1.0; the rate
        // is not applied, so rows suit only the rate they were designed for.
        for (const auto& r : v.custom_rows)
            out.push_back({r[0], r[1], r[2], 1.0, r[3], r[4]});
        return out;
    }
    case EqFilterType::HighShelfRbj:
    case EqFilterType::LowShelfRbj:
        return {rbj_shelf_section(f, g, type == EqFilterType::LowShelfRbj, rate)};
    case EqFilterType::LinkwitzTransform:
        return {linkwitz_transform_section(
            Hertz::from_tenths(v.f0), Quality::from_thousandths(v.q0), Hertz::from_tenths(v.fp),
            Quality::from_thousandths(v.qp), rate)};
    case EqFilterType::HighShelfQ:
    case EqFilterType::LowShelfQ:
        return {q_shelf_section(f, g, q, type == EqFilterType::LowShelfQ, rate)};
    }
    // Reached only by a value outside the cases above, which yields no sections.
    return {};
}

} // namespace dsp
