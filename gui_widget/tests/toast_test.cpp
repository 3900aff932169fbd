// Toast cards (animations, layout, close glyph) and the toast layer
// (stacking, timers, pairing with the owner's list).
#include "core_events.h"
#include "gui_widget/toast.h"

#include <gtest/gtest.h>

namespace gui_widget::toast_tests {
namespace {

using namespace testing;

// The number goes into the first byte and value-initialisation zeroes the rest, so ids with
// different numbers differ and close_of can read the number back.
ToastId id(std::uint8_t n) {
    ToastId i{};
    i[0] = n;
    return i;
}

// Turns an id into its number as an int, so a test can tell from a published message which toast
// closed.
std::any close_of(const ToastId& i) {
    return static_cast<int>(i[0]);
}

// A card on its own, without a layer: its close message is 7 whatever the text, and its timeout is
// taken as given, without passing through toast_entry.
ToastCardRecord card(std::string text, ui::Duration timeout = 5s) {
    return {std::move(text), timeout, std::any(7)};
}

// Creates the state at t0 and then sets its clock by hand, so a test reads any instant of the
// animations without running frames up to it.
ToastCardState at_time(ToastCardRecord r, ui::Duration since) {
    ToastCardState s = toast_card_state(r, t0);
    s.now = t0 + since;
    return s;
}

TEST(ToastCard, FiveSecondTimeline) {
    const ToastCardRecord r = card("Saved");
    struct Case {
        ui::Duration t;
        double offset;
        double strip;
    };
    // The offset is -325 px at the start and half that after 100 ms. The strip grows 75 px a
    // second, so it reaches the full 300 px at 4 s, a second before the timeout. At 4100 ms the
    // card is at -162.5 again while the strip stays full.
    const Case cases[] = {
        {0ms, -325, 0}, {100ms, -162.5, 7.5},  {1s, 0, 75},  {2s, 0, 150},
        {4s, 0, 300},   {4100ms, -162.5, 300}, {5s, 0, 300},
    };
    for (const Case& c : cases) {
        ToastCardState s = at_time(r, c.t);
        const ToastCardLayout l = toast_card_layout(s, r, {800, 600}, measurer);
        EXPECT_NEAR(toast_card_offset(s), c.offset, 1e-9) << c.t.count();
        EXPECT_NEAR(l.strip.w, c.strip, 1e-9) << c.t.count();
        // A card laid out by itself starts at x 0 plus its offset; the 20 px gap from the window's
        // left appears only in the layer's layout.
        EXPECT_NEAR(l.card.x, c.offset, 1e-9);
    }
    // The strip's bottom corners round once it is full.
    PaintList after;
    // Four seconds is the first instant at which the strip is full. The strip is the last thing
    // painted, so the list's back() is its fill.
    ToastCardState full = at_time(r, 4s);
    toast_card_paint(after, full, toast_card_layout(full, r, {800, 600}, measurer), {1, 1, 1, 1});
    EXPECT_EQ(std::get<FillOp>(after.back()).radii, (Radii{0, 0, 3, 3}));
    // At 3 s the strip is 225 px of 300, so its right end is still inside the card and its corners
    // stay square.
    ToastCardState filling = at_time(r, 3s);
    PaintList mid;
    toast_card_paint(mid, filling, toast_card_layout(filling, r, {800, 600}, measurer),
                     {1, 1, 1, 1});
    EXPECT_EQ(std::get<FillOp>(mid.back()).radii, Radii{});
}

// The strip fills over the timeout less one second: 4 s for a 5 s toast, nothing for a 1 s toast.
// It must therefore be at 300 px already at 100 ms, with no division by that zero length spoiling
// the width.
TEST(ToastCard, OneSecondTimeoutFillsAtOnceAndSlidesInFirst) {
    const ToastCardRecord r = card("Hi", 1s);
    ToastCardState s = at_time(r, 100ms);
    const ToastCardLayout l = toast_card_layout(s, r, {800, 600}, measurer);
    EXPECT_DOUBLE_EQ(l.strip.w, 300);
    EXPECT_NEAR(toast_card_offset(s), -162.5, 1e-9); // the slide-in's value
}

// No timeout means 5 s; a short or negative one becomes 1 s, and longer ones pass unchanged.
TEST(ToastCard, ATimeoutUnderOneSecondIsRaisedToOne) {
    EXPECT_EQ(effective_toast_timeout(std::nullopt), 5s);
    EXPECT_EQ(effective_toast_timeout(300ms), 1s);
    EXPECT_EQ(effective_toast_timeout(ui::Duration(-5s)), 1s);
    EXPECT_EQ(effective_toast_timeout(7s), 7s);
    // toast_entry applies the same minimum when it builds the card, so 10 ms is stored as 1 s, and
    // it makes the close message from the toast's own id.
    const ToastEntry e = toast_entry(id(1), "x", 10ms, close_of);
    EXPECT_EQ(e.card.timeout, 1s);
    EXPECT_EQ(std::any_cast<int>(e.card.close_message), 1);
}

TEST(ToastCard, RowGeometry) {
    // "x" at 15 px is 7.5 wide and 19.5 high: the close box is 13.5 x 25.5.
    const ToastCardRecord one = card("Saved");
    ToastCardState s1 = at_time(one, 2s);
    const ToastCardLayout a = toast_card_layout(s1, one, {800, 600}, measurer);
    // The box ends 10 px from the card's right edge: 300 - 10 - 13.5 = 276.5. The card's height is
    // the row plus 45 px: 20 above, 20 below and the 5 px strip.
    EXPECT_EQ(a.close_box, (Box{276.5, 20, 13.5, 25.5}));
    EXPECT_DOUBLE_EQ(a.card.w, 300);
    EXPECT_DOUBLE_EQ(a.card.h, 25.5 + 45);
    EXPECT_DOUBLE_EQ(a.message_box.x, 10);
    EXPECT_DOUBLE_EQ(a.message_box.right(), 280 - 13.5);
    // The 18.2 px line is lower than the close box, so the box sets the row's height and the text
    // is centred in it, at y 23.65.
    EXPECT_NEAR(a.message_box.y, 20 + (25.5 - 18.2) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(a.strip.y, a.card.h - 5);

    // 256.5 px hold 36 characters of 7 px: three words of 30 take three lines.
    const ToastCardRecord three =
        card(std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c'));
    ToastCardState s3 = at_time(three, 2s);
    // Layout also writes the wrapped text into the state, so s3.lines can be read only after this
    // call. Two of the words with their space are 61 characters, 427 px, so no two share a line.
    const ToastCardLayout b = toast_card_layout(s3, three, {800, 600}, measurer);
    EXPECT_EQ(s3.lines.size(), 3U);
    EXPECT_NEAR(b.card.h, 3 * 18.2 + 45, 1e-9);
    // Here the text, 54.6 px high, sets the row's height and the close box is the one centred, at
    // y 34.55.
    EXPECT_NEAR(b.close_box.y, 20 + (3 * 18.2 - 25.5) / 2, 1e-9);

    // A narrow window: the card keeps 300 px, content and strip follow.
    ToastCardState narrow = at_time(one, 4s);
    // The content ends 10 px inside the window's 200 px instead of the card's 300, and the strip,
    // full at 4 s, ends at the window's edge.
    const ToastCardLayout c = toast_card_layout(narrow, one, {200, 600}, measurer);
    EXPECT_DOUBLE_EQ(c.card.w, 300);
    EXPECT_DOUBLE_EQ(c.strip.w, 200);
    EXPECT_DOUBLE_EQ(c.close_box.right(), 190);
}

TEST(ToastCard, APathTooLongForALineBreaksAfterItsSeparators) {
    // 256.5 px hold 36 characters of 7 px.
    const std::string path = "/home/listener/.local/share/Merovane/profiles/living-room.dat";
    // The path alone is 61 characters, so it cannot fit on one line even without the words before
    // it and has to be broken inside.
    const ToastCardRecord r = card("Saved to " + path);
    ToastCardState s = at_time(r, 2s);
    (void)toast_card_layout(s, r, {800, 600}, measurer);
    ASSERT_GE(s.lines.size(), 2U);
    std::string joined;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        // A line that ends in a separator was broken inside the path, where no character was
        // dropped; other breaks replaced a space, which is put back here. The test for i == 0
        // comes first because back() on an empty string is undefined.
        joined += (i == 0 ? "" : (joined.back() == '/' ? "" : " ")) + s.lines[i];
        // The last line is left out, since it ends with the file's name and not with a separator.
        if (i + 1 < s.lines.size() && s.lines[i].find('/') != std::string::npos) {
            EXPECT_EQ(s.lines[i].back(), '/') << "line " << i << ": " << s.lines[i];
        }
    }
    EXPECT_EQ(joined, "Saved to " + path) << "nothing lost or added";
    EXPECT_TRUE(s.lines.back().ends_with("/living-room.dat")) << s.lines.back();
}

TEST(ToastCard, CloseGlyphPressEdgesAndPointer) {
    const ToastCardRecord r = card("Saved");
    ToastCardState s = at_time(r, 2s);
    const ToastCardLayout l = toast_card_layout(s, r, {800, 600}, measurer);
    const Box& b = l.close_box;
    struct Case {
        CoreEvent e;
        bool publishes;
    };
    // The box holds its left and top edges but not its right and bottom ones. Only a left press
    // inside it publishes; a right press or a release does not, and what publishes is also
    // captured.
    const Case cases[] = {
        {press(b.x, b.y), true},
        {press(b.right(), b.y + 1), false},
        {press(b.x + 1, b.bottom()), false},
        {press(b.x + 1, b.y + 1, ui::PointerButton::Right), false},
        {release(b.x + 1, b.y + 1), false},
    };
    for (const Case& c : cases) {
        const Reaction out = toast_card_update(s, r, l, c.e, at(c.e));
        EXPECT_EQ(out.published.size(), c.publishes ? 1U : 0U);
        EXPECT_EQ(out.captured, c.publishes);
    }
    EXPECT_EQ(toast_card_pointer(l, Point{b.x + 1, b.y + 1}), PointerShape::Hand);
    // At 2 s the card rests at x 0 and is 70.5 px high, so (20, 30) lies on its message and (20,
    // 300) lies below it.
    EXPECT_EQ(toast_card_pointer(l, Point{20, 30}), PointerShape::Idle);
    EXPECT_EQ(toast_card_pointer(l, Point{20, 300}), PointerShape::None);
    EXPECT_EQ(toast_card_pointer(l, std::nullopt), PointerShape::None);
}

// Each toast gets the default five seconds, and the list's order is the order of age: the first is
// the oldest and takes the lowest place.
ToastLayerRecord list_of(std::initializer_list<std::pair<std::uint8_t, std::string>> toasts,
                         double bottom_offset = 60) {
    ToastLayerRecord r;
    for (const auto& [n, text] : toasts)
        r.cards.push_back(toast_entry(id(n), text, std::nullopt, close_of));
    r.on_close = close_of;
    r.bottom_offset = bottom_offset;
    return r;
}

TEST(ToastLayer, StacksOldestLowestTwentyPixelsApart) {
    const std::string long_text =
        std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c');
    for (const double offset : {60.0, 20.0}) {
        const ToastLayerRecord r = list_of({{1, "One"}, {2, long_text}, {3, "Three"}}, offset);
        ToastLayerState s;
        // The diff creates the cards' states at t0, and the frame at 2 s moves their clocks past
        // the slide-in. The layout must come after both, or the cards would not yet stand at x 20.
        toast_layer_diff(s, r, t0);
        (void)toast_layer_update(s, r, frame(t0 + 2s), std::nullopt, t0 + 2s);
        toast_layer_layout(s, r, {800, 600}, measurer);
        ASSERT_EQ(s.layouts.size(), 3U);
        const double base = 600 - offset;
        // With an offset of 60 the base is 540: the first card's top is 469.5, the second's, 99.6
        // px high, is 349.9, and the third's is 259.4.
        EXPECT_NEAR(s.layouts[0].card.y, base - 70.5, 1e-9);
        EXPECT_NEAR(s.layouts[1].card.y, base - 70.5 - 20 - 99.6, 1e-9);
        EXPECT_NEAR(s.layouts[2].card.y, base - 70.5 - 20 - 99.6 - 20 - 70.5, 1e-9);
        for (const ToastCardLayout& l : s.layouts)
            EXPECT_DOUBLE_EQ(l.card.x, 20);
    }
}

// Cards 50 px tall, 20 px in from the left of a 600 x 600 window: where a
// dialog's box (with 20 px around it) lies in their column they step over
// it, upwards first, no higher than the window's head (the top offset),
// then below it, no lower than the window's foot; with no room at all they
// wait.
TEST(ToastLayer, CardsKeepClearOfDialogsAndOfTheWindowsHeadAndFoot) {
    using Tops = std::vector<std::optional<double>>;
    const std::vector<double> three(3, 50.0);
    struct Case {
        const char* what;
        std::vector<Box> dialogs;
        Tops tops;
        double top_offset = 0;
        double foot_height = 0;
    };
    // Take the tall dialog, 100 to 500: with its 20 px margin it bars 80 to 520. The first card
    // goes above it, at 80 - 50 = 30. The next would be at -40, past the head, so it goes below,
    // at 520. A third there would end at 640, past the window's 600, so it waits. A foot of 60 px
    // puts the limit at 540, and then the second waits too.
    const Case cases[] = {
        {"no dialog", {}, {490, 420, 350}},
        {"a dialog right of the column", {{360, 100, 200, 400}}, {490, 420, 350}},
        {"a dialog low in the window", {{75, 300, 450, 250}}, {230, 160, 90}},
        {"a tall dialog: above it, then below it, then no room",
         {{75, 100, 450, 400}},
         {30, 520, std::nullopt}},
        {"a tall dialog over a foot of 60 px: above it, and no room below it",
         {{75, 100, 450, 400}},
         {30, std::nullopt, std::nullopt},
         0,
         60},
        {"a dialog that fills the window",
         {{50, 10, 500, 580}},
         {std::nullopt, std::nullopt, std::nullopt}},
        {"two dialogs with a gap between them",
         {{75, 400, 450, 150}, {75, 50, 450, 200}},
         {330, std::nullopt, std::nullopt}},
        {"no dialog: the head does not hold the usual stack back", {}, {490, 420, 350}, 400},
        {"a head of 80 px and a foot of 60: above the dialog only down to the head",
         {{75, 200, 450, 300}},
         {130, std::nullopt, std::nullopt},
         80,
         60},
        {"a head too deep for a card above the dialog, a foot too tall below: it waits",
         {{75, 150, 450, 330}},
         {std::nullopt, std::nullopt, std::nullopt},
         100,
         60},
        {"a card moved over a low dialog: those above it keep clear of the head too",
         {{75, 400, 450, 150}},
         {330, 260, std::nullopt},
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toast_card_tops(three, {600, 600}, 60, c.dialogs, c.top_offset, c.foot_height),
                  c.tops);
        // These checks hold the placed cards to the rules themselves, so a wrong number in the
        // table above cannot hide an overlap.
        for (std::size_t i = 0; i < c.tops.size(); ++i) {
            if (!c.tops[i])
                continue;
            const Box card{20, *c.tops[i], toast_card_width, 50};
            for (const Box& d : c.dialogs)
                EXPECT_FALSE(card.intersects(d));
            // Without a dialog the head sets no limit: with a head of 400 px the usual stack still
            // reaches up to 350.
            if (!c.dialogs.empty()) {
                EXPECT_GE(card.y, c.top_offset);
            }
            EXPECT_LE(card.bottom(), 600 - c.foot_height);
        }
    }
}

// A window narrower than a card and its gaps (a small window at a large
// zoom): the text and the close glyph stay inside it, 20 px from its right.
TEST(ToastLayer, AWindowNarrowerThanACardShowsItsTextAndCloseGlyphWhole) {
    // At 300 px the window is as wide as the card, but the card starts 20 px in, so its right end
    // is already outside the window.
    for (const double width : {800.0, 300.0, 200.0}) {
        SCOPED_TRACE(width);
        const ToastLayerRecord r = list_of({{1, "Kestavo-8 connected"}});
        ToastLayerState s;
        toast_layer_diff(s, r, t0);
        (void)toast_layer_update(s, r, frame(t0 + 2s), std::nullopt, t0 + 2s);
        toast_layer_layout(s, r, {width, 600}, measurer);
        ASSERT_EQ(s.layouts.size(), 1U);
        const ToastCardLayout& l = s.layouts[0];
        EXPECT_LE(l.close_box.right(), width - 20);
        EXPECT_LE(l.message_box.right(), l.close_box.x);
        EXPECT_GE(l.message_box.x, 20);
    }
}

TEST(ToastLayer, AWaitingCardIsNotDrawnAndItsTimeWaitsWithIt) {
    const ToastLayerRecord r = list_of({{1, "One"}});
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    const std::vector<Box> filling{{0, 0, 800, 600}};
    // With one box over the whole window, no place is free above or below it and the card is left
    // waiting.
    toast_layer_layout(s, r, {800, 600}, measurer, filling);
    ASSERT_FALSE(toast_card_shown(s, 0));
    EXPECT_TRUE(toast_layer_paint(s, {1, 1, 1, 1}).empty());
    EXPECT_EQ(toast_layer_pointer(s, Point{30, 560}), PointerShape::None);
    // Nine seconds is well past the five the toast has, so an empty result shows that the time was
    // held. The redraw is asked for at an instant, not for the next frame, since nothing is moving
    // on screen.
    Reaction out = toast_layer_update(s, r, frame(t0 + 9s), std::nullopt, t0 + 9s);
    EXPECT_TRUE(out.published.empty()) << "not timed out unseen";
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::At) << "it looks for room again";
    // Laid out again without the dialog, the card gets its place. Its five seconds count from the
    // last frame, at 9 s, and so end at 14 s.
    toast_layer_layout(s, r, {800, 600}, measurer);
    ASSERT_TRUE(toast_card_shown(s, 0));
    out = toast_layer_update(s, r, frame(t0 + 13s), std::nullopt, t0 + 13s);
    EXPECT_TRUE(out.published.empty()) << "4 s after it showed";
    out = toast_layer_update(s, r, frame(t0 + 14s + 1ms), std::nullopt, t0 + 14s + 1ms);
    EXPECT_EQ(out.published.size(), 1U) << "5 s after it showed";
}

TEST(ToastLayer, TimesOutAtTheEffectiveTimeoutWithItsOwnId) {
    ToastLayerRecord r = list_of({{1, "One"}, {2, "Two"}});
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    // The third toast joins a second later with 7 s of its own, so it is due at t0 + 8s, after the
    // other two.
    r.cards.push_back(toast_entry(id(3), "Three", 7s, close_of));
    toast_layer_diff(s, r, t0 + 1s);
    toast_layer_layout(s, r, {800, 600}, measurer);

    Reaction out = toast_layer_update(s, r, frame(t0 + 2s), std::nullopt, t0 + 2s);
    EXPECT_TRUE(out.published.empty());
    // The cards animate, so the next frame wins over the timers' instants.
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::NextFrame);

