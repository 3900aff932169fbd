// The builders of a channel's filter editors: EQ rows for stored EQ bands,
// crossover sides for stored crossovers, the FIR editor with its coefficient
// text, and the number formatting those texts use. Pure; never fail.
#pragma once

#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/device_profile.h"
#include "gui/filter_editor/crossover_editor.h"
#include "gui/filter_editor/eq_filters_editor.h"
#include "gui/filter_editor/fir_editor.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace merovane::screen::editor {

// A row with every type's parameters at their defaults, enabled, type Peak.
[[nodiscard]] filter_editor::EqFilterRow new_eq_filter_row();
// No rows, nothing stored, the "New Filter" panel closed with no type chosen.
[[nodiscard]] filter_editor::EqFiltersEditor new_eq_filters_editor();
// Rows for `filters` and `filters` as the stored list.
[[nodiscard]] filter_editor::EqFiltersEditor
eq_filters_editor_from(std::vector<dsp::EqFilter> filters);

// One row per band, same order: the band's values go into its type's
// parameters (the others keep their defaults), with its switch and type.
[[nodiscard]] std::vector<filter_editor::EqFilterRow>
eq_filter_rows_from_filters(const std::vector<dsp::EqFilter>& filters);
[[nodiscard]] filter_editor::EqFilterRow eq_filter_row_from_filter(const dsp::EqFilter& filter);
// The editor type of a band's kind (slope, RBJ and Q shelves by their side).
[[nodiscard]] filter_editor::EqFilterType eq_filter_type_of(const dsp::EqFilter& filter);

// A side for the stored crossover: its shape's sub-editor takes its values,
// every other sub-editor its defaults; without one, a new side (shape None,
// enabled). The Linkwitz-Riley frequency steps by 1 Hz only when built from a
// stored Linkwitz-Riley crossover.
[[nodiscard]] filter_editor::CrossoverEditor
crossover_editor_from(const std::optional<dsp::Crossover>& crossover);

// The committed form of a stored FIR filter: each tap widened; enabled is the
// filter's own, or true when it has no taps.
struct CommittedFir {
    std::shared_ptr<const std::vector<double>> coefficients;
    std::size_t length = 0;
    bool enabled = true;
};
[[nodiscard]] CommittedFir fir_coefficients_to_f64(const dsp_protocol::FirFilter& filter);

// The FIR editor of a stored filter: stored, committed and shown alike.
[[nodiscard]] filter_editor::FirEditor new_fir_editor(dsp_protocol::FirFilter filter);

// The text builders are the FIR editor's own.
using filter_editor::format_coefficients;
using filter_editor::set_fir_text;

} // namespace merovane::screen::editor
