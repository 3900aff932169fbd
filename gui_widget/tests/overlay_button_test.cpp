// The overlay button: toggling on release, the pop-up's own presses,
// Escape and focus loss, placement, and the label slot's width.
#include "core_events.h"
#include "gui_widget/overlay_button.h"

#include <gtest/gtest.h>

namespace gui_widget::overlay_button_tests {
namespace {

using namespace testing;

const Limits wide{{0, 0}, {800, 600}, false};

struct Button {
    OverlayButtonRecord record;
    OverlayButtonState state;
    Box bounds;
    Box popup{100, 200, 150, 100};
    explicit Button(OverlayButtonRecord r = {}) : record(std::move(r)) {
        if (record.label.empty())
            record.label = "Select Device...";
        overlay_button_layout(state, record, wide, measurer);
        bounds = {100, 100, state.size.w, state.size.h};
    }
    // The pop-up sees the event first while open, then the button.
    Reaction send(const CoreEvent& e, bool content_captures = false) {
        Reaction out;
        if (state.is_open) {
            overlay_button_popup_before(state, e, at(e), popup);
            out = overlay_button_popup_after(state, record, e, content_captures, at(e), popup);
        }
        if (!out.captured)
            out.merge(overlay_button_update(state, record, e, at(e), bounds));
        return out;
    }
};

TEST(OverlayButton, TogglesOnRelease) {
    Button b;
    Reaction out = b.send(press(110, 110));
    EXPECT_FALSE(b.state.is_open);
    EXPECT_FALSE(out.captured);
    out = b.send(release(110, 110));
    EXPECT_TRUE(b.state.is_open);
    EXPECT_TRUE(out.captured);
    // On the button again: closes, not captured.
    (void)b.send(press(110, 110));
    out = b.send(release(110, 110));
    EXPECT_FALSE(b.state.is_open);
    EXPECT_FALSE(out.captured);
    // A release elsewhere while closed does nothing.
    out = b.send(release(600, 500));
    EXPECT_FALSE(b.state.is_open);
}

TEST(OverlayButton, PressesInsideThePopup) {
    Button b;
    (void)b.send(release(110, 110));
    // Press inside, drag out, release: stays open, nothing closes.
    (void)b.send(press(150, 250));
    Reaction out = b.send(release(600, 500));
    EXPECT_TRUE(b.state.is_open);
    EXPECT_FALSE(b.state.press_in_popup);
    // Press outside, release on empty space inside: stays open, captured.
    (void)b.send(press(600, 500));
    out = b.send(release(150, 250));
    EXPECT_TRUE(b.state.is_open);
    EXPECT_TRUE(out.captured);
    // Release outside after a press outside: closes.
    (void)b.send(press(600, 500));
    (void)b.send(release(600, 500));
    EXPECT_FALSE(b.state.is_open);
}

TEST(OverlayButton, ContentClicksCloseOnlyWhenAsked) {
    for (const bool close : {false, true}) {
        OverlayButtonRecord r;
        r.close_on_content_click = close;
        Button b(r);
        (void)b.send(release(110, 110));
        (void)b.send(press(150, 250));
        (void)b.send(release(150, 250), /*content_captures=*/true);
        EXPECT_EQ(b.state.is_open, !close);
    }
}

TEST(OverlayButton, EscapeAndFocusLoss) {
    Button b;
    Reaction out = b.send(escape());
    EXPECT_FALSE(out.captured); // closed: others see the key
    (void)b.send(release(110, 110));
    out = b.send(escape());
    EXPECT_TRUE(out.captured);
    EXPECT_FALSE(b.state.is_open);
    (void)b.send(release(110, 110));
    out = b.send(FocusLostEvent{});
    EXPECT_FALSE(b.state.is_open);
    EXPECT_FALSE(out.captured);
}

TEST(OverlayButton, PopupPlacementStaysInsideTheWindow) {
    struct Case {
        PopupSide side;
        PopupAlign align;
        Box button;
        Size content;
        Point at;
    };
    const Size window{800, 600};
    const Case cases[] = {
        {PopupSide::Below, PopupAlign::Start, {100, 100, 80, 30}, {150, 100}, {100, 130}},
        {PopupSide::Below, PopupAlign::Center, {100, 100, 80, 30}, {150, 100}, {65, 130}},
        {PopupSide::Below, PopupAlign::End, {100, 100, 80, 30}, {150, 100}, {30, 130}},
        {PopupSide::Above, PopupAlign::Start, {100, 400, 80, 30}, {150, 100}, {100, 300}},
        {PopupSide::Right, PopupAlign::Center, {100, 100, 80, 30}, {150, 100}, {180, 65}},
        // Above a button near the top: moved down so every item can be reached.
        {PopupSide::Above, PopupAlign::Start, {100, 50, 80, 30}, {150, 300}, {100, 0}},
        // Wider than the window: starts at its left edge.
        {PopupSide::Below, PopupAlign::Start, {100, 100, 80, 30}, {900, 100}, {0, 130}},
        // Past the right edge: moved left.
        {PopupSide::Below, PopupAlign::Start, {700, 100, 80, 30}, {150, 100}, {650, 130}},
    };
    for (const Case& c : cases) {
        OverlayButtonRecord r;
        r.popup_side = c.side;
        r.popup_align = c.align;
        EXPECT_EQ(overlay_button_popup_position(r, c.button, c.content, window), c.at);
    }
}

TEST(OverlayButton, LayoutKeepsItsWidthAcrossItsLabels) {
    OverlayButtonRecord r;
    r.label = "1 kHz";
    r.width_labels = {"20 Hz - 20 kHz", "100 Hz"};
    r.padding = {5, 8, 5, 8};
    r.spacing = 6;
    Button a(r);
    r.label = "20 Hz - 20 kHz";
    Button b(r);
    EXPECT_EQ(a.state.size, b.state.size);
    // 14 characters, the spacing, the 3-byte chevron, the padding.
    EXPECT_DOUBLE_EQ(a.state.size.w, 14 * 7.5 + 6 + 22.5 + 16);
    EXPECT_DOUBLE_EQ(a.state.chevron.x, 8 + 105 + 6);
    // No chevron: the label alone.
    r.show_chevron = false;
    Button c(r);
    EXPECT_DOUBLE_EQ(c.state.size.w, 105 + 16);
    // Outside the viewport nothing is drawn.
    EXPECT_TRUE(
        overlay_button_paint(c.state, c.record, Theme::dark(), c.bounds, {0, 0, 50, 50}).empty());
    // Open shows the upward chevron.
    Button d;
    (void)d.send(release(110, 110));
    const PaintList p =
        overlay_button_paint(d.state, d.record, Theme::dark(), d.bounds, {0, 0, 800, 600});
    EXPECT_EQ(std::get<TextOp>(p.back()).text, "\xEF\x84\x86"); // U+F106
}

} // namespace
} // namespace gui_widget::overlay_button_tests