    // The first two expire together; the third keeps its own timer.
    out = toast_layer_update(s, r, frame(t0 + 5s), std::nullopt, t0 + 5s);
    ASSERT_EQ(out.published.size(), 2U);
    EXPECT_EQ(message<int>(out, 0), 1);
    EXPECT_EQ(message<int>(out, 1), 2);
    // Both toasts are still in the owner's list, yet neither publishes again: a timer that has
    // fired stays stopped until the owner removes its toast.
    out = toast_layer_update(s, r, frame(t0 + 6s), std::nullopt, t0 + 6s);
    EXPECT_TRUE(out.published.empty());

    // The owner removes both; the third still closes with its own id.
    r.cards.erase(r.cards.begin(), r.cards.begin() + 2);
    toast_layer_diff(s, r, t0 + 6s);
    ASSERT_EQ(s.timers.size(), 1U);
    // The third toast is now at index 0. Had its state been matched by position, it would carry
    // the first toast's start, t0.
    EXPECT_EQ(s.cards[0].slide_in.start, t0 + 1s); // its animation state kept
    toast_layer_layout(s, r, {800, 600}, measurer);
    out = toast_layer_update(s, r, frame(t0 + 8s), std::nullopt, t0 + 8s);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 3);
}

TEST(ToastLayer, WaitingTimersAskForTheEarliestExpiry) {
    // The timers ask for frame time plus the shortest remaining time.
    ToastLayerRecord r = list_of({{1, "One"}});
    r.cards.push_back(toast_entry(id(2), "Two", 2s, close_of));
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    // The timers are asked directly, because the whole layer's update would answer with the next
    // frame while cards animate. At 500 ms the second toast has the shortest time left, 1.5 s,
    // which gives t0 + 2s.
    const Reaction out = toast_timers_expire(s, r, t0 + 500ms, t0 + 500ms);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::At);
    EXPECT_EQ(out.redraw.at, t0 + 2s);
}

