/*
 * Tests how widgets written as a core, a record and an update function take input, keep state,
 * open layers, ask for frames and share keys with the program's subscriptions. One counter core
 * serves most of the tests, on three levels: sent events directly by a driver with no widget,
 * mounted in a window over fake services, and run inside a whole program whose state feeds its
 * next view. The click tracker, frame clock and animated value that such widgets lean on are
 * tested alone, with times set by hand, so the expected counts are exact.
 */
#include "ui/animation.h"
#include "ui/core_widget.h"
#include "ui/frame_clock.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/core_driver.h"
#include "ui/testing/harness.h"
#include "ui/testing/mount.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace core_widget_tests {

namespace {

using namespace std::chrono_literals;

// The message the counter publishes. The comparison lets a test check whole lists of messages at
// once.
struct Changed {
    int value;
    friend bool operator==(const Changed&, const Changed&) = default;
};
// Wraps the counter's message, so that a test can tell by the type alone whether the element's map
// was applied.
struct Outer {
    Changed inner;
    friend bool operator==(const Outer&, const Outer&) = default;
};

// A counter built the way gui_widget's widgets are: a press adds its click
// count, the wheel steps only when the record says so, Up steps, a right
// press opens a pop-up layer whose press sets 100, Escape closes the layer,
// and a value glides to its new target over 160 ms of frames.
struct CounterRecord {
    // Belongs to the view: the core reads it and publishes what it should become, but the value
    // changes only when a new record arrives.
    int value = 0;
    bool take_wheel = true;
    ui::Handler<int> on_change;
};

struct CounterCore {
    using Record = CounterRecord;
    // A click of either button can give the focus by this policy, apart from the request the left
    // press makes itself.
    static constexpr ui::Focus focus = ui::Focus::Click;

    int presses = 0; // tree state: survives re-views
    // Counts presses elsewhere that reached the core, so a test can see which ones it was told of.
    int outside_presses = 0;
    bool focused = false;
    // The value that glides. It lives in the core, since a new record must not restart the
    // movement.
    ui::Animated shown{0};
    std::vector<std::string> log;

    // Handles one event at a time. Capturing is what marks an event as taken: a path that returns
    // without it leaves the event to whatever lies behind the widget, such as a page that scrolls
    // or a key subscription.
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
        // The handler turns the number into the program's message. A record without a handler
        // publishes nothing.
        auto publish = [&](int v) {
            if (r.on_change)
                shell.publish(r.on_change(v));
        };
        if (const auto* p = std::get_if<ui::event::PointerPressed>(&e)) {
            ++presses;
            shell.capture();
            // The layer's events come to the same update as the body's, and the surface tells them
            // apart. Without this test a press in the layer would count as one on the counter.
            if (shell.surface() == ui::Surface::Layer) {
                publish(100);
                shell.close_layer();
                return;
            }
            // Returns before the focus request, the message and the glide, so opening the layer
            // publishes nothing.
            if (p->button == ui::PointerButton::Right) {
                ui::LayerRequest req;
                req.size = {80, 40};
                shell.open_layer(req);
                return;
            }
            shell.request_focus();
            // The click count is the step: at 5 a single press publishes 6, and a press counted as
            // the second of a double click publishes 7, if the record still says 5.
            publish(r.value + p->clicks);
            shown.go_to(static_cast<float>(r.value + p->clicks), shell.now(), 160ms);
            // Starts the chain of frames; the Frame branch below keeps it going.
            shell.request_frame();
        } else if (const auto* w = std::get_if<ui::event::WheelScrolled>(&e)) {
            if (!r.take_wheel)
                return;
            // Captured even when no handler is set, since the record said that the wheel belongs
            // to the counter.
            shell.capture();
            publish(r.value + static_cast<int>(w->dy));
        } else if (const auto* k = std::get_if<ui::event::KeyPressed>(&e)) {
            // With no layer open Escape falls through uncaptured, which lets others hear it.
            if (k->key.named == ui::NamedKey::Escape && shell.layer_open()) {
                shell.close_layer();
                shell.capture();
            } else if (k->key.named == ui::NamedKey::Up) {
                publish(r.value + 1);
                shell.capture();
            }
        } else if (std::holds_alternative<ui::event::PointerPressedOutside>(e)) {
            // The press is not captured, so the widget it landed on still gets to act on it.
            ++outside_presses;
            if (shell.layer_open())
                shell.close_layer();
        } else if (std::holds_alternative<ui::event::FocusGained>(e)) {
            focused = true;
        } else if (std::holds_alternative<ui::event::FocusLost>(e)) {
            focused = false;
        } else if (const auto* f = std::get_if<ui::event::Frame>(&e)) {
            log.push_back("frame");
            // A frame that finds the glide finished asks for no other, and so the chain ends.
            if (!shown.completed(f->now))
                shell.request_frame();
            shell.redraw();
        }
    }
    void draw(QPainter& p, const Record&, const ui::DrawState& d) {
        // The colour shows the focus the core was told of by events, not the one it asked for.
        p.fillRect(QRectF(0, 0, d.size.width, d.size.height), focused ? Qt::blue : Qt::gray);
    }
    void draw_layer(QPainter& p, const Record&, const ui::DrawState& d) {
        p.fillRect(QRectF(0, 0, d.size.width, d.size.height), Qt::red);
    }
    // In unscaled units: at a zoom of 2 the widget asks for 120 by 48.
    ui::SizeHint size_hint(const Record&) const { return {{60, 24}}; }
};

