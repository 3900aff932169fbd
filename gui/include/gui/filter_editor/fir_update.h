// The FIR editor's messages and their update: typing, the switch, Clear,
// Apply, Undo, imports and their outcome, toasts and chart options; with
// the copy of committed changes into a linked channel.
#pragma once

#include "gui/filter_editor/fir_coefficient_files.h"
#include "gui/filter_editor/fir_editor.h"
#include "gui/vocabulary/toast.h"
#include "gui/widget/chart/chart_options.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace merovane::filter_editor {

namespace fir {
// The text editor's content after an edit (the widget applies the keys).
struct Edit {
    std::string text;
    friend bool operator==(const Edit&, const Edit&) = default;
};
struct SetEnabled {
    bool enabled = true;
    friend bool operator==(const SetEnabled&, const SetEnabled&) = default;
};
struct Clear {
    friend bool operator==(const Clear&, const Clear&) = default;
};
struct Apply {
    friend bool operator==(const Apply&, const Apply&) = default;
};
struct UndoChanges {
    friend bool operator==(const UndoChanges&, const UndoChanges&) = default;
};
struct DismissToast {
    app::ToastId id{};
    friend bool operator==(const DismissToast&, const DismissToast&) = default;
};
struct Import {
    friend bool operator==(const Import&, const Import&) = default;
};
// The open dialog's answer: the file to read, or none when it was closed.
struct FilePicked {
    std::optional<std::filesystem::path> path;
    friend bool operator==(const FilePicked&, const FilePicked&) = default;
};
struct Imported {
    FirImportOutcome outcome;
    friend bool operator==(const Imported&, const Imported&) = default;
};
struct ChartOptions {
    chart::ChartOptions options;
    friend bool operator==(const ChartOptions&, const ChartOptions&) = default;
};
struct ChartViewChanged {
    friend bool operator==(const ChartViewChanged&, const ChartViewChanged&) = default;
};
} // namespace fir

using FirEditorMessage =
    std::variant<fir::Edit, fir::SetEnabled, fir::Clear, fir::Apply, fir::UndoChanges,
                 fir::DismissToast, fir::Import, fir::FilePicked, fir::Imported, fir::ChartOptions,
                 fir::ChartViewChanged>;

// The work the update asks for; the caller turns it into tasks
// (fir_editor_task in fir_tasks.h).
namespace fir_task {
// Show the open dialog; the answer comes back as FilePicked.
struct PickFile {
    friend bool operator==(const PickFile&, const PickFile&) = default;
};
// Read and decode the file; the outcome comes back as Imported.
struct ReadFile {
    std::filesystem::path path;
    friend bool operator==(const ReadFile&, const ReadFile&) = default;
};
} // namespace fir_task
using FirEditorTask = std::variant<std::monostate, fir_task::PickFile, fir_task::ReadFile>;

struct FirEditorUpdate {
    FirEditorTask task;
    std::optional<chart::ChartOptions> chart_options;
    friend bool operator==(const FirEditorUpdate&, const FirEditorUpdate&) = default;
};

struct FirEditorContext {
    FirEditor* linked = nullptr;
    bool& file_dialog_open;
    std::function<app::ToastId()> new_toast_id;
    // The taps this channel holds, named when a file is refused as too long.
    std::size_t max_taps = max_imported_taps;
};

[[nodiscard]] FirEditorUpdate fir_editor_update(FirEditor& editor, FirEditorMessage message,
                                                FirEditorContext& context);

// Apply is offered: the text reads as a list, within `max_taps`, that
// differs from the committed one.
[[nodiscard]] bool fir_can_apply(const FirEditor& editor, std::size_t max_taps);

// "Undo Changes" is offered: the switch or list differs from the stored
// filter, or the text does not read as the stored list.
[[nodiscard]] bool fir_can_undo(const FirEditor& editor);

} // namespace merovane::filter_editor
