// The FIR editor card and the EQ pane's strip and notices as element
// trees: what they show in each state and the messages they send.
#include "gui/dialogs/dialog_look.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/filter_editor/eq_filters_view.h"
#include "gui/filter_editor/filter_card.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_editor/fir_view.h"
#include "view_tree.h"

#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using testing::ViewTree;
using ui::detail::Kind;

// Gives the first match in tree order, or null when nothing carries the label. A plain text or
// check box with the same words would match too, so labels passed here need to be unique enough.
// The pointer reaches into the tree's own list, so the tree has to outlive it.
const testing::ViewNode* button(const ViewTree& tree, const std::string& label) {
    const auto found = tree.with_text(label);
    return found.empty() ? nullptr : found.front();
}

TEST(FirEditorCard, TapCountErrorLineAndWarning) {
    auto e = fir_editor_from({{0.5f, 0.25f, 0.125f}, true});
    // The count comes from the working list and the limit from the caller. Both are grouped by
    // thousands.
    EXPECT_EQ(fir_taps_text(e, 4096), "3 out of 4,096 taps used");
    e.working = std::vector<double>(30336, 0.0);
    EXPECT_EQ(fir_taps_text(e, 36864), "30,336 out of 36,864 taps used");
    // The same 30,336 taps that fit a limit of 36,864 are over 4,096, so the card drawn with the
    // lower limit shows the warning sign. The list is still valid numbers, hence no error line.
    const ViewTree too_long(fir_editor_card(e, false, 4096));
    EXPECT_TRUE(too_long.shows("\u26A0"));
    EXPECT_FALSE(too_long.shows("Error on line 2"));

    // The working value holds either the taps or the line that failed to parse. With an error
    // there is no count, so a dash stands in its place.
    e.working = FirErrorLine{2};
    EXPECT_EQ(fir_taps_text(e, 4096), "- out of 4,096 taps used");
    const ViewTree error(fir_editor_card(e, false, 4096));
    EXPECT_TRUE(error.shows("Error on line 2"));
    const auto* apply = button(error, "Apply");
    ASSERT_NE(apply, nullptr);
    // A control is disabled by having no press handler: Apply stays on the card but sends nothing.
    EXPECT_FALSE(apply->node->on_press);
}

// The expected frame and header are built here by the shared helpers, so a change to the common
// look keeps this passing, while a dialog that drew its own would fail.
TEST(EqImportNotices, AreBuiltOnTheSharedDialogFrameAndHeader) {
    const filter_import::ImportReport report{"1 EQ filter imported.", {"\u2022 skipped"}};
    const std::pair<filter_import::ImportNotice, std::string> notices[] = {
        {filter_import::notice::Error{"There was an error importing your filters."},
         "Import Error"},
        {report, "Warning"},
    };
    for (const auto& [notice, title] : notices) {
        SCOPED_TRACE(title);
        const auto dialog = import_notice_dialog(notice);
        ASSERT_TRUE(dialog);
        // Against the header and frame every other dialog has.
        auto expected_column = screen::modal::modal_header<EqFiltersMessage>(
            ui::Elements<EqFiltersMessage>::column({}).spacing(16), title,
            EqFiltersMessage(eq_filters::DismissImportReport{}));
        // The column holds only the header, as just the frame and header nodes are compared. The
        // report's frame is 450 wide and the error's 350.
        const ViewTree expected(screen::modal::modal_frame<EqFiltersMessage>(
            expected_column, title == "Warning" ? 450.0F : 350.0F));
        const ViewTree tree(*dialog);
        const auto* frame = tree.keyed("modal-frame");
        const auto* want_frame = expected.keyed("modal-frame");
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(want_frame, nullptr);
        // Compared field by field, since the two frames hold different children and whole nodes
        // would not match.
        EXPECT_EQ(frame->node->style, want_frame->node->style);
        EXPECT_EQ(frame->node->padding, want_frame->node->padding);
        EXPECT_EQ(frame->node->width, want_frame->node->width);
        const auto* heading = tree.keyed("modal-title");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->node->text, title);
        EXPECT_EQ(heading->node->bold, expected.keyed("modal-title")->node->bold);
        EXPECT_EQ(heading->node->text_size, expected.keyed("modal-title")->node->text_size);
        const auto* close = tree.keyed("modal-close");
        ASSERT_NE(close, nullptr);
        // The handler's message passes through the maps above the button before it is compared, so
        // this checks what the pane would receive.
        EXPECT_EQ(close->sent<EqFiltersMessage>(close->node->on_press()),
                  EqFiltersMessage(eq_filters::DismissImportReport{}));
    }
}

