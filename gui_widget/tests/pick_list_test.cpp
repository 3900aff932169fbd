// The pick list: field geometry, truncation, opening and closing, choosing,
// the wheel, status redraws and the placement of the open list.
#include "core_events.h"
#include "gui_widget/pick_list.h"

#include <gtest/gtest.h>

namespace gui_widget::pick_list_tests {
namespace {

using namespace testing;

// 7.5 px per byte at 15 px; the 3-byte handle glyph is 22.5 px wide.
const Limits wide{{0, 0}, {600, 400}, false};

PickListRecord rates(std::optional<int> selected, std::vector<int> options = {48, 96, 192}) {
    PickListRecord r = make_pick_list<int>(
        std::move(options), selected, [](int v) { return std::to_string(v) + " kHz"; },
        [](int v) { return std::any(v); });
    r.on_open = std::string("open");
    r.on_close = std::string("close");
    return r;
}

struct Field {
    PickListRecord record;
    PickListState state;
    Box bounds;
    explicit Field(PickListRecord r, Limits l = wide, Point at = {100, 100})
        : record(std::move(r)) {
        pick_list_layout(state, record, l, measurer);
        bounds = {at.x, at.y, state.size.w, state.size.h};
        pick_list_list_layout(state, record, bounds, {800, 600});
    }
    Reaction send(const CoreEvent& e) {
        Reaction out = pick_list_update(state, record, e, at(e), bounds);
        pick_list_list_layout(state, record, bounds, {800, 600});
        return out;
    }
};

TEST(PickList, ShrinkFieldFitsTheWidestOptionAndTheHandle) {
    Field f(rates(96));
    // "192 kHz" is 52.5 wide: 52.5 + 8 + 22.5 plus 10 each side.
    EXPECT_DOUBLE_EQ(f.state.size.w, 103);
    EXPECT_DOUBLE_EQ(f.state.size.h, 19.5 + 10);
    EXPECT_DOUBLE_EQ(f.state.menu_width, 103);
    EXPECT_EQ(f.state.displayed.text(), "96 kHz");
    EXPECT_EQ(f.state.handle_area, (Box{103 - 22.5 - 10, 5, 22.5, 19.5}));
    // No options: 8 + handle + padding.
    Field none(rates(std::nullopt, {}));
    EXPECT_DOUBLE_EQ(none.state.size.w, 8 + 22.5 + 20);
}

TEST(PickList, AMinimumWidthWidensAShrinkFieldButNeverCutsItsText) {
    // 103 px is what "192 kHz" and the handle need.
    struct Case {
        double min_width;
        double width;
    };
    for (const Case c : {Case{0, 103}, Case{100, 103}, Case{150, 150}}) {
        SCOPED_TRACE(c.min_width);
        PickListRecord r = rates(192);
        r.min_width = c.min_width;
        Field f(std::move(r));
        EXPECT_DOUBLE_EQ(f.state.size.w, c.width);
        EXPECT_EQ(f.state.displayed.text(), "192 kHz");
    }
}

TEST(PickList, ANarrowFieldCutsItsTextAndWidensTheList) {
    PickListRecord r = make_pick_list<std::string>(
        {"Left, front speaker", "Right"}, std::string("Left, front speaker"),
        [](const std::string& s) { return s; }, [](const std::string& s) { return std::any(s); });
    r.width = ui::Length::fixed(150);
    Field f(r);
    // Inner width 130, available 130 - 22.5 - 8 = 99.5; "..." is 22.5, so the
    // cut lies at 99.5 - 28.125 = 71.375, in the tenth character: the text
    // keeps the nine before it; no character is split.
    EXPECT_EQ(f.state.displayed.text(), "Left, fro...");
    EXPECT_DOUBLE_EQ(f.state.menu_width, 19 * 7.5 + 20);

    // A cut just after a comma and a space keeps the word before the comma.
    r.options = {"Left, right", "x"};
    r.selected_text = "Left, right";
    r.width = ui::Length::fixed(115);
    Field g(r);
    EXPECT_EQ(g.state.displayed.text(), "Left...");

    // Only the width changes: the cut text is made again for it.
    r.width = ui::Length::fixed(400);
    pick_list_layout(g.state, r, wide, measurer);
    EXPECT_EQ(g.state.displayed.text(), "Left, right");
}

TEST(PickList, AFieldTextNotInTheListNeverRunsUnderTheHandle) {
    // The options fit, but the placeholder is wider than they are.
    PickListRecord r = rates(std::nullopt);
    r.placeholder = "Choose a sampling rate";
    Field f(r);
    EXPECT_DOUBLE_EQ(f.state.menu_width, f.state.size.w);
    EXPECT_NE(f.state.displayed.text(), "Choose a sampling rate");
    EXPECT_LE(f.state.displayed.width(), f.state.size.w - 20 - 22.5 - 8);
    EXPECT_EQ(f.state.displayed.text().substr(f.state.displayed.text().size() - 3), "...");
}

TEST(PickList, PressOpensAndCloses) {
    Field f(rates(96));
    Reaction out = f.send(press(110, 110));
    EXPECT_TRUE(f.state.is_open);
    EXPECT_EQ(f.state.menu.hovered, 1U);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<std::string>(out), "open");
    EXPECT_TRUE(out.captured);
    // A press on the field closes it and does not reopen it.
    out = f.send(press(110, 110));
    EXPECT_FALSE(f.state.is_open);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<std::string>(out), "close");
    // Outside, while open: closes with on_close only.
    (void)f.send(press(110, 110));
    out = f.send(press(700, 500));
    EXPECT_FALSE(f.state.is_open);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<std::string>(out), "close");
    // Outside while closed: nothing.
    out = f.send(press(700, 500));
    EXPECT_TRUE(out.published.empty());
    EXPECT_FALSE(out.captured);
}