// Builds a record whose handler wraps the published number in Changed.
CounterRecord counter(int value, bool take_wheel = true) {
    return {value, take_wheel, ui::handler<Changed, int>([](int v) { return Changed{v}; })};
}

ui::event::KeyPressed escape() {
    ui::event::KeyPressed k;
    k.key.named = ui::NamedKey::Escape;
    return k;
}

TEST(WidgetCore, IsDrivenByATestWithNoWidgetAtAll) {
    // The record starts at 5 and refuses the wheel. The driver keeps this same record throughout,
    // as no view answers the messages.
    ui::testing::CoreDriver<CounterCore> d(counter(5, false));
    auto press = [&](double x) {
        return d.send(ui::event::PointerPressed{{x, 5}, ui::PointerButton::Left, 1, {}});
    };
    EXPECT_EQ(press(3), ui::Status::Captured);
    // One click on a value of 5 publishes 6.
    EXPECT_EQ(d.messages<Changed>(), (std::vector<Changed>{{6}}));
    EXPECT_TRUE(d.shell().focused()) << "the press asked for the focus";
    EXPECT_EQ(d.send(ui::event::WheelScrolled{{3, 5}, 0, 1, true, {}}), ui::Status::Ignored)
        << "a wheel the core does not take stays uncaptured";

    // The glide asks for frames until it has arrived.
    int frames = 0;
    // The first frame comes at the moment of the press and the rest 16 ms apart, at 0, 16 and on
    // to 160. That makes 11, the last one finding the glide complete.
    while (d.frame()) {
        ++frames;
        d.advance(16ms);
    }
    EXPECT_EQ(frames, 11);
    // Compared exactly: once arrived, the value is the target itself and not a sum of steps.
    EXPECT_EQ(d.core().shown.value(d.now()), 6.0F);

    // The right press is captured as well, but leaves a layer request in the shell in place of a
    // message.
    EXPECT_EQ(d.send(ui::event::PointerPressed{{3, 5}, ui::PointerButton::Right, 1, {}}),
              ui::Status::Captured);
    ASSERT_TRUE(d.shell().layer);
    EXPECT_EQ(d.shell().layer->size, (ui::Size{80, 40}));
    EXPECT_EQ(d.send(escape()), ui::Status::Captured);
    EXPECT_FALSE(d.shell().layer);
    // The same key a second time: with the layer gone the core has nothing to close and leaves it.
    EXPECT_EQ(d.send(escape()), ui::Status::Ignored)
        << "Escape is captured only while the layer is open";
    const QImage img = d.render();
    EXPECT_EQ(img.size(), QSize(100, 30));
    // Still gray although the focus was requested: only a FocusGained event sets the core's flag,
    // and none was sent.
    EXPECT_EQ(QColor(img.pixel(50, 15)), QColor(Qt::gray));
}

