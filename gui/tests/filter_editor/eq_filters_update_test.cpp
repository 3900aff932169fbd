/*
 * Feeds messages to eq_filters_editor_update and checks what it leaves behind: the editor's own
 * state, the returned task and action, and the copy in a linked partner editor. The helpers wrap a
 * message layer by layer, card() for the new-filter card and row() for a list row, and both end in
 * send(). An import runs through Import, FilePicked and Imported, with the dialog_open flag shared
 * between the fixture and the update through the context. Tests that start at Imported must raise
 * that flag themselves if they check that it falls.
 */
#include "gui/filter_editor/eq_filters_update.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

namespace eq = dsp::eq;
using filter_import::ImportedFilters;
using gui_widget::SpinBoxChange;

// Each test gets a fresh copy with one Peak row and no linked partner. The members the context
// refers to are declared before it, so they exist when it is built.
struct EqFiltersEditorUpdate : ::testing::Test {
    EqFiltersEditor editor = eq_filters_editor_from({eq::Peak{true, 1000, 10, 1000}});
    EqFiltersEditor partner = eq_filters_editor_from({});
    bool dialog_open = false;
    std::uint8_t next_id = 0;
    // The update writes the dialog flag through this context, so tests read the result straight
    // from dialog_open. The null pointer means no linked channel until link() is called.
    EqFiltersContext context{nullptr, dialog_open, true, false, [this] {
                                 app::ToastId id{};
                                 // Ids count up from 1 in the first byte, so the toasts of one
                                 // test can be told apart as long as fewer than 256 are made.
                                 id[0] = ++next_id;
                                 return id;
                             }};

    // The returned value carries just the task and action. State changes land in editor, and in
    // partner once it is linked.
    EqFiltersUpdate send(EqFiltersMessage m) {
        return eq_filters_editor_update(editor, std::move(m), context);
    }
    EqFiltersUpdate card(NewFilterMessage m) { return send(eq_filters::NewFilter{std::move(m)}); }
    EqFiltersUpdate row(std::size_t i, FilterMessage m) {
        return send(eq_filters::Filter{i, std::move(m)});
    }
    // The pointer stays good when a test assigns a new value to partner, because assignment keeps
    // the object's address.
    void link() { context.linked = &partner; }
    // Enters the flow at its last step, with no dialog and no file read, as if a file had already
    // been parsed successfully.
    EqFiltersUpdate import(ImportedFilters f) {
        return card(new_filter::Imported{filter_import::ImportOutcome(std::move(f))});
    }
    std::vector<std::string> toast_texts() const {
        std::vector<std::string> texts;
        for (const auto& t : editor.toasts)
            texts.push_back(t.text);
        return texts;
    }
};

// The alternative is picked by position, so this depends on the order of types inside
// FilterTypeMessage. Index 2 reaches params.high_shelf.
FilterTypeMessage high_shelf_frequency(SpinBoxChange change) {
    return FilterTypeMessage(std::in_place_index<2>,
                             ShelfMessage(SpinBoxEdit<ShelfField>{ShelfField::Frequency, change}));
}
// Index 0 reaches params.peq. The change is moved because it may hold typed text.
FilterTypeMessage peak_gain_change(SpinBoxChange change) {
    return FilterTypeMessage(std::in_place_index<0>,
                             SpinBoxEdit<PeqField>{PeqField::Gain, std::move(change)});
}

// The partner is linked before the first message, so the final comparison covers the whole
// sequence.
TEST_F(EqFiltersEditorUpdate, AddAppendsTheChosenTypeAndResetsTheCard) {
    link();
    card(new_filter::SelectType{EqFilterType::HighShelf});
    // Choosing a type marks the card itself as hovered, without any Hover message.
    EXPECT_EQ(editor.hovered, HoveredFilter::new_filter());
    card(new_filter::Parameters{high_shelf_frequency(SpinBoxChange::value(20000))});
    // Another type's values typed in the card stay out of the new row.
    card(new_filter::Parameters{peak_gain_change(SpinBoxChange::value(-30))});
    const auto update = card(new_filter::Add{});
    // The new row is appended at the end and the list snaps to 1, 1. A successful import replaces
    // the rows and snaps to 0, 0 instead.
    EXPECT_EQ(update.task, EqFiltersTask(eq_task::SnapFilterList{1.0F, 1.0F}));
    ASSERT_EQ(editor.rows.size(), 2u);
    const auto& added = editor.rows[1];
    EXPECT_EQ(added.filter_type, EqFilterType::HighShelf);
    EXPECT_TRUE(added.enabled);
    EXPECT_EQ(added.params.high_shelf.frequency.value(), 20000);
    // The gain of -30 typed for a peak was held by the card but is dropped here, since the chosen
    // type is a high shelf.
    EXPECT_EQ(added.params.peq, PeqParams{});
    EXPECT_EQ(editor.new_filter, EqFilterParams{});
    EXPECT_FALSE(editor.new_filter_type.has_value());
    EXPECT_EQ(editor.hovered, HoveredFilter::none());
    // The partner began with no rows and now has two, so the copy takes the full list and not just
    // the added row.
    EXPECT_EQ(partner.rows, editor.rows);
}

