// The filter editors' requests turned into runtime tasks: the open dialogs,
// the file reads on the background executor and the card list's scrolling;
// and the registration of the read effects.
#pragma once

#include "gui/filter_editor/eq_filters_update.h"
#include "gui/filter_editor/fir_update.h"
#include "ui/effect.h"
#include "ui/effects.h"
#include "ui/executor.h"
#include "ui/task.h"
#include "ui/window.h"

#include <filesystem>
#include <optional>
#include <string>

namespace merovane::filter_editor {

// Reads and parses an EQ filter file (16 MiB at most). Background.
struct ReadEqFilterFile {
    using Output = filter_import::ImportOutcome;
    static constexpr std::string_view name = "read EQ filter file";
    std::filesystem::path path;
    bool skip_disabled = false;
    friend bool operator==(const ReadEqFilterFile&, const ReadEqFilterFile&) = default;
};

// Reads and decodes a FIR coefficient file (64 MiB at most). Background.
struct ReadFirCoefficientFile {
    using Output = FirImportOutcome;
    static constexpr std::string_view name = "read FIR coefficient file";
    std::filesystem::path path;
    friend bool operator==(const ReadFirCoefficientFile&, const ReadFirCoefficientFile&) = default;
};

// The open dialogs of the two imports.
[[nodiscard]] ui::FileDialogRequest eq_import_dialog();
[[nodiscard]] ui::FileDialogRequest fir_import_dialog();

// The key of card `index` in the EQ pane's list, which scrolling targets.
[[nodiscard]] std::string eq_card_key(std::size_t index);

// `cards` is the list's length after the update: a scroll to the list's
// end brings its last card into view once the window shows it.
[[nodiscard]] ui::Task<EqFiltersMessage> eq_filters_task(const EqFiltersTask& task,
                                                         std::size_t cards);
[[nodiscard]] ui::Task<FirEditorMessage> fir_editor_task(const FirEditorTask& task);

// The read `ReadEqFilterFile` performs.
[[nodiscard]] filter_import::ImportOutcome read_eq_filter_file(const ReadEqFilterFile& read);

// Performs the two reads on the background executor.
void register_filter_editor_effects(ui::EffectRegistry& registry);

// Whether `message` ends an import (its outcome or a closed dialog): the
// application clears its file-dialog flag for these whatever becomes of the
// editor that asked, so a detached unit never blocks imports for good.
[[nodiscard]] bool ends_file_dialog(const EqFiltersMessage& message);
[[nodiscard]] bool ends_file_dialog(const FirEditorMessage& message);

} // namespace merovane::filter_editor