TEST(ClickTracker, CountsRepeatsWithinSixPixelsAndThreeHundredMilliseconds) {
    // One press of the sequence; its time is given as the delay since the press before.
    struct Case {
        const char* name;
        ui::PointerButton button;
        ui::Point at;
        ui::Duration after;
        int expected;
    };
    const ui::TimePoint t0 = ui::TimePoint{} + 1h;
    // The rows form one sequence and depend on their order. A press repeats the last one when it
    // has the same button, comes at most 300 ms later and lies less than 6 pixels away: (10,10) to
    // (15,10) is 5 and counts, (15,13) to (21,13) is exactly 6 and does not. After a triple click
    // the count falls back to 2, not to 1.
    const std::vector<Case> cases = {
        {"first press", ui::PointerButton::Left, {10, 10}, 0ms, 1},
        {"double", ui::PointerButton::Left, {15, 10}, 300ms, 2},
        {"triple", ui::PointerButton::Left, {15, 13}, 100ms, 3},
        {"then double again", ui::PointerButton::Left, {15, 13}, 100ms, 2},
        {"too late", ui::PointerButton::Left, {15, 13}, 301ms, 1},
        {"six pixels is too far", ui::PointerButton::Left, {21, 13}, 10ms, 1},
        {"other button", ui::PointerButton::Right, {21, 13}, 10ms, 1},
        {"same again", ui::PointerButton::Right, {21, 13}, 10ms, 2},
    };
    // A single tracker for all rows, since each result depends on the press before it.
    ui::ClickTracker tracker;
    ui::TimePoint t = t0;
    for (const auto& c : cases) {
        // The delays add up, so a row's time limit is measured from the previous row and not from
        // the start.
        t += c.after;
        EXPECT_EQ(tracker.press(c.button, c.at, t), c.expected) << c.name;
    }
}

TEST(FrameClock, TicksEverySixteenMillisecondsOnlyWhileAsked) {
    ui::testing::ManualClock clock;
    ui::FrameClock frames(clock);
    EXPECT_FALSE(frames.running());
    std::vector<ui::Duration> seen;
    const ui::TimePoint start = clock.now();
    std::function<void(ui::TimePoint)> again;
    // Holds the request alive: a request whose handle is dropped is not called, as the third one
    // below shows.
    ui::FrameClock::Request keep;
    int left = 3;
    // Asks for its successor from inside its own call, the way a gliding widget does, until three
    // ticks have been seen.
    again = [&](ui::TimePoint t) {
        seen.push_back(t - start);
        if (--left > 0)
            keep = frames.request(again);
    };
    keep = frames.request(again);
    EXPECT_TRUE(frames.running());
    // Room for twelve ticks, so that three seen means the clock stopped because nobody asked and
    // not because time ran out.
    clock.advance(200ms);
    EXPECT_EQ(seen, (std::vector<ui::Duration>{16ms, 32ms, 48ms}));
    EXPECT_FALSE(frames.running()) << "nobody asked for another frame";
    // The timer itself is gone too: an idle clock leaves nothing to wake up for.
    EXPECT_EQ(clock.pending(), 0u);

    // Many requests share one timer; a dropped request is not called.
    int calls = 0;
    // The handles have to be kept in variables, or the requests would be dropped at once.
    auto a = frames.request([&](ui::TimePoint) { ++calls; });
    auto b = frames.request([&](ui::TimePoint) { ++calls; });
    // Adds 100, so that a call after the reset would show as 102 instead of 2.
    auto c = frames.request([&](ui::TimePoint) { calls += 100; });
    c.reset();
    EXPECT_EQ(clock.pending(), 1u);
    clock.advance(16ms);
    EXPECT_EQ(calls, 2);
}

TEST(Animated, MovesLinearlyAfterItsDelayAndRetargetsFromWhereItIs) {
    const ui::TimePoint t0 = ui::TimePoint{} + 1h;
    ui::Animated v(0);
    // Moves over 100 ms after a delay of 50: it stands still until 50, is halfway at 100 and
    // arrives at 150.
    v.go_to(10, t0, 100ms, 50ms);
    EXPECT_EQ(v.value(t0 + 50ms), 0.0F);
    EXPECT_FLOAT_EQ(v.value(t0 + 100ms), 5.0F);
    EXPECT_FALSE(v.completed(t0 + 149ms));
    EXPECT_TRUE(v.completed(t0 + 150ms));
    EXPECT_EQ(v.value(t0 + 1s), 10.0F);
    // Sent back in the middle of the movement, at 5, with 50 ms to reach 0; half of that time
    // later it is at 2.5.
    v.go_to(0, t0 + 100ms, 50ms);
    EXPECT_FLOAT_EQ(v.value(t0 + 125ms), 2.5F) << "the new movement starts at 5";
    // A value that was not sent anywhere counts as arrived, so nothing would ask for frames on its
    // account.
    ui::Animated still(3);
    EXPECT_TRUE(still.completed(t0));
    EXPECT_EQ(still.value(t0), 3.0F);
}

