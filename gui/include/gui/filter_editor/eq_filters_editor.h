// One channel's EQ filters editor: the rows as the user edits them, the
// filter being designed in the new-filter card, the list the unit holds, the
// pane's toasts and the notice of the last import; built from the stored list.
#pragma once

#include "dsp/eq_filter.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui/filter_import/import_report.h"
#include "gui/vocabulary/toast.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace merovane::filter_editor {

// The EQ pane's biquad limits on an input and on an output channel.
inline constexpr std::size_t input_biquad_limit = 60;
inline constexpr std::size_t output_biquad_limit = 64;

// The card under the pointer. The chart only compares it with what it last
// drew, so a stale row index does no harm.
struct HoveredFilter {
    enum class Kind : std::uint8_t { None = 0, NewFilter = 1, Row = 2 };
    Kind kind = Kind::None;
    std::size_t row = 0; // read only for Row

    [[nodiscard]] static HoveredFilter none() { return {}; }
    [[nodiscard]] static HoveredFilter new_filter() { return {Kind::NewFilter, 0}; }
    [[nodiscard]] static HoveredFilter at_row(std::size_t index) { return {Kind::Row, index}; }
    friend bool operator==(const HoveredFilter&, const HoveredFilter&) = default;
};

struct EqFiltersEditor {
    HoveredFilter hovered;
    EqFilterParams new_filter;
    // None while the card offers designing or importing.
    std::optional<EqFilterType> new_filter_type;
    std::vector<EqFilterRow> rows;
    // The channel's filters as the unit holds them (as read or last saved).
    std::vector<dsp::EqFilter> committed;
    std::vector<app::Toast> toasts;
    filter_import::ImportNotice import_notice;

    friend bool operator==(const EqFiltersEditor&, const EqFiltersEditor&) = default;
};

// The row of one stored band: its kind's editor type and values (spin-box
// texts written from them, coefficients widened with their canonical text),
// every other type at its defaults, the band's switch. A stored custom band
// keeps all its sections, even none.
[[nodiscard]] EqFilterRow eq_filter_row_from_filter(const dsp::EqFilter& filter);
[[nodiscard]] std::vector<EqFilterRow>
eq_filter_rows_from_filters(const std::vector<dsp::EqFilter>& filters);

// A channel's editor for a profile read from the unit: rows from `stored`,
// committed `stored`, nothing hovered, a new filter at the defaults with no
// type, no toasts and no notice.
[[nodiscard]] EqFiltersEditor eq_filters_editor_from(std::vector<dsp::EqFilter> stored);

// The rows become a deep copy of `rows` (values, texts, flags, types and
// sections); nothing else of `editor` changes. The copy into a linked
// channel, and the profile copy between slots.
void eq_filters_editor_reset_from(EqFiltersEditor& editor, const std::vector<EqFilterRow>& rows);

// "Undo Changes": rows rebuilt from the committed list, the new filter back
// to its defaults with no type; hovered, committed, toasts and notice stay.
void take_eq_editor_result(EqFiltersEditor& editor);

// The editor's rows, from their values as `source` reads them (the
// committed numbers unless told), differ from what the unit holds.
[[nodiscard]] bool
eq_filters_editor_has_unapplied_changes(const EqFiltersEditor& editor,
                                        ValueSource source = ValueSource::Committed);

// Some row holds coefficient texts (all-pass or custom) typed but not
// applied: the question asked before a save.
[[nodiscard]] bool eq_filters_editor_has_pending_coefficients(const EqFiltersEditor& editor);

// Biquad sections the rows occupy, switched-off rows included.
[[nodiscard]] std::size_t eq_filters_editor_section_count(const EqFiltersEditor& editor);

} // namespace merovane::filter_editor
