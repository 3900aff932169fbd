/*
 * Checks the element tree that the telemetry view builds, without drawing it. The helpers walk the
 * tree and collect nodes by kind, and the tests compare their texts, colours, spacing and order.
 * Most input takes the real path: unit_with_frame() makes a unit from hand-built bytes,
 * telemetry_page_content() picks the content and telemetry_page_view() turns it into elements. The
 * null unit, the sidebar style, the colour roles and single rows are tested directly.
 */
#include "gui/screen/telemetry/telemetry_view.h"
#include "screen/telemetry/telemetry_frames.h"

#include <any>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::screen::telemetry {
namespace {

using Node = ui::detail::Node;
using Kind = ui::detail::Kind;

// A parent is visited before its children and the children in order, so lists made with this
// follow the order on the page. The position checks further down depend on that.
void walk(const Node& n, const std::function<void(const Node&)>& visit) {
    visit(n);
    for (const auto& c : n.children)
        walk(*c, visit);
}

// The pointers lead into the element's own tree, so the element must outlive them; the tests keep
// the view in a local variable for this.
std::vector<const Node*> nodes_of(const PageElement& e, Kind kind) {
    std::vector<const Node*> out;
    walk(*e.node(), [&](const Node& n) {
        if (n.kind == kind)
            out.push_back(&n);
    });
    return out;
}

std::vector<std::string> texts(const PageElement& e) {
    std::vector<std::string> out;
    for (const Node* n : nodes_of(e, Kind::Text))
        out.push_back(n->text);
    return out;
}

// Gives the first exact match or null, so callers assert on the result before they use it.
const Node* text_node(const PageElement& e, std::string_view text) {
    for (const Node* n : nodes_of(e, Kind::Text))
        if (n->text == text)
            return n;
    return nullptr;
}

bool contains(const std::vector<std::string>& all, std::string_view text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The record and the link status come from the same bytes, as after a real poll. The length must
// be one that decodes, since value() is called after a check that does not stop the function.
TelemetryUnitData unit_with_frame(std::size_t length, const testing::FrameFields& fields = {}) {
    TelemetryUnitData unit;
    unit.unit.serial = dsp_protocol::SerialNumber{0x0123456789ABCDEFULL};
    unit.unit.model = dsp_protocol::Model::Kestavo8;
    const auto frame = testing::make_frame(length, fields);
    unit.record = std::make_shared<const TelemetryRecord>(telemetry_record_from(frame));
    auto decoded = dsp_protocol::parse_dsp_poll_data(frame);
    EXPECT_TRUE(decoded.has_value());
    unit.link.last_response_length = length;
    unit.link.frame_status = decoded.value().status;
    unit.link.uart = decoded.value().data.uart;
    unit.link.successful_polls = 7;
    return unit;
}

TEST(TelemetryView, WithoutAUnitShowsOnlyTheNoUnitText) {
    const auto view = telemetry_view(nullptr, FaultCounterBaseline{}, TelemetryPage::Wire);
    EXPECT_EQ(texts(view), (std::vector<std::string>{std::string(no_telemetry_unit_text)}));
    // No buttons means that the sidebar is left out too, not just the page.
    EXPECT_TRUE(nodes_of(view, Kind::Button).empty());
    const Node& root = *view.node();
    EXPECT_EQ(root.align_x, ui::Align::Center);
    EXPECT_EQ(root.align_y, ui::Align::Center);
    // Unwrapped: a wrapped text would fill the width and start at the left.
    ASSERT_EQ(root.children.size(), 1U);
    EXPECT_FALSE(root.children[0]->wrap);
    EXPECT_NE(root.children[0]->width, ui::Length::fill());
}

TEST(TelemetryView, FrameHasHeaderAndSidebarThatSendsPageBytes) {
    const auto unit = unit_with_frame(104);
    const auto view = telemetry_view(&unit, FaultCounterBaseline{}, TelemetryPage::Wire);
    EXPECT_EQ(texts(view).front(), telemetry_header_text(unit.unit));
    const auto buttons = nodes_of(view, Kind::Button);
    // Has to stop the test on a mismatch, because the loop uses the button's index to read
    // telemetry_pages.
    ASSERT_EQ(buttons.size(), telemetry_pages.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text, telemetry_pages[i].label);
        ASSERT_TRUE(buttons[i]->on_press);
        // A press gives the page's position in a std::any. The cast throws unless the held type is
        // exactly uint8_t, so sending an int or the enum itself would fail here.
        EXPECT_EQ(std::any_cast<std::uint8_t>(buttons[i]->on_press()), i);
        EXPECT_EQ(buttons[i]->padding, ui::Padding::xy(8, 12));
    }
}

TEST(TelemetryView, SidebarLooksFollowSelectionAndHover) {
    const TelemetryColors colors;
    using S = ui::WidgetStatus;
    const auto selected = sidebar_button_style(colors, true, S::Idle);
    ASSERT_TRUE(selected.background.has_value());
    EXPECT_FLOAT_EQ(selected.background->a, 0.05F);
    // Hovering leaves the selected button as it is. An unselected one gets a stronger tint, 0.075
    // against 0.05, and has no background when idle.
    EXPECT_EQ(sidebar_button_style(colors, true, S::Hovered), selected);
    const auto hovered = sidebar_button_style(colors, false, S::Hovered);
    ASSERT_TRUE(hovered.background.has_value());
    EXPECT_FLOAT_EQ(hovered.background->a, 0.075F);
    EXPECT_FALSE(sidebar_button_style(colors, false, S::Idle).background.has_value());
    EXPECT_EQ(selected.radius, 4);

    // The style the view hands the selected page's button is the selected look.
    const auto unit = unit_with_frame(104);
    const auto view = telemetry_view(&unit, FaultCounterBaseline{}, TelemetryPage::Board);
    const auto buttons = nodes_of(view, Kind::Button);
    // Buttons follow the order of telemetry_pages, where Board has index 5; button 0 stands for
    // the unselected ones.
    ASSERT_TRUE(buttons[5]->button_style && buttons[0]->button_style);
    EXPECT_EQ(buttons[5]->button_style(ui::Theme{}, S::Idle), selected);
    EXPECT_FALSE(buttons[0]->button_style(ui::Theme{}, S::Idle).background.has_value());
}

TEST(TelemetryView, RolesMapToThemeColours) {
    const TelemetryColors colors;
    EXPECT_EQ(colors.of(TextRole::Default), colors.text);
    // Muted is no colour of its own but the text colour with its alpha scaled to 70 %, so it
    // follows a change of the text colour.
    EXPECT_FLOAT_EQ(colors.of(TextRole::Muted).a, colors.text.a * 0.7F);
    EXPECT_EQ(colors.of(TextRole::Warning), colors.warning);
    EXPECT_EQ(colors.of(TextRole::Danger), colors.danger);
}

TEST(TelemetryView, WirePageBeforeAnyResponseEndsWithItsNote) {
    // With no record and no polls the page still shows its title and link rows, and the note
    // stands in for the dump at the end.
    TelemetryUnitData unit;
    const auto view = telemetry_page_view(telemetry_page_content(TelemetryPage::Wire, unit, {}),
                                          TelemetryColors{});
    const auto t = texts(view);
    EXPECT_EQ(t.front(), wire_section_title);
    EXPECT_EQ(t.back(), no_response_text);
    EXPECT_TRUE(contains(t, "Last successful response:"));
    const Node* note = text_node(view, no_response_text);
    ASSERT_NE(note, nullptr);
    // The default text colour is opaque, so the muted alpha comes out as 0.7 itself.
    EXPECT_FLOAT_EQ(note->color->a, 0.7F);
}

TEST(TelemetryView, DumpRegionsAreMonospaceAndMissingOnesAbsent) {
    // Five regions at 93 bytes, six at 104, seven at 110.
    for (std::size_t length : {93U, 104U, 110U}) {
        const auto unit = unit_with_frame(length);
        const auto page = wire_page(unit.link, unit.record.get());
        ASSERT_TRUE(page.dump.has_value());
        const auto view = poll_response_dump_view(*page.dump, TelemetryColors{});
        const auto columns = view.node()->children;
        // One column per region, in dump order, with the header above the bytes. The sizes must
        // match before the loop reads both lists with one index.
        ASSERT_EQ(columns.size(), page.dump->size()) << length;
        EXPECT_EQ(view.node()->spacing, 12);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Node& block = *columns[i];
            ASSERT_EQ(block.children.size(), 2U);
            EXPECT_EQ(block.spacing, 4);
            EXPECT_EQ(block.children[0]->text, (*page.dump)[i].header);
            if ((*page.dump)[i].hex) {
                // A hex row cannot wrap: it scrolls sideways in an area of its own.
                const Node& area = *block.children[1];
                EXPECT_EQ(area.kind, ui::detail::Kind::Scrollable);
                EXPECT_TRUE(area.horizontal_only);
                ASSERT_EQ(area.children.size(), 1U);
                EXPECT_EQ(area.children[0]->font_family, "monospace");
                EXPECT_EQ(area.children[0]->text, *(*page.dump)[i].hex);
            } else {
                // A region without bytes keeps its header and shows this word in place of the
                // scroll area.
                EXPECT_EQ(block.children[1]->text, "absent");
            }
        }
    }
}

