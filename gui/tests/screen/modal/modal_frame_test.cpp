/*
 * Builds the shared pieces of a dialog as element trees and checks the resulting nodes: the
 * header, the frame around it, the button rows and the remaining-time text. A header goes into a
 * column and that column goes into the frame, so the frame test starts from a finished header.
 * Nodes are reached by key where they have one and otherwise by child position, which ties these
 * tests to the nesting of the rows. A simulated press returns the message a control would send,
 * and an empty result means that it sends nothing.
 */
#include "element_tree.h"
#include "gui/dialogs/dialog_buttons.h"
#include "gui/dialogs/modal_frame.h"
#include "gui/dialogs/remaining_time.h"

#include <gtest/gtest.h>
#include <limits>

namespace merovane::screen::modal {
namespace {

using namespace merovane::testing;

enum class FrameMessage { Close, Cancel, Confirm, Retry };
using E = ui::Elements<FrameMessage>;

// Borrowed pointers into the column's tree, not owners: they are good only while the column they
// were taken from is alive and its header is left in place.
struct Header {
    const Node* block;
    const Node* row;
    const Node* right_row;
};

// Expects the header to be the column's only child, so call it before pushing a body. The
// right-hand row sits one level deeper than the title, inside the third child of the header row.
// The at() calls throw on a missing child instead of reading past the end.
Header header_of(const ui::Element<FrameMessage>& column) {
    const Node& c = *column.node();
    EXPECT_EQ(c.children.size(), 1U);
    const Node* block = c.children.at(0).get();
    const Node* row = block->children.at(0).get();
    const Node* right = row->children.at(2)->children.at(0).get();
    return {block, row, right};
}

TEST(ModalHeader, PlainTitleHasRuleAndEmptyRightSide) {
    auto column = modal_header<FrameMessage>(E::column(), "Preferences");
    auto h = header_of(column);
    EXPECT_EQ(h.block->kind, Kind::Column);
    EXPECT_EQ(h.block->spacing, 12);
    ASSERT_EQ(h.block->children.size(), 2U);
    // Filler, title, right group: filler and right group share the spare width.
    ASSERT_EQ(h.row->children.size(), 3U);
    EXPECT_EQ(h.row->spacing, 0);
    EXPECT_EQ(h.row->align_y, ui::Align::Center);
    EXPECT_EQ(h.row->children[0]->width, ui::Length::fill());
    EXPECT_EQ(h.row->children[2]->width, ui::Length::fill());
    EXPECT_EQ(h.row->children[2]->align_x, ui::Align::End);
    // The right-hand row is there even with nothing in it, so the path that header_of walks is the
    // same for a bare title and for one with an indicator and a button.
    EXPECT_TRUE(h.right_row->children.empty());
    const Node* title = find_key(*column.node(), "modal-title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Preferences");
    EXPECT_EQ(title->text_size, 16);
    EXPECT_TRUE(title->bold);
    // It breaks between words only where the dialog is narrower than it.
    EXPECT_TRUE(title->wrap);
    EXPECT_EQ(h.row->children[1]->padding, (ui::Padding{5, 0, 5, 0}));
    // The rule: one pixel across the width in the opaque rule colour.
    const Node& rule = *h.block->children[1];
    EXPECT_EQ(rule.height, ui::Length::fixed(1));
    EXPECT_EQ(rule.width, ui::Length::fill());
    ASSERT_TRUE(rule.style.background);
    EXPECT_EQ(*rule.style.background, rule_color());
    EXPECT_EQ(rule.style.background->a, 1.0F);
    EXPECT_EQ(find_key(*column.node(), "modal-close"), nullptr);
    EXPECT_EQ(count_kind(*column.node(), Kind::Button), 0U);
}

// The header is put into an empty column and the body pushed afterwards, so the header is child 0
// and the body child 1. The returned column must still accept children for this to work.
TEST(ModalHeader, HeaderIsAppendedBelowWhatTheColumnHolds) {
    auto column = modal_header<FrameMessage>(E::column(), "Title");
    column.push(E::text("body"));
    ASSERT_EQ(column.node()->children.size(), 2U);
    EXPECT_EQ(column.node()->children[1]->text, "body");
}

TEST(ModalHeader, StateIndicatorShowsDotAndWord) {
    struct Case {
        bool on;
        const char* word;
        ui::Color dot;
    };
    for (const Case& c : {Case{true, "On", ui::Color::rgb8(49, 158, 112)},
                          Case{false, "Off", ui::Color::rgb8(216, 50, 30)}}) {
        SCOPED_TRACE(c.word);
        auto column =
            modal_header<FrameMessage>(E::column(), "Signal Generator", std::nullopt, c.on);
        const Node* indicator = find_key(*column.node(), "modal-state");
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->spacing, 6);
        ASSERT_EQ(indicator->children.size(), 2U);
        const Node& dot = *indicator->children[0];
        EXPECT_EQ(dot.width, ui::Length::fixed(10));
        EXPECT_EQ(dot.height, ui::Length::fixed(10));
        ASSERT_TRUE(dot.style.background);
        EXPECT_EQ(*dot.style.background, c.dot);
        // The largest float stands in for half the side, which would be 5 here, so the rounding
        // need not change when the size of the dot does.
        EXPECT_EQ(dot.style.radius, std::numeric_limits<float>::max());
        EXPECT_EQ(indicator->children[1]->text, c.word);
        // Compared exactly, without a tolerance, so the header has to reach this alpha by the same
        // float multiplication.
        EXPECT_EQ(indicator->children[1]->color->a, dialog_text_color().a * 0.7F);
        EXPECT_EQ(find_key(*column.node(), "modal-close"), nullptr);
    }
}

TEST(ModalHeader, CloseButtonComesAfterTheIndicatorAndSendsItsMessage) {
    // The last argument is false, which is not the same as leaving it out: false shows an "Off"
    // indicator, while the plain title above, made without it, has an empty right side.
    auto column =
        modal_header<FrameMessage>(E::column(), "Device Settings", FrameMessage::Close, false);
    auto h = header_of(column);
    ASSERT_EQ(h.right_row->children.size(), 2U);
    EXPECT_EQ(h.right_row->spacing, 10);
    EXPECT_EQ(h.right_row->children[0]->key, "modal-state");
    const Node& close = *h.right_row->children[1];
    EXPECT_EQ(close.key, "modal-close");
    EXPECT_EQ(close.text, "\u00d7");
    EXPECT_EQ(close.text_size, 20);
    EXPECT_EQ(close.padding, ui::Padding::xy(5, 10));
    EXPECT_EQ(press<FrameMessage>(&close), FrameMessage::Close);
    EXPECT_EQ(texts(*column.node()),
              (std::vector<std::string>{"Device Settings", "Off", "\u00d7"}));
}

TEST(ModalHeader, CloseGlyphFadesWhenHoveredOrDisabled) {
    const ui::Theme theme;
    const float base = close_button_style(theme, ui::WidgetStatus::Idle).text.a;
    struct Case {
        ui::WidgetStatus status;
        float factor;
    };
    for (const Case& c :
         {Case{ui::WidgetStatus::Idle, 1.0F}, Case{ui::WidgetStatus::Pressed, 1.0F},
          Case{ui::WidgetStatus::Hovered, 0.8F}, Case{ui::WidgetStatus::Disabled, 0.5F}}) {
        // The expected alpha is a factor of the idle one, so the theme may change its text colour
        // without touching this table. Pressed goes back to full strength; only hovering and
        // disabling fade the glyph.
        const auto s = close_button_style(theme, c.status);
        EXPECT_FALSE(s.background);
        EXPECT_EQ(s.border_width, 0);
        EXPECT_FLOAT_EQ(s.text.a, base * c.factor);
    }
}

TEST(ModalFrame, PanelTakesItsWidthOrTheWindowsPaddingAndItsId) {
    auto framed = modal_frame<FrameMessage>(modal_header<FrameMessage>(E::column(), "About"), 450);
    const Node& f = *framed.node();
    EXPECT_EQ(f.kind, Kind::Container);
    EXPECT_EQ(f.key, "modal-frame");
    // As wide as asked, or as the window allows where it is narrower.
    EXPECT_EQ(f.width, ui::Length::fill());
    EXPECT_EQ(f.max_width, 450);
    EXPECT_EQ(f.height, ui::Length::shrink());
    EXPECT_EQ(f.padding, ui::Padding::all(24));
    EXPECT_EQ(f.style, frame_style());
    // The style was just compared with frame_style() as a whole. The literal radius and border
    // also catch a change made inside frame_style() itself, which that comparison would let
    // through.
    EXPECT_EQ(f.style.radius, 10);
    EXPECT_EQ(f.style.border_width, 0);
    // The column spans the panel: a shrunk one kept the header rule and the
    // centred buttons to the width of the widest text.
    ASSERT_EQ(f.children.size(), 1U);
    EXPECT_EQ(f.children[0]->width, ui::Length::fill());
    ASSERT_TRUE(f.style.background);
    // The weak shade is darker than the text and lighter than black.
    EXPECT_GT(f.style.background->r, 0.0F);
    EXPECT_LT(f.style.background->r, dialog_text_color().r);
}

TEST(DialogButtons, CancelComesFirstAndBothShareOneWidth) {
    // Two widths show that the minimum width comes from the argument and is not fixed in the row.
    for (double width : {67.0, 100.0}) {
        auto row = cancel_confirm_row<FrameMessage>(
            FrameMessage::Cancel, "Apply", FrameMessage::Confirm, width, ConfirmLook::ChangesUnit);
        // The buttons lie one level down: the outer element holds a single inner row, and that row
        // holds Cancel and then the confirming button.
        const Node& inner = *row.node()->children.at(0);
        EXPECT_EQ(inner.spacing, 64);
        ASSERT_EQ(inner.children.size(), 2U);
        EXPECT_EQ(inner.children[0]->text, "Cancel");
        EXPECT_EQ(inner.children[1]->text, "Apply");
        for (const auto& b : inner.children)
            EXPECT_EQ(b->min_width, width);
        EXPECT_EQ(press<FrameMessage>(inner.children[0].get()), FrameMessage::Cancel);
        EXPECT_EQ(press<FrameMessage>(inner.children[1].get()), FrameMessage::Confirm);
        EXPECT_EQ(inner.children[1]->button_style(ui::Theme{}, ui::WidgetStatus::Idle).background,
                  ui::Color::rgb8(49, 158, 112));
    }
}

TEST(DialogButtons, ConfirmWithoutMessageIsDisabled) {
    auto row = cancel_confirm_row<FrameMessage>(FrameMessage::Cancel, "Save", std::nullopt, 67);
    const Node& confirm = *row.node()->children.at(0)->children.at(1);
    EXPECT_FALSE(confirm.enabled);
    EXPECT_EQ(press<FrameMessage>(&confirm), std::nullopt);
}

TEST(DialogButtons, Looks) {
    const ui::Theme theme;
    EXPECT_EQ(confirm_button_style(theme, ui::WidgetStatus::Hovered).background,
              ui::Color::rgb8(47, 173, 120));
    // The pressed colour equals the idle colour that the row test above expects for a
    // unit-changing button, so hovering alone brightens it.
    EXPECT_EQ(confirm_button_style(theme, ui::WidgetStatus::Pressed).background,
              ui::Color::rgb8(49, 158, 112));
    EXPECT_EQ(confirm_button_style(theme, ui::WidgetStatus::Idle).text,
              ui::Color::rgb8(255, 255, 255));
    EXPECT_EQ(confirm_button_style(theme, ui::WidgetStatus::Idle).radius, 2);
    EXPECT_EQ(danger_button_style(theme, ui::WidgetStatus::Idle).background, theme.danger);
    EXPECT_EQ(plain_button_style(theme, ui::WidgetStatus::Idle),
              ui::primary_button(theme, ui::WidgetStatus::Idle));
}

TEST(DialogButtons, RetryIsNarrowAndCentred) {
    auto r = retry_button<FrameMessage>(FrameMessage::Retry);
    EXPECT_EQ(r.node()->width, ui::Length::fill());
    EXPECT_EQ(r.node()->align_x, ui::Align::Center);
    const Node* b = find_key(*r.node(), "retry");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, "Retry");
    EXPECT_EQ(b->min_width, 67);
    EXPECT_EQ(press<FrameMessage>(b), FrameMessage::Retry);
}