// Cancel drops the chosen type but keeps what was typed, so reopening the card finds "123" again.
// Add is what resets the values, even when no type is chosen and no row results.
TEST_F(EqFiltersEditorUpdate, CancelKeepsTheValuesAndAddWithoutATypeOnlyResets) {
    card(new_filter::SelectType{EqFilterType::HighShelf});
    card(new_filter::Parameters{high_shelf_frequency(SpinBoxChange::text("123"))});
    card(new_filter::Cancel{});
    EXPECT_FALSE(editor.new_filter_type.has_value());
    EXPECT_EQ(editor.new_filter.high_shelf.frequency.text().to_string(), "123");
    const auto rows = editor.rows;
    // A default EqFiltersUpdate means neither a task nor an action was returned, so nothing snaps
    // when no row was added.
    EXPECT_EQ(card(new_filter::Add{}), EqFiltersUpdate{});
    EXPECT_EQ(editor.rows, rows);
    EXPECT_EQ(editor.new_filter, EqFilterParams{});
}

// Each case sends one message to row 0 of a fresh editor and states whether the partner receives
// the rows and which filter ends up hovered.
TEST_F(EqFiltersEditorUpdate, RowEditsAndWhatTheyCopyToTheLinkedChannel) {
    struct Case {
        const char* name;
        FilterMessage message;
        bool copied;
        HoveredFilter hovered;
    };
    // Switching a filter off clears the hover while switching it on sets it to that row. A value
    // for a type the row does not have is not copied, and neither is a bare hover.
    const Case cases[] = {
        {"switch off", filter_row::SetEnabled{false}, true, HoveredFilter::none()},
        {"switch on", filter_row::SetEnabled{true}, true, HoveredFilter::at_row(0)},
        {"committed value of the row's type",
         filter_row::Parameters{peak_gain_change(SpinBoxChange::value(-40))}, true,
         HoveredFilter::none()},
        // A spin box's typed text is the row's own edit and travels too.
        {"typed text", filter_row::Parameters{peak_gain_change(SpinBoxChange::text("-4"))}, true,
         HoveredFilter::none()},
        {"another type's value",
         filter_row::Parameters{high_shelf_frequency(SpinBoxChange::value(500))}, false,
         HoveredFilter::none()},
        {"type", filter_row::SetType{EqFilterType::Notch}, true, HoveredFilter::none()},
        {"hover", filter_row::Hover{true}, false, HoveredFilter::at_row(0)},
        {"remove", filter_row::Remove{}, true, HoveredFilter::none()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor = eq_filters_editor_from({eq::Peak{true, 1000, 10, 1000}});
        // Leaves uncommitted text in the notch values, which a Peak row does not use, so the
        // comparison below also covers values of the types not selected.
        editor.rows[0].params.notch.frequency.apply(SpinBoxChange::text("typed"));
        // The partner is emptied for each case, so rows found there later can only come from this
        // case's message. Still being empty shows that nothing was copied.
        partner = eq_filters_editor_from({});
        link();
        EXPECT_EQ(row(0, c.message), EqFiltersUpdate{});
        EXPECT_EQ(editor.hovered, c.hovered);
        if (c.copied)
            EXPECT_EQ(partner.rows, editor.rows); // texts not yet committed included
        else
            EXPECT_TRUE(partner.rows.empty());
    }
}

// The editor has one row, so index 1 is the first invalid one. SIZE_MAX covers a check written as
// index + 1, which would wrap round to 0 and pass.
TEST_F(EqFiltersEditorUpdate, ARowIndexPastTheListChangesNothing) {
    const auto before = editor;
    for (const FilterMessage& m :
         {FilterMessage(filter_row::Remove{}), FilterMessage(filter_row::SetEnabled{false}),
          FilterMessage(filter_row::SetType{EqFilterType::Custom})}) {
        EXPECT_EQ(row(1, m), EqFiltersUpdate{});
        EXPECT_EQ(row(SIZE_MAX, m), EqFiltersUpdate{});
    }
    // Comparing the whole editor also catches a changed hover, toast or notice, not just a changed
    // row.
    EXPECT_EQ(editor, before);
}

// Follows the flag through a complete import: Import raises it, FilePicked with a path keeps it up
// during the read, and Imported lowers it, whether the outcome is a success or an error.
TEST_F(EqFiltersEditorUpdate, AnOpenFileDialogBlocksImportsAndTypeChoices) {
    const auto first = card(new_filter::Import{});
    EXPECT_EQ(first.task, EqFiltersTask(eq_task::PickFile{}));
    EXPECT_TRUE(dialog_open);
    // A second Import while the flag is up returns no task, so a second dialog is not opened.
    EXPECT_EQ(card(new_filter::Import{}), EqFiltersUpdate{});
    card(new_filter::SelectType{EqFilterType::Notch});
    EXPECT_FALSE(editor.new_filter_type.has_value());

    // The file is chosen: still blocked while it is read.
    EXPECT_EQ(card(new_filter::FilePicked{"/x/eq.txt"}).task,
              EqFiltersTask(eq_task::ReadFile{"/x/eq.txt", false}));
    EXPECT_TRUE(dialog_open);
    // NoFileChosen is used as the simplest outcome that ends an import. It lowers the flag without
    // touching the rows.
    card(new_filter::Imported{
        filter_import::ImportOutcome(base::Err(filter_import::import_error::NoFileChosen{}))});
    EXPECT_FALSE(dialog_open);

    // Without switchable filters an import skips the ones the file marks off.
    context.supports_disabled_filters = false;
    // The same steps again, this time with the second member of ReadFile turning true because the
    // channel cannot switch filters off.
    card(new_filter::Import{});
    EXPECT_EQ(card(new_filter::FilePicked{"/x/eq.txt"}).task,
              EqFiltersTask(eq_task::ReadFile{"/x/eq.txt", true}));
    card(new_filter::Imported{
        filter_import::ImportOutcome(base::Err(filter_import::import_error::NoFileChosen{}))});
    // A dialog closed without a choice clears the flag and an older notice.
    editor.import_notice = filter_import::notice::Error{"old"};
    card(new_filter::Import{});
    // With no path there is nothing to read, so no Imported message will follow and this step has
    // to lower the flag itself.
    card(new_filter::FilePicked{std::nullopt});
    EXPECT_FALSE(dialog_open);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.import_notice));
}