TEST(ToastLayer, AClickOnCloseClosesTheTimerSoItPublishesOnce) {
    const ToastLayerRecord r = list_of({{1, "One"}, {2, "Two"}});
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    (void)toast_layer_update(s, r, frame(t0 + 2s), std::nullopt, t0 + 2s);
    toast_layer_layout(s, r, {800, 600}, measurer);
    // The second card's box is taken after the slide-in and the layout, so the press falls where
    // the glyph finally stands.
    const Box box = s.layouts[1].close_box;
    const CoreEvent e = press(box.x + 2, box.y + 2);
    Reaction out = toast_layer_update(s, r, e, at(e), t0 + 2s);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 2);
    EXPECT_TRUE(out.captured);
    // The list still holds the toast after the click, so a timer left running would publish its
    // close a second time at five seconds.
    EXPECT_FALSE(s.timers[1].started);
    out = toast_layer_update(s, r, frame(t0 + 6s), std::nullopt, t0 + 6s);
    ASSERT_EQ(out.published.size(), 1U); // only the first toast times out
    EXPECT_EQ(message<int>(out), 1);
}

TEST(ToastLayer, AToastRemovedThroughTheOtherWindowKeepsThePairingByPosition) {
    // The main window times toast 1 out; the filter-editor window's layer
    // never closed its timer, but its cards still pair with the right toasts.
    ToastLayerRecord r = list_of({{1, "One"}, {2, "Two"}});
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    r.cards.erase(r.cards.begin());
    // This layer published nothing for toast 1, whose timer was still running; the diff alone must
    // drop that timer and keep the second one's start at t0.
    toast_layer_diff(s, r, t0 + 1s);
    ASSERT_EQ(s.timers.size(), 1U);
    EXPECT_EQ(s.timers[0].id, id(2));
    toast_layer_layout(s, r, {800, 600}, measurer);
    // Five seconds after t0, not after the removal, the remaining toast closes with its own id.
    const Reaction out = toast_layer_update(s, r, frame(t0 + 5s), std::nullopt, t0 + 5s);
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 2);
}

TEST(ToastLayer, AnEmptyListShowsNothing) {
    const ToastLayerRecord r = list_of({});
    EXPECT_FALSE(toast_layer_visible(r));
    ToastLayerState s;
    toast_layer_diff(s, r, t0);
    toast_layer_layout(s, r, {800, 600}, measurer);
    EXPECT_TRUE(toast_layer_paint(s, {1, 1, 1, 1}).empty());
    const Reaction out = toast_layer_update(s, r, frame(t0), std::nullopt, t0);
    // With no cards there is no animation and no timer to wait for, so an empty layer asks for no
    // frame.
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::None);
    EXPECT_EQ(toast_layer_pointer(s, Point{30, 500}), PointerShape::None);
}

} // namespace
} // namespace gui_widget::toast_tests
