// The menu bar and its list: geometry, opening on press, switching on hover,
// items, outside presses and scrolling.
#include "core_events.h"
#include "gui_widget/menu.h"

#include <gtest/gtest.h>

namespace gui_widget::menu_tests {
namespace {

using namespace testing;

MenuRecord app_menu() {
    MenuRecord r;
    r.entries = {
        {"File",
         {{false, "Preferences", {}, std::any(1)},
          MenuItem::make_separator(),
          {false, "Exit", {}, std::any(2)}}},
        {"View",
         {{false, "Zoom In", "Ctrl + =", {}}, {false, "Zoom Out", "Ctrl + -", std::any(4)}}},
        {"Help", {{false, "About", {}, std::any(5)}}},
    };
    r.on_toggle = [](bool open) { return std::any(open ? 100 : 101); };
    return r;
}

struct Bar {
    MenuRecord record = app_menu();
    MenuState state;
    Box bounds;
    Size window{800, 600};
    Bar() {
        menu_layout(state, record, {{0, 0}, {800, 600}, false}, measurer);
        bounds = {0, 0, state.size.w, state.size.h};
    }
    Reaction send(const CoreEvent& e) {
        Reaction out = menu_update(state, record, e, at(e), bounds);
        menu_list_layout(state, record, bounds, window, measurer);
        return out;
    }
};

TEST(Menu, BarGeometry) {
    Bar b;
    ASSERT_EQ(b.state.entry_slots.size(), 3U);
    EXPECT_EQ(b.state.entry_slots[0], (Box{0, 4, 50, 29.5}));
    EXPECT_EQ(b.state.entry_slots[1], (Box{50, 4, 50, 29.5}));
    EXPECT_DOUBLE_EQ(b.state.size.h, 29.5 + 8);
    EXPECT_DOUBLE_EQ(b.state.size.h, menu_bar_height);
    EXPECT_DOUBLE_EQ(b.state.size.w, 800);
    MenuState empty;
    menu_layout(empty, {}, {{0, 3}, {800, 600}, false}, measurer);
    EXPECT_EQ(empty.size, (Size{800, 11}));
}

TEST(Menu, PressOpensAPressOnAnyEntryCloses) {
    Bar b;
    Reaction out = b.send(press(10, 10));
    EXPECT_EQ(b.state.open_entry, 0U);
    EXPECT_TRUE(out.captured);
    EXPECT_EQ(message<int>(out), 100);
    // The list lies below the entry: 250 wide, items from 3 px down.
    const MenuListState& l = b.state.list;
    EXPECT_EQ(l.bounds, (Box{0, 33.5, 250, 3 + 29.5 + 11 + 29.5 + 3}));
    EXPECT_EQ(l.items[1], (Box{0, 33.5 + 32.5, 250, 11}));
    // Hover over "View" switches without a message.
    out = b.send(move(60, 10));
    EXPECT_EQ(b.state.open_entry, 1U);
    EXPECT_TRUE(out.published.empty());
    // A press on "View" closes rather than switches.
    out = b.send(press(60, 10));
    EXPECT_FALSE(b.state.open_entry);
    EXPECT_EQ(message<int>(out), 101);
    // A second press on "File" after opening it closes it.
    (void)b.send(press(10, 10));
    (void)b.send(press(10, 10));
    EXPECT_FALSE(b.state.open_entry);
}

TEST(Menu, Items) {
    Bar b;
    (void)b.send(press(10, 10));
    const MenuListState& l = b.state.list;
    // The separator and the padding: captured, nothing else.
    Reaction out = b.send(press(20, l.items[1].y + 3));
    EXPECT_TRUE(out.captured);
    EXPECT_TRUE(out.published.empty());
    EXPECT_EQ(b.state.open_entry, 0U);
    out = b.send(press(20, l.bounds.y + 1));
    EXPECT_TRUE(out.captured);
    EXPECT_EQ(b.state.open_entry, 0U);
    // "Exit" publishes its message, then the toggle's false.
    out = b.send(press(20, l.items[2].y + 5));
    ASSERT_EQ(out.published.size(), 2U);
    EXPECT_EQ(message<int>(out, 0), 2);
    EXPECT_EQ(message<int>(out, 1), 101);
    EXPECT_FALSE(b.state.open_entry);

    // A disabled item neither closes nor publishes; the shortcut is dimmer.
    (void)b.send(press(60, 10));
    out = b.send(press(70, b.state.list.items[0].y + 5));
    EXPECT_TRUE(out.published.empty());
    EXPECT_EQ(b.state.open_entry, 1U);
    const PaintList p = menu_list_paint(b.state, b.record, {1, 1, 1, 1});
    std::vector<TextOp> texts;
    for (const PaintOp& op : p)
        if (const auto* t = std::get_if<TextOp>(&op))
            texts.push_back(*t);
    ASSERT_EQ(texts.size(), 4U);
    EXPECT_FLOAT_EQ(texts[0].color.a, 0.75F);         // "Zoom In", disabled
    EXPECT_FLOAT_EQ(texts[1].color.a, 0.75F * 0.75F); // its shortcut
    EXPECT_FLOAT_EQ(texts[2].color.a, 1.0F);          // "Zoom Out"
    EXPECT_FLOAT_EQ(texts[3].color.a, 0.75F);         // "Ctrl + -"
    EXPECT_DOUBLE_EQ(texts[3].box.right(), 50 + 250 - 10);
}

TEST(Menu, AnOutsidePressClosesUncaptured) {
    Bar b;
    (void)b.send(press(10, 10));
    const Reaction out = b.send(press(600, 400));
    EXPECT_FALSE(out.captured);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 101);
    EXPECT_FALSE(b.state.open_entry);
}

TEST(Menu, NarrowAndShortWindows) {
    Bar b;
    b.window = {120, 600};
    (void)b.send(press(60, 10));
    EXPECT_DOUBLE_EQ(b.state.list.bounds.w, 70);
    // A long list in a short window is given the room below and scrolls so
    // that every item can be reached.
    for (int i = 0; i < 30; ++i)
        b.record.entries[2].items.push_back({false, "Item", {}, std::any(10 + i)});
    b.window = {800, 300};
    (void)b.send(press(60, 10));
    (void)b.send(press(110, 10));
    const MenuListState& l = b.state.list;
    EXPECT_DOUBLE_EQ(l.bounds.bottom(), 300);
    EXPECT_GT(l.max_scroll(), 0);
    (void)b.send(wheel(120, 200, -100));
    EXPECT_DOUBLE_EQ(l.scroll, l.max_scroll());
    const Box last = l.items.back().translated(0, -l.scroll);
    EXPECT_LE(last.bottom(), l.bounds.bottom());
    const Reaction out = b.send(press(120, last.y + 5));
    EXPECT_EQ(message<int>(out, 0), 39);
}

TEST(Menu, EntriesThatVanishClearTheirIndices) {
    Bar b;
    (void)b.send(press(110, 10));
    EXPECT_EQ(b.state.open_entry, 2U);
    b.record.entries.pop_back();
    menu_layout(b.state, b.record, {{0, 0}, {800, 600}, false}, measurer);
    EXPECT_FALSE(b.state.open_entry);
    EXPECT_FALSE(b.state.hovered_entry);
}

} // namespace
} // namespace gui_widget::menu_tests
