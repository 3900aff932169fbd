// The EQ filters editor's messages and their update: the new-filter card,
// the rows' edits, imports and their outcome, toasts and chart options; with
// the copy into a linked channel.
#pragma once

#include "gui/filter_editor/eq_filters_editor.h"
#include "gui/filter_editor/filter_type_message.h"
#include "gui/filter_import/filter_file.h"
#include "gui/vocabulary/toast.h"
#include "gui/widget/chart/chart_options.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

namespace merovane::filter_editor {

namespace new_filter {
struct Cancel {
    friend bool operator==(const Cancel&, const Cancel&) = default;
};
struct Add {
    friend bool operator==(const Add&, const Add&) = default;
};
struct SelectType {
    EqFilterType type;
    friend bool operator==(const SelectType&, const SelectType&) = default;
};
struct Parameters {
    FilterTypeMessage message;
    friend bool operator==(const Parameters&, const Parameters&) = default;
};
struct Import {
    friend bool operator==(const Import&, const Import&) = default;
};
// The open dialog's answer: the file to import, or none when it was closed.
struct FilePicked {
    std::optional<std::filesystem::path> path;
    friend bool operator==(const FilePicked&, const FilePicked&) = default;
};
struct Imported {
    filter_import::ImportOutcome outcome;
    friend bool operator==(const Imported&, const Imported&) = default;
};
struct Hover {
    bool inside = false;
    friend bool operator==(const Hover&, const Hover&) = default;
};
} // namespace new_filter
using NewFilterMessage =
    std::variant<new_filter::Cancel, new_filter::Add, new_filter::SelectType,
                 new_filter::Parameters, new_filter::Import, new_filter::FilePicked,
                 new_filter::Imported, new_filter::Hover>;

namespace filter_row {
struct SetEnabled {
    bool enabled = true;
    friend bool operator==(const SetEnabled&, const SetEnabled&) = default;
};
struct Parameters {
    FilterTypeMessage message;
    friend bool operator==(const Parameters&, const Parameters&) = default;
};
struct Remove {
    friend bool operator==(const Remove&, const Remove&) = default;
};
struct SetType {
    EqFilterType type;
    friend bool operator==(const SetType&, const SetType&) = default;
};
struct Hover {
    bool inside = false;
    friend bool operator==(const Hover&, const Hover&) = default;
};
} // namespace filter_row
using FilterMessage = std::variant<filter_row::SetEnabled, filter_row::Parameters,
                                   filter_row::Remove, filter_row::SetType, filter_row::Hover>;

namespace eq_filters {
struct DismissToast {
    app::ToastId id{};
    friend bool operator==(const DismissToast&, const DismissToast&) = default;
};
struct NewFilter {
    NewFilterMessage message;
    friend bool operator==(const NewFilter&, const NewFilter&) = default;
};
struct Filter {
    std::size_t index = 0;
    FilterMessage message;
    friend bool operator==(const Filter&, const Filter&) = default;
};
struct DismissImportReport {
    friend bool operator==(const DismissImportReport&, const DismissImportReport&) = default;
};
struct ChartOptions {
    chart::ChartOptions options;
    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};
struct ChartViewChanged {
    friend bool operator==(const ChartViewChanged&, const ChartViewChanged&) = default;
};
} // namespace eq_filters
using EqFiltersMessage = std::variant<eq_filters::DismissToast, eq_filters::NewFilter,
                                      eq_filters::Filter, eq_filters::DismissImportReport,
                                      eq_filters::ChartOptions, eq_filters::ChartViewChanged>;

// What the caller does after the update.
namespace eq_action {
struct ChartOptionsChanged {
    chart::ChartOptions options;
    friend bool operator==(const ChartOptionsChanged&, const ChartOptionsChanged&) = default;
};
// An import into an output: both crossover sides are set from these, an
// absent side becoming no crossover.
struct CrossoversImported {
    std::optional<dsp::Crossover> high_pass;
    std::optional<dsp::Crossover> low_pass;
    friend bool operator==(const CrossoversImported&, const CrossoversImported&) = default;
};
} // namespace eq_action
using EqFiltersAction =
    std::variant<std::monostate, eq_action::ChartOptionsChanged, eq_action::CrossoversImported>;

// The work the update asks for; the caller turns it into tasks
// (`eq_filters_task` in eq_filters_tasks.h).
namespace eq_task {
// Show the open dialog; the answer comes back as NewFilter(FilePicked).
struct PickFile {
    friend bool operator==(const PickFile&, const PickFile&) = default;
};
// Read and parse the file; the outcome comes back as NewFilter(Imported).
struct ReadFile {
    std::filesystem::path path;
    bool skip_disabled = false;
    friend bool operator==(const ReadFile&, const ReadFile&) = default;
};
// Scroll the card list to a relative position (0 start, 1 end).
struct SnapFilterList {
    float x = 0.0F;
    float y = 0.0F;
    friend bool operator==(const SnapFilterList&, const SnapFilterList&) = default;
};
} // namespace eq_task
using EqFiltersTask =
    std::variant<std::monostate, eq_task::PickFile, eq_task::ReadFile, eq_task::SnapFilterList>;

struct EqFiltersUpdate {
    EqFiltersTask task;
    EqFiltersAction action;
    friend bool operator==(const EqFiltersUpdate&, const EqFiltersUpdate&) = default;
};

// What the update needs of the unit, the channel and the application.
struct EqFiltersContext {
    // The channel's linked partner; edits of the rows are copied into it.
    EqFiltersEditor* linked = nullptr;
    // Application-wide: a file dialog is open.
    bool& file_dialog_open;
    bool supports_disabled_filters = false;
    bool is_output = false;
    // Identities of new toasts.
    std::function<app::ToastId()> new_toast_id;
    // The biquads this channel holds, named when a file is refused as
    // holding too many filters.
    std::size_t max_biquads = filter_import::max_imported_filters;
};

// Applies one message. A row index past the list changes nothing.
[[nodiscard]] EqFiltersUpdate eq_filters_editor_update(EqFiltersEditor& editor,
                                                       EqFiltersMessage message,
                                                       EqFiltersContext& context);

} // namespace merovane::filter_editor