TEST(RemainingTime, Table) {
    struct Case {
        std::uint64_t s;
        std::uint32_t ns;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Almost done"},
        {0, 500'000'000, "Almost done"},
        {0, 500'000'001, "About 1 second remaining"},
        {1, 0, "About 1 second remaining"},
        {1, 200'000'000, "About 2 seconds remaining"},
        {2, 0, "About 2 seconds remaining"},
        {89, 0, "About 89 seconds remaining"},
        {89, 10'000'000, "About 2 minutes remaining"},
        {90, 0, "About 2 minutes remaining"},
        {120, 0, "About 2 minutes remaining"},
        {121, 0, "About 3 minutes remaining"},
        {3600, 0, "About 60 minutes remaining"},
        {std::numeric_limits<std::uint64_t>::max(), 0,
         "About 307445734561825861 minutes remaining"},
    };
    // Up to half a second reads "Almost done". Above that the time is rounded up to whole seconds,
    // and from 90 on up to whole minutes: 89.01 s becomes 90 and so 2 minutes, 121 s becomes 3.
    // The largest input leaves 15 s over after dividing by 60 and still rounds up, so adding 59
    // before the division would overflow and give a wrong text.
    for (const Case& c : cases)
        EXPECT_EQ(format_remaining_time(c.s, c.ns), c.text) << c.s << "s " << c.ns << "ns";
}

} // namespace
} // namespace merovane::screen::modal
