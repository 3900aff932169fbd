/*
 * Turns the tasks returned by the editors' updates into runtime effects and their results back
 * into messages. Choosing and reading a file are two separate effects: the path from the dialog
 * returns as FilePicked, and the update then asks for the read, whose outcome returns as Imported.
 * register_filter_editor_effects must have run before a read is performed, as it supplies the
 * handlers.
 */
#include "gui/filter_editor/filter_editor_tasks.h"

#include "gui/file_ops/file_dialogs.h"
#include "gui/file_ops/file_store.h"
#include "gui/filter_import/import_task.h"

namespace merovane::filter_editor {
namespace {

// The dialogs of an import whose file was already chosen in the runtime's
// non-blocking dialog: it names that file once.
class ChosenFile final : public file_ops::FileDialogs {
public:
    explicit ChosenFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::optional<std::filesystem::path> save_file(const file_ops::SaveDialog&) override {
        // An import saves nothing, so this answers as if the user had cancelled.
        return std::nullopt;
    }
    std::optional<std::filesystem::path> open_file(const file_ops::OpenDialog&) override {
        // The exchange empties path_, so a second request gets no file instead of the same one
        // again.
        return std::exchange(path_, std::nullopt);
    }

private:
    std::optional<std::filesystem::path> path_;
};

} // namespace

// Copies title and file types from the import's own dialog, so the two cannot drift apart.
ui::FileDialogRequest eq_import_dialog() {
    const auto d = filter_import::import_filters_dialog();
    ui::FileDialogRequest r;
    r.mode = ui::FileDialogMode::Open;
    r.title = d.title;
    for (const auto& f : d.filters)
        r.filters.push_back(ui::FileFilter{f.name, f.extensions});
    return r;
}

ui::FileDialogRequest fir_import_dialog() {
    ui::FileDialogRequest r;
    r.mode = ui::FileDialogMode::Open;
    r.title = "Select your FIR filter coefficients";
    r.filters.push_back(ui::FileFilter{"Filter Coefficients", {"txt", "csv", "bin", "dbl"}});
    return r;
}

std::string eq_card_key(std::size_t index) {
    // Made for every card of every view: short enough to need no allocation.
    return "eq-card-" + std::to_string(index);
}

// The card count is needed to find the last card for a snap; the other tasks ignore it.
ui::Task<EqFiltersMessage> eq_filters_task(const EqFiltersTask& task, std::size_t cards) {
    using T = ui::Task<EqFiltersMessage>;
    if (std::holds_alternative<eq_task::PickFile>(task))
        return T::perform(ui::effect::PickFile{eq_import_dialog()},
                          [](std::optional<std::filesystem::path> path) {
                              return EqFiltersMessage(
                                  eq_filters::NewFilter{new_filter::FilePicked{std::move(path)}});
                          });
    if (const auto* read = std::get_if<eq_task::ReadFile>(&task))
        return T::perform(ReadEqFilterFile{read->path, read->skip_disabled},
                          [](filter_import::ImportOutcome outcome) {
                              return EqFiltersMessage(
                                  eq_filters::NewFilter{new_filter::Imported{std::move(outcome)}});
                          });
    if (const auto* snap = std::get_if<eq_task::SnapFilterList>(&task)) {
        // With no cards, cards - 1 would wrap around to a huge index.
        if (cards == 0)
            return T::none();
        // With 5 cards, an x of 1 gives card 4 and an x of 0 gives card 0.
        const std::size_t target = snap->x >= 0.5F ? cards - 1 : 0;
        // The cards are in the filter-editor window alone.
        return T::fire(ui::effect::ScrollTo{std::nullopt, eq_card_key(target)});
    }
    return T::none();
}

ui::Task<FirEditorMessage> fir_editor_task(const FirEditorTask& task) {
    using T = ui::Task<FirEditorMessage>;
    if (std::holds_alternative<fir_task::PickFile>(task))
        return T::perform(ui::effect::PickFile{fir_import_dialog()},
                          [](std::optional<std::filesystem::path> path) {
                              return FirEditorMessage(fir::FilePicked{std::move(path)});
                          });
    if (const auto* read = std::get_if<fir_task::ReadFile>(&task))
        return T::perform(ReadFirCoefficientFile{read->path}, [](FirImportOutcome outcome) {
            return FirEditorMessage(fir::Imported{std::move(outcome)});
        });
    return T::none();
}

filter_import::ImportOutcome read_eq_filter_file(const ReadEqFilterFile& read) {
    // import_filters asks for its file through a dialog interface, so the chosen path is handed
    // over as one that answers at once.
    ChosenFile dialogs(read.path);
    file_ops::LocalFileStore files;
    return filter_import::import_filters(dialogs, files, read.skip_disabled);
}

void register_filter_editor_effects(ui::EffectRegistry& registry) {
    // File reads run in the background so that a slow disk does not hold up the interface.
    registry.on<ReadEqFilterFile>(ui::Affinity::Background, read_eq_filter_file);
    registry.on<ReadFirCoefficientFile>(
        ui::Affinity::Background,
        [](const ReadFirCoefficientFile& e) { return read_fir_file(e.path); });
}

// True for a message after which no import is pending: a dialog closed without a path, or a
// finished read, successful or not. A picked path does not count, since its read is still to come.
bool ends_file_dialog(const EqFiltersMessage& message) {
    const auto* card = std::get_if<eq_filters::NewFilter>(&message);
    if (!card)
        return false;
    if (const auto* picked = std::get_if<new_filter::FilePicked>(&card->message))
        return !picked->path;
    return std::holds_alternative<new_filter::Imported>(card->message);
}

// The same rule for the FIR editor, whose messages are not nested in a card.
bool ends_file_dialog(const FirEditorMessage& message) {
    if (const auto* picked = std::get_if<fir::FilePicked>(&message))
        return !picked->path;
    return std::holds_alternative<fir::Imported>(message);
}

} // namespace merovane::filter_editor
