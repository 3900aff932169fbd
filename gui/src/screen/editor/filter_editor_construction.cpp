/*
 * Builds filter editor state from DSP and protocol values. Most functions forward to the filter
 * editor's own constructors under this namespace; the work done here is naming the editor type of
 * a DSP filter and repacking widened FIR coefficients as a CommittedFir.
 */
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

// Merges several lambdas into one visitor by inheriting the call operator of each.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

fe::EqFilterRow new_eq_filter_row() {
    return fe::EqFilterRow{};
}

fe::EqFiltersEditor new_eq_filters_editor() {
    return fe::EqFiltersEditor{};
}

fe::EqFiltersEditor eq_filters_editor_from(std::vector<dsp::EqFilter> filters) {
    return fe::eq_filters_editor_from(std::move(filters));
}

// The visitor has no catch-all, so a new filter alternative stops the build until it is given a
// type. The mapping loses detail: first and second order all-pass both become AllPass. Shelves are
// split by their `low` flag, so a Shelf with `low` set gives LowShelf.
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
    return fe::eq_filter_row_from_filter(filter);
}

std::vector<fe::EqFilterRow>
eq_filter_rows_from_filters(const std::vector<dsp::EqFilter>& filters) {
    return fe::eq_filter_rows_from_filters(filters);
}

fe::CrossoverEditor crossover_editor_from(const std::optional<dsp::Crossover>& crossover) {
    return fe::crossover_editor_from(crossover);
}

CommittedFir fir_coefficients_to_f64(const dsp_protocol::FirFilter& filter) {
    auto widened = fe::fir_coefficients_to_f64(filter.taps, filter.enabled);
    CommittedFir fir;
    // The length has to be read before the coefficients are moved out below.
    fir.length = widened.coefficients->size();
    fir.enabled = widened.enabled;
    fir.coefficients = std::move(widened.coefficients);
    return fir;
}

fe::FirEditor new_fir_editor(dsp_protocol::FirFilter filter) {
    return fe::fir_editor_from(std::move(filter));
}

} // namespace merovane::screen::editor