TEST(TelemetryView, DangerValuesKeepTheirColour) {
    // A 94-byte response is of no known length: its length text is danger.
    auto unit = unit_with_frame(104);
    // Only the reported length changes; the record still comes from a complete 104-byte frame, so
    // the length text is what turns to danger.
    unit.link.last_response_length = 94;
    const TelemetryColors colors;
    const auto view =
        telemetry_page_view(telemetry_page_content(TelemetryPage::Wire, unit, {}), colors);
    // Found by its beginning, since the text goes on after these words. rfind with position 0 can
    // match only at the start of the string.
    const Node* length = nullptr;
    for (const Node* n : nodes_of(view, Kind::Text))
        if (n->text.rfind("94 bytes - expected", 0) == 0)
            length = n;
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->color, colors.danger);
}

TEST(TelemetryView, PagesWithoutDataShowTheirOwnText) {
    TelemetryUnitData unit; // no record, no generator state, no diagnostics
    const struct {
        TelemetryPage page;
        std::string_view text;
    } cases[] = {
        {TelemetryPage::DspHealth, no_decoded_telemetry_text},
        {TelemetryPage::AudioIo, no_decoded_telemetry_text},
        {TelemetryPage::SignalGenerator, no_generator_state_text},
        {TelemetryPage::Board, no_connect_summary_text},
    };
    for (const auto& c : cases) {
        const auto view =
            telemetry_page_view(telemetry_page_content(c.page, unit, {}), TelemetryColors{});
        // The text must stand alone, with no section title or empty rows beside it.
        EXPECT_EQ(texts(view), (std::vector<std::string>{std::string(c.text)}))
            << to_string(c.page);
    }
}