TEST(IconButton, AFaintWhiteSquareGreyWhileHovered) {
    const ui::Color glyph{0.8F, 0.2F, 0.1F, 1.0F};
    const ViewTree tree(
        icon_button<FirEditorMessage>("\u2715", glyph, 21, FirEditorMessage(fir::Clear{})));
    const auto* b = button(tree, "\u2715");
    ASSERT_NE(b, nullptr);
    // The style is a function of theme and status, and it has to be set before it can be called
    // below.
    ASSERT_TRUE(static_cast<bool>(b->node->button_style));
    const ui::Theme theme;
    const auto idle = b->node->button_style(theme, ui::WidgetStatus::Idle);
    EXPECT_EQ(idle.background, (ui::Color{1.0F, 1.0F, 1.0F, 0.1F}));
    EXPECT_EQ(idle.text, glyph);
    EXPECT_EQ(idle.radius, 2);
    // Hovering replaces the see-through white with an opaque grey; 0.313726 is 80/255 to six
    // decimals.
    EXPECT_EQ(b->node->button_style(theme, ui::WidgetStatus::Hovered).background,
              (ui::Color{0.313726F, 0.313726F, 0.313726F, 1.0F}));
}

TEST(FirEditorCard, ApplyIsTheGreenConfirmingButton) {
    auto e = fir_editor_from({{0.5f}, true});
    // One tap differs from the stored one and fits the limit of 10, so there is a change to apply.
    e.working = std::vector<double>{0.25};
    const ViewTree tree(fir_editor_card(e, false, 10));
    const auto* apply = button(tree, "Apply");
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(static_cast<bool>(apply->node->button_style));
    const ui::Theme theme;
    // Every status is compared with the shared confirm style, so Apply cannot drift from it in
    // just one of them.
    for (const auto status :
         {ui::WidgetStatus::Idle, ui::WidgetStatus::Hovered, ui::WidgetStatus::Disabled})
        EXPECT_EQ(apply->node->button_style(theme, status),
                  screen::modal::confirm_button_style(theme, status));
}