// A shown window over the fake services, with the messages its widgets sent.
struct Scene {
    // Declared before the reference to its fakes, which is bound from it during construction.
    ui::testing::Mount mount{ui::ScreenSize{300, 200}};
    ui::testing::FakeServices& fakes = mount.fakes();

    // Shows a new view in the same window. A second call updates the widgets already there, which
    // is what the tests of kept state rely on.
    template <class Msg>
    void show(const ui::Element<Msg>& root, double zoom = 1.0) {
        mount.show(root, ui::Scale(zoom));
    }
    [[nodiscard]] QWidget* keyed(std::string_view key) const {
        return mount.reconciler().widget_for_key(key);
    }
    // Messages are kept untyped, as one scene can show elements of differing message types; a test
    // casts to the type it expects, and a wrong type throws.
    [[nodiscard]] const std::vector<std::any>& sent() const { return mount.sent_any(); }
};

using Core = ui::CoreWidget<CounterCore>;
using E = ui::Elements<Changed>;

TEST(WidgetCore, KeepsItsTreeStateAcrossViewsAndPublishesThroughTheMapChain) {
    Scene s;
    // Builds a column of keyed counters in the given order. The key is what ties a counter to its
    // widget when the order changes.
    auto view = [](std::vector<int> order) {
        auto col = ui::Elements<Outer>::column();
        for (int v : order)
            col.push(ui::widget<CounterCore, Changed>(counter(v))
                         .key(fmt::format("c{}", v))
                         .map([](Changed c) { return Outer{c}; }));
        return col;
    };
    s.show(view({1, 2, 3}));
    // The core is reached through its concrete widget type; the check stops the test before a
    // wrong type would be dereferenced.
    auto* two = dynamic_cast<Core*>(s.keyed("c2"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->sizeHint(), QSize(60, 24));
    ASSERT_TRUE(s.mount.user().click(ui::testing::key("c2")));
    ASSERT_EQ(s.sent().size(), 1u);
    // The counter showed 2 and was clicked once, so it published 3, and the map wrapped it in
    // Outer.
    EXPECT_EQ(std::any_cast<Outer>(s.sent()[0]), (Outer{{3}}));
    EXPECT_EQ(two->core().presses, 1);
    EXPECT_TRUE(two->hasFocus());

    // Reordered and one removed: the keyed core keeps its state and focus.
    s.show(view({3, 2}), 2);
    // The very same widget and not an equal one: the pointer taken before the second view is still
    // the one found by its key.
    EXPECT_EQ(s.keyed("c2"), two);
    EXPECT_EQ(two->core().presses, 1);
    EXPECT_TRUE(two->hasFocus());
    // The 2 of the new view, not the 3 that was published: the record comes from the view, while
    // the presses above stay in the core.
    EXPECT_EQ(two->record().value, 2);
    EXPECT_EQ(two->sizeHint(), QSize(120, 48)) << "the zoom scales the core's size";
    // The second view made no widget: both remaining counters were matched by key.
    EXPECT_EQ(s.mount.stats().created, 0u);
}

TEST(WidgetCore, AWheelTheCoreIgnoresScrollsThePageAndOneItTakesDoesNot) {
    // Both cases run on the same page, so the difference in scrolling comes from the capture
    // alone.
    for (bool take : {false, true}) {
        Scene s;
        // The space above and below is taller than the window, so the page can scroll either way
        // from where the counter is in view.
        auto page = E::scrollable(
            E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(400)),
                       ui::widget<CounterCore, Changed>(counter(0, take)).key("counter"),
                       E::space(ui::Length::fixed(10), ui::Length::fixed(400))}));
        s.show(page);
        auto* area = dynamic_cast<QScrollArea*>(s.mount.window().findChild<QScrollArea*>());
        ASSERT_NE(area, nullptr);
        QWidget* counter_widget = s.keyed("counter");
        // Brings the counter into the window first, as the wheel is sent to a place on the window
        // and must land on it.
        area->ensureWidgetVisible(counter_widget);
        // Read after the page was moved to show the counter, so that move is not taken for the
        // wheel's.
        const int before = area->verticalScrollBar()->value();
        // One notch towards the user, at the core's place on the window.
        s.mount.user().scroll_at(s.mount.id(),
                                 counter_widget->mapTo(&s.mount.window(), QPoint(5, 5)), -1);
        const int after = area->verticalScrollBar()->value();
        if (take) {
            EXPECT_EQ(after, before) << "a captured wheel does not scroll the page";
            ASSERT_EQ(s.sent().size(), 1u);
            // A notch of -1 added to a value of 0.
            EXPECT_EQ(std::any_cast<Changed>(s.sent()[0]), (Changed{-1}));
        } else {
            // The negative notch moves the page down, which raises the scroll bar's value.
            EXPECT_GT(after, before) << "an ignored wheel reaches the scroll area";
            EXPECT_TRUE(s.sent().empty());
        }
    }
}