// A file of more filters than any channel takes is refused naming this
// channel's biquads, the limit its pane counts.
TEST_F(EqFiltersEditorUpdate, TooManyFiltersAreRefusedNamingThisChannelsBiquads) {
    const std::size_t rows_before = editor.rows.size();
    // The error carries 289 and 288, yet the text must name the context's max_biquads. Two limits
    // are tried so that a fixed number in the text would fail.
    for (const std::size_t most : {std::size_t{60}, std::size_t{64}}) {
        context.max_biquads = most;
        card(new_filter::Imported{filter_import::ImportOutcome(
            base::Err(filter_import::import_error::TooManyFilters{289, 288}))});
        // get_if gives null when the notice is of another kind, and the assertion below stops the
        // test before the pointer is used.
        const auto* error = std::get_if<filter_import::notice::Error>(&editor.import_notice);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->text.find("The file holds 289 EQ filters, more than the " +
                                   std::to_string(most) + " that this channel can hold."),
                  std::string::npos)
            << error->text;
        EXPECT_EQ(editor.rows.size(), rows_before) << "the channel keeps its rows";
    }
}

// Runs successful imports on input and output channels. On an output the action carries the
// crossovers found, and it is sent even when there are none so that old ones are cleared. An input
// sends no action.
TEST_F(EqFiltersEditorUpdate, ImportOutcomesSetRowsToastsNoticesAndCrossovers) {
    const dsp::Crossover hp{
        dsp::CrossoverShape::Butterworth, 1, dsp::BesselNormalisation::Magnitude, 800, 0, true};
    struct Case {
        const char* name;
        // Filled by position: the filters, the exceptions, then the high-pass and low-pass
        // crossovers. In the cases below hp comes third and returns as the first member of
        // CrossoversImported.
        ImportedFilters imported;
        bool is_output;
        std::vector<std::string> toasts;
        // True where a report is expected as the notice. The toast counting EQ filters is then
        // left out, though a crossover toast can still appear.
        bool report;
        EqFiltersAction action;
    };
    const std::vector<dsp::EqFilter> one{eq::Notch{true, 500, 2000}};
    // The round brackets select the constructor that takes a count and a value, giving three equal
    // notches. One and three filters together check the singular and the plural wording.
    const std::vector<dsp::EqFilter> three(3, eq::Notch{true, 500, 2000});
    const Case cases[] = {
        {"one filter",
         {one, {}, {}, {}, 0},
         false,
         {"1 EQ filter imported successfully"},
         false,
         {}},
        {"three filters",
         {three, {}, {}, {}, 0},
         false,
         {"3 EQ filters imported successfully"},
         false,
         {}},
        {"output without crossovers clears them",
         {one, {}, {}, {}, 0},
         true,
         {"1 EQ filter imported successfully"},
         false,
         eq_action::CrossoversImported{}},
        {"output with a crossover",
         {one, {}, hp, {}, 0},
         true,
         {"1 EQ filter imported successfully", "New crossover imported successfully"},
         false,
         eq_action::CrossoversImported{hp, std::nullopt}},
        {"output with exceptions",
         {one, {filter_import::exception::ExtraLowPass{}}, hp, {}, 0},
         true,
         {"New crossover imported successfully"},
         true,
         eq_action::CrossoversImported{hp, std::nullopt}},
        // An input cannot hold the crossover: reported, never a bare success.
        {"input with a crossover", {one, {}, hp, {}, 0}, false, {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor also discards the toasts and notice of the previous case, which would
        // otherwise add to the lists compared below.
        editor = eq_filters_editor_from({eq::Peak{true, 1000, 10, 1000}});
        context.is_output = c.is_output;
        // import() skips the dialog, so the flag is raised by hand to give the check below
        // something to see cleared.
        dialog_open = true;
        const auto update = import(c.imported);
        EXPECT_FALSE(dialog_open);
        EXPECT_EQ(update.task, EqFiltersTask(eq_task::SnapFilterList{0.0F, 0.0F}));
        EXPECT_EQ(update.action, c.action);
        // The imported filters replace the list instead of joining it: the Peak row set up above
        // must be gone.
        EXPECT_EQ(editor.rows, eq_filter_rows_from_filters(c.imported.eq_filters));
        EXPECT_EQ(toast_texts(), c.toasts);
        EXPECT_EQ(std::holds_alternative<filter_import::ImportReport>(editor.import_notice),
                  c.report);
    }
}

// A real failure leaves an error notice, while NoFileChosen counts as a plain cancel and clears
// the notice the failure left. The rows stay the same after a failure.
TEST_F(EqFiltersEditorUpdate, FailedImportsLeaveTheRowsAndSetOrClearTheNotice) {
    const auto rows = editor.rows;
    dialog_open = true;
    card(new_filter::Imported{
        filter_import::ImportOutcome(base::Err(filter_import::import_error::UnknownFormat{}))});
    EXPECT_FALSE(dialog_open);
    EXPECT_TRUE(std::holds_alternative<filter_import::notice::Error>(editor.import_notice));
    EXPECT_EQ(editor.rows, rows);
    card(new_filter::Imported{
        filter_import::ImportOutcome(base::Err(filter_import::import_error::NoFileChosen{}))});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.import_notice));
    // The notice is already clear at this point, so a new one is set to give the dismissal
    // something to remove.
    editor.import_notice = filter_import::notice::Error{"x"};
    send(eq_filters::DismissImportReport{});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.import_notice));
}

