#include "gui/screen/editor/filter_editor_construction.h"

#include "base/panic.h"
#include "gui/filter_import/coefficient_value.h"

#include <cmath>

namespace merovane::screen::editor {
namespace {

namespace fe = filter_editor;
namespace eq = dsp::eq;
using filter_import::CoefficientValue;
using gui_widget::SpinBoxChange;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void put(gui_widget::SpinBoxValue& box, std::int64_t value) {
    box.apply(SpinBoxChange::value(value));
}

} // namespace

fe::EqFilterRow new_eq_filter_row() {
    return fe::EqFilterRow{};
}

fe::EqFiltersEditor new_eq_filters_editor() {
    fe::EqFiltersEditor e;
    e.new_filter = new_eq_filter_row();
    return e;
}

fe::EqFiltersEditor eq_filters_editor_from(std::vector<dsp::EqFilter> filters) {
    fe::EqFiltersEditor e = new_eq_filters_editor();
    e.rows = eq_filter_rows_from_filters(filters);
    e.stored = std::move(filters);
    return e;
}

fe::EqFilterType eq_filter_type_of(const dsp::EqFilter& filter) {
    using T = fe::EqFilterType;
    return std::visit(
        Overloaded{
            [](const eq::Peak&) { return T::Peak; },
            [](const eq::Notch&) { return T::Notch; },
            [](const eq::Shelf& f) { return f.low ? T::LowShelf : T::HighShelf; },
            [](const eq::ShelfRbj& f) { return f.low ? T::LowShelfRbj : T::HighShelfRbj; },
            [](const eq::ShelfQ& f) { return f.low ? T::LowShelfQ : T::HighShelfQ; },
            [](const eq::AllPassFirstOrder&) { return T::AllPass; },
            [](const eq::AllPassSecondOrder&) { return T::AllPass; },
            [](const eq::AllPassQ&) { return T::AllPassQ; },
            [](const eq::LinkwitzTransform&) { return T::LinkwitzTransform; },
            [](const eq::Custom&) { return T::Custom; },
        },
        filter);
}

fe::EqFilterRow eq_filter_row_from_filter(const dsp::EqFilter& filter) {
    fe::EqFilterRow row = new_eq_filter_row();
    row.enabled = dsp::eq_filter_enabled(filter);
    row.filter_type = eq_filter_type_of(filter);
    auto& p = row.params;
    std::visit(Overloaded{
                   [&](const eq::Peak& f) {
                       put(p.peq.frequency, f.frequency);
                       put(p.peq.gain, f.gain);
                       put(p.peq.q, f.q);
                   },
                   [&](const eq::Notch& f) {
                       put(p.notch.frequency, f.frequency);
                       put(p.notch.q, f.q);
                   },
                   [&](const eq::Shelf& f) {
                       auto& shelf = f.low ? p.low_shelf : p.high_shelf;
                       put(shelf.frequency, f.frequency);
                       put(shelf.gain, f.gain);
                       shelf.slope = f.order;
                   },
                   [&](const eq::ShelfRbj& f) {
                       auto& shelf = f.low ? p.low_shelf_rbj : p.high_shelf_rbj;
                       put(shelf.frequency, f.frequency);
                       put(shelf.gain, f.gain);
                   },
                   [&](const eq::ShelfQ& f) {
                       auto& shelf = f.low ? p.low_shelf_q : p.high_shelf_q;
                       put(shelf.frequency, f.frequency);
                       put(shelf.gain, f.gain);
                       put(shelf.q, f.q);
                   },
                   [&](const eq::AllPassFirstOrder& f) {
                       put(p.all_pass.frequency, f.frequency);
                       p.all_pass.first_order_a1 = CoefficientValue::of(static_cast<double>(f.a1));
                       p.all_pass.order = fe::FilterOrder::First;
                   },
                   [&](const eq::AllPassSecondOrder& f) {
                       put(p.all_pass.frequency, f.frequency);
                       p.all_pass.second_order_a1 = CoefficientValue::of(static_cast<double>(f.a1));
                       p.all_pass.second_order_b1 = CoefficientValue::of(static_cast<double>(f.a2));
                       p.all_pass.order = fe::FilterOrder::Second;
                   },
                   [&](const eq::AllPassQ& f) {
                       put(p.all_pass_q.frequency, f.frequency);
                       put(p.all_pass_q.q, f.q);
                   },
                   [&](const eq::LinkwitzTransform& f) {
                       put(p.linkwitz_transform.f0, f.f0);
                       put(p.linkwitz_transform.q0, f.q0);
                       put(p.linkwitz_transform.fp, f.fp);
                       put(p.linkwitz_transform.qp, f.qp);
                   },
                   [&](const eq::Custom& f) {
                       p.custom.sections.clear();
                       for (const auto& section : f.sections) {
                           filter_import::CustomSection s;
                           const auto c = section.coefficients();
                           for (std::size_t i = 0; i < c.size(); ++i)
                               s.coefficients[i] = CoefficientValue::of(static_cast<double>(c[i]));
                           p.custom.sections.push_back(s);
                       }
                       if (p.custom.sections.empty())
                           p.custom.sections.emplace_back();
                       p.custom.current = 0;
                   },
               },
               filter);
    return row;
}

std::vector<fe::EqFilterRow>
eq_filter_rows_from_filters(const std::vector<dsp::EqFilter>& filters) {
    std::vector<fe::EqFilterRow> rows;
    rows.reserve(filters.size());
    for (const auto& filter : filters)
        rows.push_back(eq_filter_row_from_filter(filter));
    return rows;
}

fe::CrossoverEditor crossover_editor_from(const std::optional<dsp::Crossover>& crossover) {
    fe::CrossoverEditor side;
    if (!crossover)
        return side;
    const dsp::Crossover& c = *crossover;
    side.shape = fe::editor_shape_of(c.shape);
    side.enabled = c.enabled;
    side.stored = c;
    switch (side.shape) {
    case fe::CrossoverEditorShape::None:
        break;
    case fe::CrossoverEditorShape::Bessel:
        put(side.bessel.frequency, c.frequency);
        side.bessel.order = c.slope;
        side.bessel.normalisation = static_cast<std::uint8_t>(c.normalisation) & 1U;
        break;
    case fe::CrossoverEditorShape::Butterworth:
        put(side.butterworth.frequency, c.frequency);
        side.butterworth.order = c.slope;
        break;
    case fe::CrossoverEditorShape::Chebyshev1:
        put(side.chebyshev1.frequency, c.frequency);
        put(side.chebyshev1.ripple, c.parameter);
        side.chebyshev1.order = c.slope;
        break;
    case fe::CrossoverEditorShape::Chebyshev2:
        put(side.chebyshev2.frequency, c.frequency);
        put(side.chebyshev2.attenuation, c.parameter);
        side.chebyshev2.order = c.slope;
        break;
    case fe::CrossoverEditorShape::LinkwitzRiley:
        side.linkwitz_riley.frequency = fe::crossover_frequency_spin_box(c.frequency, 10);
        side.linkwitz_riley.slope = c.slope;
        break;
    }
    return side;
}

CommittedFir fir_coefficients_to_f64(const dsp_protocol::FirFilter& filter) {
    std::vector<double> widened;
    widened.reserve(filter.taps.size());
    for (float tap : filter.taps)
        widened.push_back(static_cast<double>(tap));
    CommittedFir fir;
    fir.length = widened.size();
    fir.enabled = filter.enabled || widened.empty();
    fir.coefficients = std::make_shared<const std::vector<double>>(std::move(widened));
    return fir;
}

fe::FirEditor new_fir_editor(dsp_protocol::FirFilter filter) {
    fe::FirEditor fir;
    const CommittedFir committed = fir_coefficients_to_f64(filter);
    fir.stored = std::move(filter);
    fir.committed_coefficients = committed.coefficients;
    fir.committed_enabled = committed.enabled;
    set_fir_text(fir, *committed.coefficients);
    return fir;
}

void set_fir_text(fe::FirEditor& fir, std::vector<double> values) {
    fir.text = format_coefficients(values);
    fir.shown_coefficients = std::move(values);
}

std::string format_coefficients(std::span<const double> values) {
    std::string text;
    text.reserve(values.size() * 15);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += '\n';
        const double v = values[i];
        if (std::isnan(v))
            text += "NaN";
        else if (std::isinf(v))
            text += v > 0 ? "inf" : "-inf";
        else
            text += filter_import::canonical_coefficient_text(v);
    }
    return text;
}

} // namespace merovane::screen::editor