TEST(Canvas, AWheelItsHandlerIgnoresScrollsThePage) {
    for (bool take : {false, true}) {
        Scene s;
        // Paints nothing: what counts here is its area and its pointer handler.
        auto chart = E::canvas([](QPainter&, QSizeF) {}, 1)
                         .height(ui::Length::fixed(100))
                         .key("chart")
                         .on_pointer([take](const ui::PointerEvent& e) -> std::optional<Changed> {
                             // Limited to the wheel, so other pointer events over the chart send
                             // nothing and one message is the exact count.
                             if (take && e.kind == ui::PointerEvent::Kind::Wheel)
                                 return Changed{static_cast<int>(e.wheel_dy)};
                             // Returning no message is how a canvas leaves an event to the page
                             // behind it; it has no capture call as a core has.
                             return std::nullopt;
                         });
        auto page =
            E::scrollable(E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(400)), chart,
                                     E::space(ui::Length::fixed(10), ui::Length::fixed(400))}));
        s.show(page);
        auto* area = s.mount.window().findChild<QScrollArea*>();
        QWidget* canvas = s.keyed("chart");
        area->ensureWidgetVisible(canvas);
        const int before = area->verticalScrollBar()->value();
        s.mount.user().scroll_at(s.mount.id(), canvas->mapTo(&s.mount.window(), QPoint(5, 5)), -1);
        if (take) {
            EXPECT_EQ(area->verticalScrollBar()->value(), before);
            // The one message shows that the page stood still because the chart took the wheel,
            // not because the wheel missed it.
            ASSERT_EQ(s.sent().size(), 1u);
        } else {
            EXPECT_GT(area->verticalScrollBar()->value(), before)
                << "the chart sent nothing, so the page scrolls";
        }
    }
}