TEST(PickList, ChoosingAnEntryPublishesOnlyItsMessage) {
    Field f(rates(96));
    (void)f.send(press(110, 110));
    const Box list = f.state.list.bounds;
    EXPECT_EQ(list.y, f.bounds.bottom()); // more room below
    const double third = list.y + 2.5 * f.state.list.entry_height;
    (void)f.send(move(list.x + 5, third));
    EXPECT_EQ(f.state.menu.hovered, 2U);
    const Reaction out = f.send(press(list.x + 5, third));
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 192);
    EXPECT_FALSE(f.state.is_open);
    EXPECT_TRUE(out.captured);
}

TEST(PickList, ListPlacement) {
    // Near the bottom it opens above, no taller than the room there.
    Field low(rates(96), wide, {100, 580});
    low.state.is_open = true;
    pick_list_list_layout(low.state, low.record, low.bounds, {800, 600});
    EXPECT_DOUBLE_EQ(low.state.list.bounds.bottom(), 580);
    // Near the right edge it is narrowed to the room right of the field.
    Field right(rates(96), wide, {750, 100});
    pick_list_list_layout(right.state, right.record, right.bounds, {800, 600});
    EXPECT_DOUBLE_EQ(right.state.list.bounds.w, 50);
    // Many options in a short window: the list scrolls.
    std::vector<int> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(i);
    Field tall(rates(3, many), wide, {100, 10});
    (void)tall.send(press(110, 20));
    EXPECT_DOUBLE_EQ(tall.state.list.bounds.h, 600 - tall.bounds.bottom());
    const Box l = tall.state.list.bounds;
    (void)tall.send(wheel(l.x + 5, l.y + 5, -3));
    EXPECT_GT(tall.state.menu.scroll, 0);
    const auto hit = tall.state.list.entry_at({l.x + 5, l.y + 1}, tall.state.menu.scroll);
    EXPECT_EQ(hit, 3U);
}

TEST(PickList, WheelSteps) {
    struct Case {
        std::optional<int> selected;
        double dy;
        std::optional<int> published;
    };
    const Case cases[] = {
        {std::nullopt, -1, 48},  {std::nullopt, 1, 192},
        {96, -1, 192},           {96, 1, 48},
        {192, -1, std::nullopt}, {48, 1, std::nullopt},
        {44, -1, std::nullopt},  {96, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Field f(rates(c.selected));
        f.state.focus_chosen = true;
        const Reaction out = f.send(wheel(110, 110, c.dy));
        EXPECT_TRUE(out.captured);
        if (c.published) {
            ASSERT_EQ(out.published.size(), 1U);
            EXPECT_EQ(message<int>(out), *c.published);
        } else {
            EXPECT_TRUE(out.published.empty());
        }
    }
    // A closed field without the focus leaves the wheel to the page.
    Field unfocused(rates(96));
    const Reaction passed = unfocused.send(wheel(110, 110, -1));
    EXPECT_FALSE(passed.captured);
    EXPECT_TRUE(passed.published.empty());
    // Pixel deltas are left to others.
    Field f(rates(96));
    f.state.focus_chosen = true;
    const Reaction px = f.send(wheel(110, 110, -30, false));
    EXPECT_FALSE(px.captured);
    EXPECT_TRUE(px.published.empty());
    // While open, over the field: steps and moves the highlight.
    (void)f.send(press(110, 110));
    const Reaction open = f.send(wheel(110, 110, -1));
    EXPECT_EQ(message<int>(open), 192);
    EXPECT_EQ(f.state.menu.hovered, 2U);
}

TEST(PickList, AStaleHighlightIsDroppedWhenTheOptionsShrink) {
    Field f(rates(192));
    (void)f.send(press(110, 110));
    EXPECT_EQ(f.state.menu.hovered, 2U);
    f.record = rates(48, {48});
    const Reaction out = f.send(move(110, 110));
    EXPECT_FALSE(f.state.menu.hovered);
    EXPECT_TRUE(out.published.empty());
    EXPECT_NO_FATAL_FAILURE((void)pick_list_list_paint(f.state, f.record, Theme::dark()));
}

TEST(PickList, StatusChangesAskForARedraw) {
    Field f(rates(96));
    // A fresh record has no stored status: nothing is asked.
    Reaction out = f.send(move(110, 110));
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::None);
    out = pick_list_update(f.state, f.record, frame(t0), Point{110, 110}, f.bounds);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::None);
    EXPECT_EQ(f.state.last_status->kind, PickListStatus::Kind::Hovered);
    out = f.send(move(500, 500));
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::NextFrame);
    (void)f.send(frame(t0)); // records Active: the pointer is away
    out = f.send(press(110, 110));
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::NextFrame);
}

TEST(PickList, PaintsFieldTextAndHandleInTheStyleTextColour) {
    Field f(rates(96));
    const PaintList p =
        pick_list_paint(f.state, f.record, Theme::dark(), f.bounds, {0, 0, 800, 600});
    ASSERT_EQ(p.size(), 3U);
    const PickListStyle style = pick_list_default_style(Theme::dark(), {});
    EXPECT_EQ(std::get<TextOp>(p[1]).text, "96 kHz");
    EXPECT_EQ(std::get<TextOp>(p[1]).color, style.text);
    EXPECT_EQ(std::get<TextOp>(p[2]).font.family, "icons");
    EXPECT_EQ(std::get<TextOp>(p[2]).text, "\xEE\xA0\x80"); // U+E800
}

} // namespace
} // namespace gui_widget::pick_list_tests