TEST(TelemetryView, DspHealthHasThreeSectionsAndCounterColumns) {
    const auto unit = unit_with_frame(104);
    const auto view = telemetry_page_view(
        telemetry_page_content(TelemetryPage::DspHealth, unit, {}), TelemetryColors{});
    const auto t = texts(view);
    // Position of the first exact match in page order, or t.size() when the text is not there.
    const auto at = [&](std::string_view s) {
        return std::find(t.begin(), t.end(), s) - t.begin();
    };
    EXPECT_LT(at("Cycle counters"), at("Temperature"));
    EXPECT_LT(at("Temperature"), at("Fault counters"));
    EXPECT_LT(at("Fault counters"), at(fault_counters_note));
    // Closes the chain: a position below t.size() means that the last text is present, and the
    // earlier ones, with smaller positions still, must then be present too.
    EXPECT_LT(at(fault_counters_note), static_cast<std::ptrdiff_t>(t.size()));
    EXPECT_EQ(view.node()->spacing, 16);
    // Each section title is semibold 16 px.
    const Node* title = text_node(view, "Temperature");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(title->text_size, 16);
}

TEST(TelemetryView, ProfileCostShowsItsSubHeadingsInOrder) {
    auto unit = unit_with_frame(104);
    // The two reasons differ so that each can be placed under its own heading; with the same text
    // twice, the search would find the first one both times.
    unit.estimates.draft = CostUnavailable::StillBeingRead;
    unit.estimates.on_device = CostUnavailable::NoDevice;
    const auto view = telemetry_page_view(
        telemetry_page_content(TelemetryPage::ProfileCost, unit, {}), TelemetryColors{});
    const auto t = texts(view);
    const auto at = [&](std::string_view s) {
        return std::find(t.begin(), t.end(), s) - t.begin();
    };
    EXPECT_EQ(t.front(), "Profile cost");
    EXPECT_LT(at("Draft, as edited"), at(to_string(CostUnavailable::StillBeingRead)));
    EXPECT_LT(at(to_string(CostUnavailable::StillBeingRead)), at("On device"));
    EXPECT_LT(at("On device"), at(to_string(CostUnavailable::NoDevice)));
    EXPECT_LT(at(to_string(CostUnavailable::NoDevice)), at("Measured"));
    // The measured cycles come from the frame, so they are shown although both estimates are
    // unavailable. The view adds a colon to row labels, and the exact search has to include it.
    EXPECT_LT(at("Measured"), at("Total cycles:"));
    EXPECT_LT(at("Total cycles:"), static_cast<std::ptrdiff_t>(t.size()));
}

TEST(TelemetryView, RowsHaveAFixedLabelCell) {
    const TelemetryColors colors;
    const auto row = telemetry_row(text_row("Locked", "Yes"), colors);
    const Node& r = *row.node();
    ASSERT_EQ(r.kind, Kind::Row);
    EXPECT_EQ(r.spacing, 12);
    ASSERT_EQ(r.children.size(), 2U);
    // One fixed width for the label cell lines up the values of successive rows. The cell is a
    // container around the text, hence the second children[0] below.
    EXPECT_EQ(r.children[0]->width, ui::Length::fixed(telemetry_label_width));
    EXPECT_EQ(r.children[0]->children[0]->text, "Locked:");

    TelemetryRow side{
        "Output 1", {{"-3.0 dBFS", TextRole::Default}, {"clipped", TextRole::Danger}}, true};
    // The true in the row above asks for its values side by side, so the value cell holds a nested
    // row with one child per value, each in the colour of its own role.
    const auto value = telemetry_row(side, colors).node()->children[1]->children[0];
    EXPECT_EQ(value->kind, Kind::Row);
    EXPECT_EQ(value->spacing, 12);
    EXPECT_EQ(value->children[1]->color, colors.danger);
    // The reading wraps in the room "clipped" leaves, so a long one never
    // widens the page past the window; the flag keeps its own width.
    EXPECT_EQ(value->width, ui::Length::fill());
    EXPECT_TRUE(value->children[0]->wrap);
    EXPECT_EQ(value->children[0]->width, ui::Length::fill());
    EXPECT_FALSE(value->children[1]->wrap);
}

} // namespace
} // namespace merovane::screen::telemetry