TEST(WidgetCore, ItsLayerLiesOverTheWindowSeesItsOwnPressesAndClosesOnOneOutside) {
    struct State {
        int value = 0;
    };
    ui::Program<State, Changed> p;
    // The published value becomes the state, and the next view hands it back to the counter in its
    // record.
    p.update = [](State& st, Changed c) {
        st.value = c.value;
        return ui::Task<Changed>();
    };
    // The space between the two matters: the layer opens right below the counter, and the later
    // click has to land on the button and not on the layer.
    p.view = [](const State& st, ui::WindowId) {
        return E::column({ui::widget<CounterCore, Changed>(counter(st.value)).key("counter"),
                          E::vertical_space(), E::button("Other").key("other")});
    };
    ui::testing::Harness<State, Changed> h(p, {});
    ui::WindowSettings ws;
    ws.size = {300, 300};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    // Clicks are sent to the native window, which has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto* w = dynamic_cast<Core*>(h.core().reconciler(id)->widget_for_key("counter"));
    ASSERT_NE(w, nullptr);
    // The middle of a widget in window coordinates, as the clicks go to the window and Qt finds
    // the widget below the point.
    auto centre = [&](QWidget* x) { return x->mapTo(win, x->rect().center()); };

    QTest::mouseClick(win->windowHandle(), Qt::RightButton, {}, centre(w));
    // Lets the program deal with what the click set off before the checks look at it.
    h.settle();
    ASSERT_TRUE(w->layer_open());
    QWidget* layer = w->layer_widget();
    // The layer lies in the same window and is no window of its own, which is why clicks sent to
    // that window reach it.
    EXPECT_EQ(layer->window(), win);
    EXPECT_EQ(layer->size(), QSize(80, 40));
    // Its top left corner meets the counter's bottom left one.
    EXPECT_EQ(layer->mapTo(win, QPoint(0, 0)), w->mapTo(win, QPoint(0, w->height())))
        << "placed below the widget";
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre(layer));
    h.settle();
    // 100 is what a press on the layer publishes; one on the body would have given 1.
    EXPECT_EQ(h.state().value, 100);
    EXPECT_FALSE(w->layer_open());
    EXPECT_EQ(w->core().outside_presses, 0) << "a press in its own layer is not outside";

    QTest::mouseClick(win->windowHandle(), Qt::RightButton, {}, centre(w));
    h.settle();
    ASSERT_TRUE(w->layer_open());
    QWidget* other = h.core().reconciler(id)->widget_for_key("other");
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre(other));
    h.settle();
    EXPECT_FALSE(w->layer_open());
    // At least one, as the point here is that the press was heard and closed the layer.
    EXPECT_GE(w->core().outside_presses, 1);
}

TEST(WidgetCore, HearsPressesElsewhereOnlyWhileItHasSomethingToEnd) {
    struct State {
        int value = 0;
    };
    ui::Program<State, Changed> p;
    p.update = [](State& st, Changed c) {
        st.value = c.value;
        return ui::Task<Changed>();
    };
    p.view = [](const State& st, ui::WindowId) {
        return E::column({ui::widget<CounterCore, Changed>(counter(st.value)).key("counter"),
                          E::vertical_space(), E::button("Other").key("other")});
    };
    ui::testing::Harness<State, Changed> h(p, {});
    ui::WindowSettings ws;
    ws.size = {300, 300};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto* w = dynamic_cast<Core*>(h.core().reconciler(id)->widget_for_key("counter"));
    QWidget* other = h.core().reconciler(id)->widget_for_key("other");
    // Clicks the middle of a widget through the native window and waits for the program, so the
    // checks below see the final state.
    auto click = [&](QWidget* x, Qt::MouseButton b) {
        QTest::mouseClick(win->windowHandle(), b, {}, x->mapTo(win, x->rect().center()));
        h.settle();
    };
    // No layer, no press held, no focus: another widget's press is none of
    // its business.
    click(other, Qt::LeftButton);
    EXPECT_EQ(w->core().outside_presses, 0);
    // Does not change the outside count: the press lands on the counter itself.
    click(w, Qt::RightButton);
    ASSERT_TRUE(w->layer_open());
    click(other, Qt::LeftButton);
    EXPECT_EQ(w->core().outside_presses, 1) << "with its layer open it hears the press";
    EXPECT_FALSE(w->layer_open());
    // The right press gave it the focus (it takes focus on a click);
    // without it, it has nothing left to end.
    w->clearFocus();
    // The same click that was heard a moment ago, now with neither layer nor focus, so the count
    // stays at 1.
    click(other, Qt::LeftButton);
    EXPECT_EQ(w->core().outside_presses, 1);
}

TEST(WidgetCore, FramesComeFromTheSharedClockAndStopWhenTheGlideEnds) {
    Scene s;
    s.show(ui::widget<CounterCore, Changed>(counter(0)).key("c"));
    auto* w = dynamic_cast<Core*>(s.keyed("c"));
    // The click publishes 1 and starts the glide that needs the frames.
    ASSERT_TRUE(s.mount.user().click(ui::testing::key("c")));
    EXPECT_EQ(s.fakes.clock->pending(), 1u) << "one frame timer";
    s.fakes.clock->advance(1s);
    // Frames come at 16 ms, 32 ms and on to 160, which makes 10. The driver test counts 11, as it
    // also gets one at the moment of the press.
    EXPECT_EQ(w->core().log.size(), 10u);
    // The rest of the second passes without a timer, since the last frame asked for no other.
    EXPECT_EQ(s.fakes.clock->pending(), 0u) << "nothing left asking for frames";
}

} // namespace

