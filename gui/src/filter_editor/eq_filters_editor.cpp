/*
 * Creates editor rows from stored dsp filters and reports on the edits made to them. The committed
 * filters are the reference and the rows are the working copy: rows are built from committed,
 * edited, and then compared with it by converting them back. RowBuilder is the counterpart of
 * eq_filter_from_editor, so the two must agree on how each filter type maps to its parameters.
 * Rebuilding the rows after a result relies on committed being up to date at that moment.
 */
#include "gui/filter_editor/eq_filters_editor.h"

#include "gui/filter_editor/filter_type_message.h"

#include <algorithm>

namespace merovane::filter_editor {
namespace {

using filter_import::CoefficientValue;
using filter_import::CustomSection;

// A visitor with one overload for each kind of filter. Each overload sets the row's type and fills
// only the matching parameters, leaving those of the other types at their defaults. It holds a
// reference, so the row must outlive it.
struct RowBuilder {
    EqFilterRow& row;

    void operator()(const dsp::eq::Peak& b) {
        row.filter_type = EqFilterType::Peak;
        row.params.peq = {frequency_spin_box(b.frequency), gain_spin_box(b.gain), q_spin_box(b.q)};
    }
    void operator()(const dsp::eq::Notch& b) {
        row.filter_type = EqFilterType::Notch;
        row.params.notch = {frequency_spin_box(b.frequency), q_spin_box(b.q)};
    }
    void operator()(const dsp::eq::Shelf& b) {
        // One dsp shelf type splits into two editor types here, and the flag that picks the type
        // must also pick the member that is filled.
        row.filter_type = b.low ? EqFilterType::LowShelf : EqFilterType::HighShelf;
        auto& shelf = b.low ? row.params.low_shelf : row.params.high_shelf;
        shelf.frequency = frequency_spin_box(b.frequency);
        shelf.gain = gain_spin_box(b.gain);
        shelf.slope = b.order;
    }
    void operator()(const dsp::eq::ShelfRbj& b) {
        row.filter_type = b.low ? EqFilterType::LowShelfRbj : EqFilterType::HighShelfRbj;
        auto& shelf = b.low ? row.params.low_shelf_rbj : row.params.high_shelf_rbj;
        shelf.frequency = frequency_spin_box(b.frequency);
        shelf.gain = gain_spin_box(b.gain);
    }
    void operator()(const dsp::eq::ShelfQ& b) {
        row.filter_type = b.low ? EqFilterType::LowShelfQ : EqFilterType::HighShelfQ;
        auto& shelf = b.low ? row.params.low_shelf_q : row.params.high_shelf_q;
        shelf.frequency = frequency_spin_box(b.frequency);
        shelf.gain = gain_spin_box(b.gain);
        shelf.q = q_spin_box(b.q);
    }
    void operator()(const dsp::eq::AllPassFirstOrder& b) {
        row.filter_type = EqFilterType::AllPass;
        auto& ap = row.params.all_pass;
        ap.frequency = frequency_spin_box(b.frequency);
        ap.first_order_a1 = CoefficientValue::of(b.a1);
        ap.order = FilterOrder::First;
    }
    void operator()(const dsp::eq::AllPassSecondOrder& b) {
        row.filter_type = EqFilterType::AllPass;
        auto& ap = row.params.all_pass;
        ap.frequency = frequency_spin_box(b.frequency);
        ap.second_order_a1 = CoefficientValue::of(b.a1);
        // The coefficient that the dsp filter calls a2 is named b1 in the editor. The conversion
        // back passes it in second place after a1.
        ap.second_order_b1 = CoefficientValue::of(b.a2);
        ap.order = FilterOrder::Second;
    }
    void operator()(const dsp::eq::AllPassQ& b) {
        row.filter_type = EqFilterType::AllPassQ;
        row.params.all_pass_q = {frequency_spin_box(b.frequency), q_spin_box(b.q)};
    }
    void operator()(const dsp::eq::LinkwitzTransform& b) {
        row.filter_type = EqFilterType::LinkwitzTransform;
        row.params.linkwitz_transform = {frequency_spin_box(b.f0), q_spin_box(b.q0),
                                         frequency_spin_box(b.fp), q_spin_box(b.qp)};
    }
    void operator()(const dsp::eq::Custom& b) {
        row.filter_type = EqFilterType::Custom;
        auto& custom = row.params.custom;
        custom.sections.clear();
        // Room is made for at least the maximum number of sections, so adding some later need not
        // reallocate this vector. A stored filter with more sections than that is kept whole.
        custom.sections.reserve(std::max(b.sections.size(), max_custom_sections));
        for (const auto& s : b.sections) {
            CustomSection section;
            section.coefficients = {CoefficientValue::of(s.b0()), CoefficientValue::of(s.b1()),
                                    CoefficientValue::of(s.b2()), CoefficientValue::of(s.a1()),
                                    CoefficientValue::of(s.a2())};
            custom.sections.push_back(std::move(section));
        }
        // Selects the first section. If the filter has none, 0 is already past the end, which the
        // custom view handles by showing no fields.
        custom.current = 0;
    }
};

bool any_modified(const std::vector<CustomSection>& sections) {
    for (const auto& s : sections)
        for (const auto& c : s.coefficients)
            if (c.modified)
                return true;
    return false;
}

} // namespace

EqFilterRow eq_filter_row_from_filter(const dsp::EqFilter& filter) {
    EqFilterRow row;
    std::visit(RowBuilder{row}, filter);
    // The enabled flag is read once for all filter types, as the visitor does not set it.
    row.enabled = dsp::eq_filter_enabled(filter);
    return row;
}

std::vector<EqFilterRow> eq_filter_rows_from_filters(const std::vector<dsp::EqFilter>& filters) {
    std::vector<EqFilterRow> rows;
    rows.reserve(filters.size());
    for (const auto& f : filters)
        rows.push_back(eq_filter_row_from_filter(f));
    return rows;
}

EqFiltersEditor eq_filters_editor_from(std::vector<dsp::EqFilter> stored) {
    EqFiltersEditor editor;
    // The rows must be built before stored is moved into committed, because afterwards its
    // contents are gone.
    editor.rows = eq_filter_rows_from_filters(stored);
    editor.committed = std::move(stored);
    return editor;
}

// Only the rows are copied. The target keeps its own committed filters, so the copied rows may
// then count as unapplied changes.
void eq_filters_editor_reset_from(EqFiltersEditor& editor, const std::vector<EqFilterRow>& rows) {
    // A self-copy (a channel linked with itself) must not clear the rows.
    if (&editor.rows != &rows)
        editor.rows = rows;
}

// Drops the half-entered new filter and every edit in the rows, including settings remembered for
// types that are not selected.
void take_eq_editor_result(EqFiltersEditor& editor) {
    editor.new_filter = EqFilterParams{};
    editor.new_filter_type.reset();
    editor.rows = eq_filter_rows_from_filters(editor.committed);
}

bool eq_filters_editor_has_unapplied_changes(const EqFiltersEditor& editor, ValueSource source) {
    return eq_filters_editor_has_unapplied_changes(editor.rows, editor.committed, source);
}

bool eq_filters_editor_has_pending_coefficients(const EqFiltersEditor& editor) {
    for (const auto& row : editor.rows) {
        // For the all-pass only the coefficients of the selected order count. The row's filter
        // type is not consulted, so pending coefficients of a type that is not selected count too.
        const auto& ap = row.params.all_pass;
        const bool all_pass_pending =
            ap.order == FilterOrder::First
                ? ap.first_order_a1.modified
                : ap.second_order_a1.modified || ap.second_order_b1.modified;
        if (all_pass_pending || any_modified(row.params.custom.sections))
            return true;
    }
    return false;
}

// Disabled rows are included. A peak, a high shelf of slope 3 and a custom filter with three
// sections give 1 + 2 + 3 = 6.
std::size_t eq_filters_editor_section_count(const EqFiltersEditor& editor) {
    std::size_t n = 0;
    for (const auto& row : editor.rows)
        n += eq_filter_row_section_count(row);
    return n;
}

} // namespace merovane::filter_editor
