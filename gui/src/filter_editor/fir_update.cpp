/*
 * Applies one message at a time to a FIR editor and returns any follow-up work, such as a file
 * task or new chart options. Typing touches the text and its parse result, while applying,
 * clearing, importing, undoing and switching also update the committed side and mirror it to the
 * linked editor. An import spans several messages: Import asks for a file, FilePicked asks for it
 * to be read, and Imported delivers the outcome. The file_dialog_open flag in the context spans
 * all of them.
 */
#include "gui/filter_editor/fir_update.h"

#include "base/overloaded.h"

namespace merovane::filter_editor {
namespace {

void copy_to_partner(const FirEditor& editor, FirEditorContext& context) {
    // The partner's typed text is replaced along with its committed taps and switch.
    if (context.linked)
        fir_editor_reset_from(*context.linked, editor);
}

void take_imported_taps(FirEditor& editor, FirImportOutcome outcome, FirEditorContext& context) {
    // Cleared before the outcome is examined, so a failed read also allows another import.
    context.file_dialog_open = false;
    if (auto* values = std::get_if<std::vector<double>>(&outcome)) {
        // Imported taps are committed at once, without waiting for Apply. The enabled switch keeps
        // its state.
        editor.committed = shared_fir_taps(std::move(*values));
        set_fir_text(editor, *editor.committed);
        app::push_toast(editor.toasts, "New FIR filter imported and applied", context.new_toast_id);
        copy_to_partner(editor, context);
        return;
    }
    auto& error = std::get<FirImportError>(outcome);
    // The reader stops at the largest channel's taps; the user is told this
    // channel's, which the pane shows beside it.
    if (auto* many = std::get_if<fir_import::TooManyTaps>(&error))
        many->most = std::min(many->most, context.max_taps);
    // An error without a text raises no toast. The taps and the typed text are unchanged after any
    // error.
    if (auto text = fir_import_error_text(error))
        app::push_toast(editor.toasts, std::move(*text), context.new_toast_id);
}

} // namespace

FirEditorUpdate fir_editor_update(FirEditor& editor, FirEditorMessage message,
                                  FirEditorContext& context) {
    FirEditorUpdate result;
    // The message is visited as an lvalue, so handlers that take a reference can move its strings
    // and lists out.
    std::visit(
        base::Overloaded{
            [&](fir::Edit& m) {
                // The text is kept even when it does not parse, so the user can correct it. The
                // committed taps and the partner wait for Apply.
                editor.text = std::move(m.text);
                editor.working = parse_fir_editor_text(editor.text);
            },
            [&](fir::SetEnabled m) {
                editor.committed_enabled = m.enabled;
                copy_to_partner(editor, context);
            },
            [&](fir::Clear) {
                editor.text.clear();
                // The empty list is set directly, keeping working in step with the cleared text.
                editor.working = std::vector<double>{};
                editor.committed = shared_fir_taps({});
                copy_to_partner(editor, context);
            },
            [&](fir::Apply) {
                const auto* list = std::get_if<std::vector<double>>(&editor.working);
                // Unparsable text has no list to commit. The tap limit is checked in
                // fir_can_apply, which the view asks before giving the button a message.
                if (!list)
                    return;
                editor.committed = shared_fir_taps(*list);
                editor.text = format_coefficients(*editor.committed);
                copy_to_partner(editor, context);
            },
            [&](fir::UndoChanges) {
                // The partner receives this editor's stored filter, not its own.
                fir_editor_set_coefficients(editor);
                copy_to_partner(editor, context);
            },
            [&](fir::DismissToast m) { (void)app::dismiss_toast(editor.toasts, m.id); },
            [&](fir::Import) {
                if (context.file_dialog_open)
                    return;
                context.file_dialog_open = true;
                result.task = fir_task::PickFile{};
            },
            [&](fir::FilePicked& m) {
                // The flag stays set while the file is read, so no
                // second import starts meanwhile.
                if (m.path)
                    result.task = fir_task::ReadFile{std::move(*m.path)};
                else
                    context.file_dialog_open = false;
            },
            [&](fir::Imported& m) { take_imported_taps(editor, std::move(m.outcome), context); },
            [&](fir::ChartOptions m) { result.chart_options = m.options; },
            [&](fir::ChartViewChanged) {},
        },
        message);
    return result;
}

bool fir_can_apply(const FirEditor& editor, std::size_t max_taps) {
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    // With a limit of 512, a list of 513 is refused. An empty list can be applied as long as the
    // committed one is not empty.
    return list && list->size() <= max_taps && !fir_lists_equal(*list, *editor.committed);
}

bool fir_can_undo(const FirEditor& editor) {
    // Covers committed changes; the checks below cover text that was typed but not applied.
    if (fir_editor_has_unapplied_changes(editor))
        return true;
    const auto* list = std::get_if<std::vector<double>>(&editor.working);
    if (!list || list->size() != editor.stored.taps.size())
        return true;
    // This comparison is stricter than the one for committed taps: typing 0.1 over a stored 0.1F
    // counts as a change here, although both narrow to the same tap.
    for (std::size_t i = 0; i < list->size(); ++i)
        if (!((*list)[i] == static_cast<double>(editor.stored.taps[i])))
            return true;
    return false;
}

} // namespace merovane::filter_editor