namespace {

// Escape and Up go to a focused counter first; the key subscriptions hear
// only what it left, the global one hears everything.
struct KeyState {
    // Fed back to the counter by the view, so it tells whether the counter took Up.
    int value = 0;
    bool menu_open = false;
    // What was heard, in order of arrival, from both subscriptions and from the menu's dismissal;
    // the tests compare the whole sequence.
    std::vector<std::string> heard;
};
// A line for the log. Tests also send one of "--" by hand to mark where a new step begins.
struct Heard {
    std::string what;
};
struct OpenMenu {};
struct CloseMenu {};
using KeyMsg = std::variant<Changed, Heard, OpenMenu, CloseMenu>;

// A program with the two possible takers of a key, a focusable counter and a menu layer, and both
// kinds of key subscription, which write what they hear into the state.
ui::Program<KeyState, KeyMsg> key_program() {
    ui::Program<KeyState, KeyMsg> p;
    p.update = [](KeyState& s, KeyMsg m) {
        if (auto* c = std::get_if<Changed>(&m))
            s.value = c->value;
        if (auto* h = std::get_if<Heard>(&m))
            s.heard.push_back(h->what);
        if (std::holds_alternative<OpenMenu>(m))
            s.menu_open = true;
        // The dismissal is logged as well, so its place among the heard keys can be checked.
        if (std::holds_alternative<CloseMenu>(m)) {
            s.menu_open = false;
            s.heard.push_back("menu dismissed");
        }
        return ui::Task<KeyMsg>();
    };
    p.view = [](const KeyState& s, ui::WindowId) {
        using K = ui::Elements<KeyMsg>;
        // Left empty while the menu is closed; the overlay then shows its anchor alone.
        std::optional<ui::Element<KeyMsg>> menu;
        if (s.menu_open)
            menu = K::text("Menu");
        // The counter speaks Changed while the program speaks KeyMsg, so its messages are mapped
        // on the way out.
        return K::column(
            {ui::widget<CounterCore, Changed>(counter(s.value)).key("counter").map([](Changed c) {
                 return KeyMsg(c);
             }),
             K::overlay(K::text("Anchor"), menu, ui::OverlayPlacement::Below)
                 .on_dismiss(CloseMenu{})});
    };
    p.subscription = [](const KeyState&) {
        // Names the two keys the tests press; another key is logged by its text.
        auto name = [](const ui::KeyPress& k) {
            switch (k.named) {
            case ui::NamedKey::Escape:
                return std::string("escape");
            case ui::NamedKey::Up:
                return std::string("up");
            default:
                return k.text;
            }
        };
        // Both subscriptions answer each key they hear, with differing prefixes, so the log shows
        // which of them was passed over.
        return ui::Subscription<KeyMsg>::batch({
            ui::on_key_press<KeyMsg>(
                [name](const ui::KeyPress& k, ui::WindowId) -> std::optional<KeyMsg> {
                    return Heard{"key " + name(k)};
                }),
            ui::on_global_key_press<KeyMsg>(
                [name](const ui::KeyPress& k, ui::WindowId) -> std::optional<KeyMsg> {
                    return Heard{"global " + name(k)};
                }),
        });
    };
    return p;
}

TEST(KeySubscriptions, HearOnlyKeysThatNoWidgetOrLayerCaptured) {
    KeyState initial;
    ui::testing::Harness<KeyState, KeyMsg> h(key_program(), initial);
    const ui::WindowId id = h.open_window();
    QWidget* win = h.core().window(id);
    // Keys go to the focus of an active window, so the test waits until the window has become
    // active.
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    auto* w = dynamic_cast<Core*>(h.core().reconciler(id)->widget_for_key("counter"));
    ASSERT_NE(w, nullptr);
    auto key = [&](Qt::Key k) {
        QTest::keyClick(win->windowHandle(), k);
        h.settle();
    };

    // Nothing focused: the window hears the keys.
    key(Qt::Key_Escape);
    // With no taker both hear the key, the global one first.
    EXPECT_EQ(h.state().heard, (std::vector<std::string>{"global escape", "key escape"}));

    // The focused counter takes Up and leaves Escape.
    w->setFocus();
    // Marks the log, so that what follows is told apart from the keys before.
    h.dispatch(Heard{"--"});
    key(Qt::Key_Up);
    key(Qt::Key_Escape);
    // Up reached the counter and raised 0 to 1; in the log it appears from the global subscription
    // alone, while Escape, which the counter left, appears from both.
    EXPECT_EQ(h.state().value, 1);
    EXPECT_EQ(h.state().heard,
              (std::vector<std::string>{"global escape", "key escape", "--", "global up",
                                        "global escape", "key escape"}));

    // Its open layer takes Escape: only the global subscription hears it.
    h.dispatch(Heard{"--"});
    // The right press opens the layer without publishing, so the log gains nothing from it.
    QTest::mouseClick(win->windowHandle(), Qt::RightButton, {}, w->mapTo(win, w->rect().center()));
    h.settle();
    ASSERT_TRUE(w->layer_open());
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->layer_open());

