// EqFiltersEditor: one channel's EQ filters as the editor holds them: the rows
// being edited, the filters the unit holds, and the "New Filter" panel.
#pragma once

#include "dsp/eq_filter.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui/filter_import/import_report.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace merovane::filter_editor {

// Plain data owned by its channel editor; changed only by the EQ editor's
// update and the profile editor's builders.
struct EqFiltersEditor {
    // -1 while the "New Filter" panel is closed.
    std::int64_t new_filter_panel = -1;
    // The filter being designed in the "New Filter" panel.
    EqFilterRow new_filter;
    // The type chosen for `new_filter`; none until the user picks one.
    std::optional<EqFilterType> new_filter_type;
    // The bands being edited, in band order.
    std::vector<EqFilterRow> rows;
    // The bands the unit holds (as read or last saved).
    std::vector<dsp::EqFilter> stored;
    // Notices raised by the EQ editor and not yet shown.
    std::vector<std::string> notices;
    // The last import that had exceptions, for the "Import Error" dialog.
    filter_import::ImportNotice import_state;

    friend bool operator==(const EqFiltersEditor&, const EqFiltersEditor&) = default;
};

} // namespace merovane::filter_editor