TEST_F(EqFiltersEditorUpdate, ToastsChartOptionsAndHover) {
    import({{}, {}, {}, {}, 0});
    import({{}, {}, {}, {}, 0});
    // An import without any filters still adds a toast, so the two above give two. The assertion
    // guards the indexing that follows.
    ASSERT_EQ(editor.toasts.size(), 2u);
    // Copied now because removing the first toast moves this one to index 0.
    const auto second = editor.toasts[1];
    app::ToastId unknown{};
    // The two toasts have ids starting with 1 and 2, so 99 matches neither and dismissing it must
    // leave both.
    unknown[0] = 99;
    send(eq_filters::DismissToast{unknown});
    EXPECT_EQ(editor.toasts.size(), 2u);
    send(eq_filters::DismissToast{editor.toasts[0].id});
    ASSERT_EQ(editor.toasts.size(), 1u);
    EXPECT_EQ(editor.toasts[0], second);

    chart::ChartOptions options;
    options.show_phase = true;
    // Chart options leave the editor as an action, for the caller to handle.
    EXPECT_EQ(send(eq_filters::ChartOptions{options}).action,
              EqFiltersAction(eq_action::ChartOptionsChanged{options}));
    // Leaving the card clears the hover that entering it set, the same pair of states a row goes
    // through.
    card(new_filter::Hover{true});
    EXPECT_EQ(editor.hovered, HoveredFilter::new_filter());
    card(new_filter::Hover{false});
    EXPECT_EQ(editor.hovered, HoveredFilter::none());
}

} // namespace
} // namespace merovane::filter_editor
