// The editor-row entry point of the EQ designs.
#include "dsp/eq_design.h"

namespace dsp {

std::string_view eq_filter_type_name(EqFilterType type) {
    switch (type) {
    case EqFilterType::Peak:
        return "Peak";
    case EqFilterType::Notch:
        return "Notch";
    case EqFilterType::HighShelf:
        return "High Shelf";
    case EqFilterType::LowShelf:
        return "Low Shelf";
    case EqFilterType::AllPass:
        return "All Pass";
    case EqFilterType::AllPassQ:
        return "All Pass Q";
    case EqFilterType::Custom:
        return "Custom";
    case EqFilterType::HighShelfRbj:
        return "High Shelf RBJ";
    case EqFilterType::LowShelfRbj:
        return "Low Shelf RBJ";
    case EqFilterType::LinkwitzTransform:
        return "Linkwitz Transform";
    case EqFilterType::HighShelfQ:
        return "High Shelf Q";
    case EqFilterType::LowShelfQ:
        return "Low Shelf Q";
    }
    return "?";
}

std::vector<Section> eq_kind_sections(EqFilterType type, const EqKindValues& v, SampleRate rate) {
    const double fs = sample_rate_hz(rate);
    const double f = static_cast<double>(v.frequency) / 10.0;
    const double g = static_cast<double>(v.gain) / 10.0;
    const double q = static_cast<double>(v.q) / 1000.0;
    switch (type) {
    case EqFilterType::Peak:
        return {peak_section(f, g, q, fs)};
    case EqFilterType::Notch:
        return {notch_section(f, q, fs)};
    case EqFilterType::HighShelf:
    case EqFilterType::LowShelf:
        return shelf_sections(f, g, v.order + 1, type == EqFilterType::LowShelf, fs);
    case EqFilterType::AllPass:
        return {v.second_order ? all_pass_section(f, v.second_order_a1, v.second_order_a2, true, fs)
                               : all_pass_section(f, v.first_order_a1, 0.0, false, fs)};
    case EqFilterType::AllPassQ:
        return {all_pass_q_section(f, q, fs)};
    case EqFilterType::Custom: {
        std::vector<Section> out;
        out.reserve(v.custom_rows.size());
        for (const auto& r : v.custom_rows)
            out.push_back({r[0], r[1], r[2], 1.0, r[3], r[4]});
        return out;
    }
    case EqFilterType::HighShelfRbj:
    case EqFilterType::LowShelfRbj:
        return {rbj_shelf_section(f, g, type == EqFilterType::LowShelfRbj, fs)};
    case EqFilterType::LinkwitzTransform:
        return {linkwitz_transform_section(
            static_cast<double>(v.f0) / 10.0, static_cast<double>(v.q0) / 1000.0,
            static_cast<double>(v.fp) / 10.0, static_cast<double>(v.qp) / 1000.0, fs)};
    case EqFilterType::HighShelfQ:
    case EqFilterType::LowShelfQ:
        return {q_shelf_section(f, g, q, type == EqFilterType::LowShelfQ, fs)};
    }
    return {};
}

} // namespace dsp