    // An element's layer takes Escape as its dismissal.
    h.dispatch(OpenMenu{});
    // Makes sure the menu is really open, or Escape would pass it by and the check below would
    // test something else.
    ASSERT_EQ(h.core().overlays(id)->size(), 1u);
    key(Qt::Key_Escape);
    // The last four entries: the mark, one Escape taken by the counter's layer, one taken by the
    // menu, and the menu's dismissal.
    const std::vector<std::string> tail(h.state().heard.end() - 4, h.state().heard.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"--", "global escape", "global escape", "menu dismissed"}))
        << "no 'key escape' while a widget or a layer holds Escape";
}

// A focused widget keeps the keys it takes from the window's key
// subscription, but the subscription past the layers hears them; an open
// layer keeps its keys from both.
ui::Program<KeyState, KeyMsg> past_layers_program() {
    // Keeps the state, update and view of the other program and replaces its subscriptions.
    ui::Program<KeyState, KeyMsg> p = key_program();
    p.subscription = [](const KeyState&) {
        // Makes a handler that logs under the given name. The name is captured by value, as the
        // handler outlives this call.
        auto heard = [](std::string source) {
            return [source](const ui::KeyPress& k, ui::WindowId) -> std::optional<KeyMsg> {
                if (k.named == ui::NamedKey::Escape)
                    return Heard{source + " escape"};
                if (k.named == ui::NamedKey::Up)
                    return Heard{source + " up"};
                // Other keys send no message, so the log holds Escape and Up alone.
                return std::nullopt;
            };
        };
        return ui::Subscription<KeyMsg>::batch({
            ui::on_key_press<KeyMsg>(heard("key")),
            ui::on_key_press_past_layers<KeyMsg>(heard("past")),
        });
    };
    return p;
}

TEST(KeySubscriptions, PastTheLayersHearsWhatTheFocusedWidgetTookButNotWhatALayerTook) {
    ui::testing::Harness<KeyState, KeyMsg> h(past_layers_program(), KeyState{});
    const ui::WindowId id = h.open_window();
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win));
    auto* w = dynamic_cast<Core*>(h.core().reconciler(id)->widget_for_key("counter"));
    ASSERT_NE(w, nullptr);
    // The counter has to hold the focus, or there would be no widget to take Up from the window.
    w->setFocus();
    QTest::keyClick(win->windowHandle(), Qt::Key_Up);
    h.settle();
    EXPECT_EQ(h.state().value, 1);
    // There is no "key up", because the counter captured the key, yet the other subscription heard
    // it.
    EXPECT_EQ(h.state().heard, std::vector<std::string>{"past up"})
        << "the counter took Up from the window, not from the shortcuts";

    h.dispatch(Heard{"--"});
    h.dispatch(OpenMenu{});
    ASSERT_EQ(h.core().overlays(id)->size(), 1u);
    QTest::keyClick(win->windowHandle(), Qt::Key_Escape);
    h.settle();
    // Escape left no trace but the dismissal: the menu kept it from both subscriptions, though the
    // counter would have left it alone.
    EXPECT_EQ(h.state().heard, (std::vector<std::string>{"past up", "--", "menu dismissed"}));
}
} // namespace

} // namespace core_widget_tests
