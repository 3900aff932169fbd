/*
 * Applies the EQ editor's messages to its state and answers with an EqFiltersUpdate, which may
 * hold a task to run, an action for the caller, or neither. Messages about the new-filter card go
 * to new_filter_update, those about an existing row to filter_update. An import takes several
 * rounds: Import asks for a file dialog, FilePicked for a read, and Imported hands the outcome to
 * take_imported_filters. The flag context.file_dialog_open is set in the first round and cleared
 * in take_imported_filters, so an import has to end there.
 */
#include "gui/filter_editor/eq_filters_update.h"

#include "base/overloaded.h"
#include "gui/filter_import/import_report.h"

namespace merovane::filter_editor {
namespace {

// The linked channel gets a copy of every row.
void mirror(const EqFiltersEditor& editor, EqFiltersContext& context) {
    // With no linked channel the pointer is null and nothing happens. The whole list is sent, so
    // callers must change editor.rows before they call this.
    if (context.linked)
        eq_filters_editor_reset_from(*context.linked, editor.rows);
}

// A new row of `type` holding only that type's values.
EqFilterRow row_of(EqFilterParams taken, EqFilterType type) {
    EqFilterRow row;
    auto kept = eq_filter_row_take_type(std::move(taken), type);
    // The variant's alternative picks the member to fill, and the others keep their defaults. Low
    // and high shelves share one parameter struct, so there the type decides: ShelfParams taken
    // for LowShelf land in low_shelf, for HighShelf in high_shelf.
    std::visit(
        [&](auto&& params) {
            using P = std::decay_t<decltype(params)>;
            auto& p = row.params;
            if constexpr (std::is_same_v<P, PeqParams>)
                p.peq = std::move(params);
            else if constexpr (std::is_same_v<P, NotchParams>)
                p.notch = std::move(params);
            else if constexpr (std::is_same_v<P, ShelfParams>)
                *(type == EqFilterType::LowShelf ? &p.low_shelf : &p.high_shelf) =
                    std::move(params);
            else if constexpr (std::is_same_v<P, ShelfRbjParams>)
                *(type == EqFilterType::LowShelfRbj ? &p.low_shelf_rbj : &p.high_shelf_rbj) =
                    std::move(params);
            else if constexpr (std::is_same_v<P, ShelfQParams>)
                *(type == EqFilterType::LowShelfQ ? &p.low_shelf_q : &p.high_shelf_q) =
                    std::move(params);
            else if constexpr (std::is_same_v<P, AllPassParams>)
                p.all_pass = std::move(params);
            else if constexpr (std::is_same_v<P, AllPassQParams>)
                p.all_pass_q = std::move(params);
            else if constexpr (std::is_same_v<P, LinkwitzTransformParams>)
                p.linkwitz_transform = std::move(params);
            else
                p.custom = std::move(params);
        },
        std::move(kept));
    row.enabled = true;
    row.filter_type = type;
    return row;
}

EqFiltersUpdate take_imported_filters(EqFiltersEditor& editor, filter_import::ImportOutcome outcome,
                                      EqFiltersContext& context) {
    // Cleared before the outcome is looked at, so a failed or cancelled import also lets the user
    // start another one.
    context.file_dialog_open = false;
    if (!outcome) {
        // The reader stops at the largest total any channel may reach; the
        // user is told this channel's own limit, the one the pane counts.
        if (auto* many = std::get_if<filter_import::import_error::TooManyFilters>(&outcome.error()))
            many->most = std::min(context.max_biquads, many->most);
        // With max_biquads 10 and a reader limit of 20, the text is built from 10. An error that
        // yields no text still clears the notice of an earlier import.
        auto text = filter_import::import_error_modal(outcome.error());
        if (text)
            editor.import_notice = filter_import::notice::Error{std::move(*text)};
        else
            editor.import_notice = std::monostate{};
        // A failed import leaves the rows and the linked channel as they were.
        return {};
    }
    auto filters = std::move(outcome).value();
    const std::size_t count = filters.eq_filters.size();
    // The imported filters replace the list, they are not appended to it.
    editor.rows = eq_filter_rows_from_filters(filters.eq_filters);
    mirror(editor, context);
    // An input dropping imported crossovers is reported too: a success toast
    // over a silent drop would hide the loss.
    if (filter_import::needs_import_report(filters, context.is_output))
        editor.import_notice = filter_import::build_import_report(
            count, filters.low_pass.has_value(), filters.high_pass.has_value(), filters.exceptions,
            filters.left_over_numbers, context.is_output);
    else
        app::push_toast(editor.toasts, filter_import::import_success_toast(count),
                        context.new_toast_id);
    EqFiltersUpdate result;
    // An x of 0 makes eq_filters_task scroll to the first card.
    result.task = eq_task::SnapFilterList{0.0F, 0.0F};
    if (context.is_output) {
        if (filters.high_pass || filters.low_pass)
            app::push_toast(editor.toasts, std::string(filter_import::crossover_imported_toast),
                            context.new_toast_id);
        // Sent for an output even when the file held neither crossover, so the receiver must
        // accept two empty values; only the toast depends on one being present.
        result.action = eq_action::CrossoversImported{filters.high_pass, filters.low_pass};
    }
    return result;
}

EqFiltersUpdate new_filter_update(EqFiltersEditor& editor, NewFilterMessage message,
                                  EqFiltersContext& context) {
    return std::visit(
        base::Overloaded{
            [&](new_filter::Cancel) -> EqFiltersUpdate {
                // Clearing the type alone closes the draft. Its values stay in editor.new_filter
                // and show again when a type is next selected.
                editor.new_filter_type.reset();
                editor.hovered = HoveredFilter::none();
                return {};
            },
            [&](new_filter::Add) -> EqFiltersUpdate {
                // Both halves of the draft are emptied before the type is checked, so a second Add
                // arriving right after the first finds no type and adds no row.
                auto taken = std::exchange(editor.new_filter, EqFilterParams{});
                const auto type = std::exchange(editor.new_filter_type, std::nullopt);
                if (!type)
                    return {};
                editor.hovered = HoveredFilter::none();
                editor.rows.push_back(row_of(std::move(taken), *type));
                mirror(editor, context);
                // An x of 1 scrolls to the last card, which is where push_back put the new row.
                return {eq_task::SnapFilterList{1.0F, 1.0F}, {}};
            },
            [&](new_filter::SelectType m) -> EqFiltersUpdate {
                // No draft is begun while an import, which would replace the list, is under way.
                if (context.file_dialog_open)
                    return {};
                editor.new_filter_type = m.type;
                editor.hovered = HoveredFilter::new_filter();
                return {};
            },
            [&](new_filter::Parameters m) -> EqFiltersUpdate {
                (void)update_filter_type(editor.new_filter, m.message);
                // The draft is not part of editor.rows, so the linked channel gets nothing until
                // Add.
                return {};
            },
            [&](new_filter::Import) -> EqFiltersUpdate {
                if (context.file_dialog_open)
                    return {};
                context.file_dialog_open = true;
                return {eq_task::PickFile{}, {}};
            },
            [&](new_filter::FilePicked m) -> EqFiltersUpdate {
                // The flag stays set while the file is read, so
                // no second import starts meanwhile.
                if (!m.path)
                    return take_imported_filters(
                        editor, base::Err(filter_import::import_error::NoFileChosen{}), context);
                // The second value asks the reader to skip disabled filters, hence the negation: a
                // channel that supports them keeps them.
                return {eq_task::ReadFile{std::move(*m.path), !context.supports_disabled_filters},
                        {}};
            },
            [&](new_filter::Imported m) -> EqFiltersUpdate {
                return take_imported_filters(editor, std::move(m.outcome), context);
            },
            [&](new_filter::Hover m) -> EqFiltersUpdate {
                editor.hovered = m.inside ? HoveredFilter::new_filter() : HoveredFilter::none();
                return {};
            },
        },
        std::move(message));
}

EqFiltersUpdate filter_update(EqFiltersEditor& editor, std::size_t i, FilterMessage message,
                              EqFiltersContext& context) {
    // An index past the end, such as one from a card whose row is already gone, is ignored.
    if (i >= editor.rows.size())
        return {};
    // The erase in the Remove case invalidates this reference, so nothing may use row after it.
    auto& row = editor.rows[i];
    std::visit(base::Overloaded{
                   [&](filter_row::SetEnabled m) {
                       row.enabled = m.enabled;
                       editor.hovered =
                           m.enabled ? HoveredFilter::at_row(i) : HoveredFilter::none();
                       mirror(editor, context);
                   },
                   [&](filter_row::Parameters& m) {
                       // Values of a type other than the row's current one are stored in the row
                       // but do not trigger a copy to the linked channel.
                       if (update_filter_type(row.params, m.message) == row.filter_type)
                           mirror(editor, context);
                   },
                   [&](filter_row::Remove) {
                       // Later rows move down by one, so a hovered index would point at a
                       // different row: after row 2 is removed, the old row 3 answers to index 2.
                       editor.hovered = HoveredFilter::none();
                       editor.rows.erase(editor.rows.begin() + static_cast<std::ptrdiff_t>(i));
                       mirror(editor, context);
                   },
                   [&](filter_row::SetType m) {
                       // The parameters stay untouched. Each type has its own values in
                       // row.params, so switching back brings the earlier ones up again.
                       row.filter_type = m.type;
                       mirror(editor, context);
                   },
                   [&](filter_row::Hover m) {
                       editor.hovered = m.inside ? HoveredFilter::at_row(i) : HoveredFilter::none();
                   },
               },
               message);
    return {};
}

} // namespace

EqFiltersUpdate eq_filters_editor_update(EqFiltersEditor& editor, EqFiltersMessage message,
                                         EqFiltersContext& context) {
    // The message is owned here, so the nested message can be moved out through the non-const
    // references below.
    return std::visit(base::Overloaded{
                          [&](eq_filters::DismissToast m) -> EqFiltersUpdate {
                              (void)app::dismiss_toast(editor.toasts, m.id);
                              return {};
                          },
                          [&](eq_filters::NewFilter& m) {
                              return new_filter_update(editor, std::move(m.message), context);
                          },
                          [&](eq_filters::Filter& m) {
                              return filter_update(editor, m.index, std::move(m.message), context);
                          },
                          [&](eq_filters::DismissImportReport) -> EqFiltersUpdate {
                              // Errors and reports share import_notice, so this one message closes
                              // either dialog.
                              editor.import_notice = std::monostate{};
                              return {};
                          },
                          [&](eq_filters::ChartOptions m) -> EqFiltersUpdate {
                              // The editor does not store the options; the caller has to apply
                              // them from the action.
                              return {{}, eq_action::ChartOptionsChanged{m.options}};
                          },
                          [&](eq_filters::ChartViewChanged) -> EqFiltersUpdate { return {}; },
                      },
                      message);
}

} // namespace merovane::filter_editor