TEST(FirEditorCard, ButtonsFollowTheEditorState) {
    struct Case {
        const char* name;
        std::string edit;
        bool undo;
        bool apply;
    };
    // The stored list is 0.5, 0.25 and the limit is 2 taps. Typing the same values again is no
    // change, so there is nothing to undo or apply. Changing 0.25 to 0.3 allows both. Three taps
    // can be undone but are over the limit, so they cannot be applied.
    const Case cases[] = {
        {"as stored", "0.5\n0.25", false, false},
        {"typed a new list", "0.5\n0.3", true, true},
        {"typed too many", "1\n2\n3", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = fir_editor_from({{0.5f, 0.25f}, true});
        bool open = false;
        // The text goes in through the editor's update, as typing does, instead of setting the
        // working list by hand as the tests above do.
        FirEditorContext context{nullptr, open, [] { return app::ToastId{}; }};
        (void)fir_editor_update(e, fir::Edit{c.edit}, context);
        const ViewTree tree(fir_editor_card(e, false, 2));
        // Undo is left out of the card when there is nothing to undo, unlike Apply, which stays
        // and only loses its handler.
        EXPECT_EQ(button(tree, "Undo Changes") != nullptr, c.undo);
        const auto* apply = button(tree, "Apply");
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(static_cast<bool>(apply->node->on_press), c.apply);
        if (c.apply) {
            EXPECT_EQ(apply->sent<FirEditorMessage>(apply->node->on_press()),
                      FirEditorMessage(fir::Apply{}));
        }
        const auto* import = button(tree, "Import...");
        ASSERT_NE(import, nullptr);
        EXPECT_EQ(import->sent<FirEditorMessage>(import->node->on_press()),
                  FirEditorMessage(fir::Import{}));
        EXPECT_EQ(button(tree, "Clear Filter")->tip,
                  "Remove the current filter from this channel.");
        // The card's second argument decides whether the enable box is drawn; it is false here and
        // true for the empty editor below.
        EXPECT_TRUE(tree.of_kind(Kind::Checkbox).empty());
        // The card's actions wear the toolkit's buttons, as the EQ pane's
        // do, never the platform's light default.
        const ui::Theme theme;
        for (const char* label : {"Undo Changes", "Clear Filter", "Import..."}) {
            const auto* b = button(tree, label);
            // Undo Changes is missing in the "as stored" case, so a missing button is skipped
            // here; the checks above cover which ones must exist.
            if (!b)
                continue;
            ASSERT_TRUE(static_cast<bool>(b->node->button_style)) << label;
            for (const auto status :
                 {ui::WidgetStatus::Idle, ui::WidgetStatus::Hovered, ui::WidgetStatus::Disabled})
                EXPECT_EQ(b->node->button_style(theme, status), ui::primary_button(theme, status))
                    << label;
        }
    }
    // With no stored taps there is nothing to clear, so Clear Filter is drawn without a handler.
    // Unticking the one check box sends the new state, false.
    auto empty = fir_editor_from({{}, true});
    const ViewTree tree(fir_editor_card(empty, true, 10));
    EXPECT_FALSE(button(tree, "Clear Filter")->node->on_press);
    const auto boxes = tree.of_kind(Kind::Checkbox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->sent<FirEditorMessage>(boxes[0]->node->on_toggle(false)),
              FirEditorMessage(fir::SetEnabled{false}));
}

TEST(EqPaneStrip, NewFilterCardChoiceAndBiquadLimit) {
    // 63 filters of one biquad each leave room for exactly one more under the limit of 64.
    auto editor = eq_filters_editor_from(
        std::vector<dsp::EqFilter>(63, dsp::EqFilter(dsp::eq::Peak{true, 1000, 0, 1000})));
    // No type is chosen yet, so the strip ends with the card that offers a choice or an import.
    const ViewTree choice(eq_filters_strip(editor, false, 64, std::nullopt));
    EXPECT_TRUE(choice.shows("Design a new filter:"));
    EXPECT_TRUE(choice.shows("New Filter"));
    const auto* import = button(choice, "Import...");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->sent<EqFiltersMessage>(import->node->on_press()),
              EqFiltersMessage(eq_filters::NewFilter{new_filter::Import{}}));
    // Card keys count from zero, so 62 is the last of the 63.
    EXPECT_NE(choice.keyed(eq_card_key(62)), nullptr);

    struct Case {
        EqFilterType type;
        std::uint8_t slope;
        bool can_add;
        std::string hint;
    };
    // A peak adds one biquad, 63 + 1 = 64, which just fits; its slope entry is unused. A high
    // shelf of slope 1 also adds one, but slope 2 adds two, giving the 65 in the hint.
    const Case cases[] = {
        {EqFilterType::Peak, 0, true, "Add filter"},
        {EqFilterType::HighShelf, 1, true, "Add filter"},
        {EqFilterType::HighShelf, 2, false,
         "Max number of biquads exceeded (proposed: 65; max : 64)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        editor.new_filter_type = c.type;
        editor.new_filter.high_shelf.slope = c.slope;
        const ViewTree tree(eq_filters_strip(editor, false, 64, std::nullopt));
        const auto* add = button(tree, "+");
        ASSERT_NE(add, nullptr);
        // The hint is the tooltip around the button, which tells the user why it is disabled when
        // the limit is passed.
        EXPECT_EQ(add->tip, c.hint);
        EXPECT_EQ(static_cast<bool>(add->node->on_press), c.can_add);
    }

    // A coefficient typed but not applied holds the new filter back.
    editor.new_filter_type = EqFilterType::AllPass;
    filter_import::edit_coefficient(editor.new_filter.all_pass.first_order_a1, "0.5");
    EXPECT_TRUE(new_filter_has_pending_coefficients(editor));
    const ViewTree pending(eq_filters_strip(editor, false, 64, std::nullopt));
    // The button is still drawn, only without a handler, so the lookup itself must succeed.
    EXPECT_FALSE(button(pending, "+")->node->on_press);
}

TEST(EqPaneStrip, NoFiltersAndCardMessagesCarryTheirIndex) {
    auto editor = eq_filters_editor_from({});
    EXPECT_TRUE(ViewTree(eq_filters_strip(editor, false, 60, std::nullopt)).shows("No filters"));
    editor = eq_filters_editor_from(
        {dsp::eq::Peak{true, 1000, 0, 1000}, dsp::eq::Notch{true, 1000, 1000}});
    chart::EqStabilityReport report;
    report.rows.resize(1); // shorter than the rows: the second card gets none
    const ViewTree tree(eq_filters_strip(editor, false, 60, report));
    const auto removes = tree.with_text("\u2715");
    ASSERT_EQ(removes.size(), 2u);
    // The second card is pressed because an index stuck at zero would go unnoticed on the first.
    // Its card works the same without a stability row.
    EXPECT_EQ(removes[1]->sent<EqFiltersMessage>(removes[1]->node->on_press()),
              EqFiltersMessage(eq_filters::Filter{1, filter_row::Remove{}}));
}

TEST(EqPaneNotice, DialogsByNotice) {
    // An empty notice means no dialog at all, so callers must check before using the result.
    EXPECT_FALSE(import_notice_dialog(std::monostate{}).has_value());
    const auto error = import_notice_dialog(filter_import::notice::Error{"Bad file"});
    ASSERT_TRUE(error.has_value());
    const ViewTree e(*error);
    EXPECT_TRUE(e.shows("Import Error"));
    EXPECT_TRUE(e.shows("Bad file"));
    const auto* ok = button(e, "Ok");
    ASSERT_NE(ok, nullptr);
    // Ok sends the same dismissal as the close button in the header.
    EXPECT_EQ(ok->sent<EqFiltersMessage>(ok->node->on_press()),
              EqFiltersMessage(eq_filters::DismissImportReport{}));
    const auto report =
        import_notice_dialog(filter_import::ImportReport{"Summary", {"\u2022 one", "\u2022 two"}});
    ASSERT_TRUE(report.has_value());
    const ViewTree r(*report);
    EXPECT_TRUE(r.shows("Warning"));
    EXPECT_TRUE(r.shows("Summary"));
    // Each skipped line is a text of its own, bullet included, since the lookup matches whole
    // texts only.
    EXPECT_TRUE(r.shows("\u2022 two"));
}

} // namespace
} // namespace merovane::filter_editor
