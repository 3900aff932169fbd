// The filter-editor window's edits of one channel: the EQ, FIR and
// crossover panes' messages applied to the channel's editors, with the copy
// into a linked channel, and the work they ask for as tasks whose messages
// come back as edits of the same channel.
#pragma once

#include "gui/screen/editor/profile_edit.h"
#include "gui/vocabulary/toast.h"
#include "gui/widget/chart/chart_options.h"
#include "ui/task.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>

namespace merovane::screen::editor {

struct FilterEditContext {
    // Application-wide: a file dialog is open.
    bool& file_dialog_open;
    bool supports_disabled_filters = false;
    std::function<app::ToastId()> new_toast_id = app::random_toast_id;
    // The FIR taps one input and one output channel hold on the unit, named
    // when a coefficient file is refused as too long.
    std::size_t input_fir_taps = std::numeric_limits<std::size_t>::max();
    std::size_t output_fir_taps = std::numeric_limits<std::size_t>::max();
};

struct FilterEditResult {
    ui::Task<ProfileEdit> task;
    // A chart options record to store in the settings.
    std::optional<chart::ChartOptions> chart_options;
};

// Whether `edit` is one of the filter panes' edits.
[[nodiscard]] bool is_filter_edit(const ProfileEdit& edit);

// Whether `edit` ends a file dialog of a pane (its answer or its import's
// outcome), so the application clears its flag whatever becomes of it.
[[nodiscard]] bool ends_file_dialog(const ProfileEdit& edit);

// Whether `edit` is a pane's file dialog answer or import outcome, whatever
// it holds: refused, it must still end the dialog.
[[nodiscard]] bool answers_file_dialog(const ProfileEdit& edit);

// Whether `edit` changes only how a pane looks (a card hovered, a notice
// dismissed, the chart's view or options), leaving every value of the
// profile as it was.
[[nodiscard]] bool changes_only_the_look(const ProfileEdit& edit);

// Applies a filter pane's edit. Any other edit, or a channel past the
// editor's lists, changes nothing.
[[nodiscard]] FilterEditResult apply_filter_edit(ProfileEditor& editor, ProfileEdit edit,
                                                 FilterEditContext& context);

} // namespace merovane::screen::editor
