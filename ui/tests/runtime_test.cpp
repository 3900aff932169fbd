/*
 * Three small programs exercise the message loop, the subscriptions and the effects. State changes
 * only in each program's update, so a test sends a message and then reads the state or the fakes
 * to see what followed. The Harness tests move a fake clock by hand and hold each effect until the
 * test completes it. Where the thread or the performer of an effect matters, a ui::Runtime is
 * built directly on fake services and a manual executor, and Qt's events must be processed before
 * a result reaches the state.
 */
#include "base/log_capture.h"
#include "ui/qt_services.h"
#include "ui/runtime.h"
#include "ui/testing/harness.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>
#include <variant>

namespace runtime_tests {

namespace {

using namespace std::chrono_literals;
using ui::testing::Harness;

// The order of the loop: update, then the after-update hook, per message;
// an immediate message waits for a later update.

struct Start {};
struct Followup {};
struct Bump {};
using LoopMsg = std::variant<Start, Followup, Bump>;

// `log` keeps the order of updates and hooks; `hook_saw` keeps `value` as each hook found it,
// which ties a hook to its message.
struct LoopState {
    int value = 0;
    std::vector<std::string> log;
    std::vector<int> hook_saw;
};

ui::Program<LoopState, LoopMsg> loop_program() {
    ui::Program<LoopState, LoopMsg> p;
    p.update = [](LoopState& s, LoopMsg m) -> ui::Task<LoopMsg> {
        const char* name = std::holds_alternative<Start>(m)      ? "Start"
                           : std::holds_alternative<Followup>(m) ? "Followup"
                                                                 : "Bump";
        s.log.push_back(std::string("begin ") + name);
        // Raised once per message and before the hook runs, so Start followed by Followup gives
        // the hook 1 and then 2.
        ++s.value;
        ui::Task<LoopMsg> t;
        if (std::holds_alternative<Start>(m))
            t = ui::Task<LoopMsg>::done(Followup{});
        // Logged after the task is made: were Followup handled on the spot, its "begin" would
        // stand before "end Start".
        s.log.push_back(std::string("end ") + name);
        return t;
    };
    p.after_update = [](LoopState& s) {
        s.log.push_back("hook");
        s.hook_saw.push_back(s.value);
    };
    p.view = [](const LoopState& s, ui::WindowId) {
        using E = ui::Elements<LoopMsg>;
        // The key stays the same while the text changes, so a test can find the label whatever
        // number it shows.
        return E::column({E::text("Value " + std::to_string(s.value)).key("value"),
                          E::button("Bump").on_press(Bump{})});
    };
    return p;
}

TEST(RunLoop, AnImmediateMessageIsHandledInALaterUpdateAndTheHookRunsOncePerMessage) {
    Harness<LoopState, LoopMsg> h(loop_program(), {});
    h.dispatch(Start{});
    EXPECT_EQ(h.state().log, (std::vector<std::string>{"begin Start", "end Start", "hook",
                                                       "begin Followup", "end Followup", "hook"}));
    EXPECT_EQ(h.state().hook_saw, (std::vector<int>{1, 2}));
}

TEST(RunLoop, ABatchOfMessagesRunsTheHookAfterEachAndRendersOnce) {
    Harness<LoopState, LoopMsg> h(loop_program(), {});
    const ui::WindowId w = h.open_window();
    // enqueue only queues. All three Bumps wait for the one drain below, which takes `value` from
    // 0 to 3.
    for (int i = 0; i < 3; ++i)
        h.core().enqueue(std::any(LoopMsg(Bump{})));
    h.core().drain();
    EXPECT_EQ(h.state().hook_saw, (std::vector<int>{1, 2, 3}));
    auto label = h.find_key("value", w);
    ASSERT_TRUE(label);
    EXPECT_EQ(static_cast<QLabel*>(label->widget)->text(), "Value 3");
    // The label and the button were made when the window opened; the view after the drain reuses
    // them, so it creates none.
    EXPECT_EQ(h.core().reconciler(w)->stats().created, 0u);
}

TEST(RunLoop, TheHarnessFindsElementsByTextAndSendsTheirMessages) {
    Harness<LoopState, LoopMsg> h(loop_program(), {});
    h.open_window();
    EXPECT_TRUE(h.find_text("Value 0"));
    EXPECT_TRUE(h.press("Bump"));
    EXPECT_TRUE(h.find_text("Value 1"));
    // A press that finds no such text reports false and leaves the test running.
    EXPECT_FALSE(h.press("No such button"));
}

// Subscriptions keep their identity across recomputations.

struct Tick {
    ui::TimePoint at;
};
struct Other {};
struct SetTimer {
    bool on;
};
struct Item {
    int n;
};
using SubMsg = std::variant<Tick, Other, SetTimer, Item>;

// `timer_on` starts true, so the timer runs as soon as the harness is built. `ticks` holds the
// time each tick carried, not the time it was handled.
struct SubState {
    bool timer_on = true;
    bool stream_on = false;
    std::vector<ui::TimePoint> ticks;
    int others = 0;
    std::vector<int> items;
};

// What the stream's start and stop functions leave for the test. It is shared, so the sink can
// still be reached after the runtime has stopped the source.
struct StreamProbe {
    std::optional<ui::StreamSink<SubMsg>> sink;
    int starts = 0;
    int stops = 0;
};

// A null `probe` leaves the stream out, so the timer tests have the timer as their only source.
ui::Program<SubState, SubMsg> sub_program(std::shared_ptr<StreamProbe> probe) {
    ui::Program<SubState, SubMsg> p;
    p.update = [](SubState& s, SubMsg m) {
        std::visit(
            [&](auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Tick>)
                    s.ticks.push_back(v.at);
                else if constexpr (std::is_same_v<V, Other>)
                    ++s.others;
                else if constexpr (std::is_same_v<V, SetTimer>)
                    s.timer_on = v.on;
                else
                    s.items.push_back(v.n);
            },
            m);
        return ui::Task<SubMsg>();
    };
    p.view = [](const SubState&, ui::WindowId) { return ui::Elements<SubMsg>::text("x"); };
    // Builds the whole wanted set from the state, with new closures each time. A source is
    // therefore matched by its identity, such as the timer's period or the name "session", and not
    // by its functions.
    p.subscription = [probe](const SubState& s) {
        std::vector<ui::Subscription<SubMsg>> subs;
        if (s.timer_on)
            subs.push_back(ui::every(250ms, [](ui::TimePoint t) { return SubMsg(Tick{t}); }));
        if (probe)
            subs.push_back(ui::stream<SubMsg>("session", [probe](ui::StreamSink<SubMsg> sink) {
                // Runs once per start of the source. The function returned below is its stop, so
                // `starts` and `stops` together tell whether it is running.
                probe->sink = sink;
                ++probe->starts;
                return [probe] { ++probe->stops; };
            }));
        return ui::Subscription<SubMsg>::batch(std::move(subs));
    };
    return p;
}

TEST(Subscriptions, ATimerThatStaysInTheSetKeepsItsRhythmWhileOtherMessagesArrive) {
    Harness<SubState, SubMsg> h(sub_program(nullptr), {});
    // Read before any advance, so it is also the moment the timer started, and the ticks are
    // measured from it.
    const ui::TimePoint t0 = h.fakes().clock->now();
    // Another message every 100 ms recomputes the subscriptions 20 times; a
    // runtime that restarted the 250 ms timer each time would never tick.
    for (int i = 0; i < 20; ++i) {
        h.advance(100ms);
        h.dispatch(Other{});
    }
    EXPECT_EQ(h.state().others, 20);
    // 20 steps of 100 ms make 2,000 ms, which holds 8 periods of 250 ms. The first tick falls
    // inside the step from 200 to 300 ms and must still carry 250 ms, which the loop below checks
    // for each tick.
    ASSERT_EQ(h.state().ticks.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(h.state().ticks[k] - t0, 250ms * static_cast<int>(k + 1)) << "tick " << k;
    // The source's identity begins with its period in nanoseconds, 250 ms being 250,000,000. One
    // start means that no recomputation replaced it.
    EXPECT_EQ(h.core().starts_of("every:250000000:"), 1u);
}

TEST(Subscriptions, ASourceStopsWhenItLeavesTheSetAndStartsAfreshWhenItReturns) {
    Harness<SubState, SubMsg> h(sub_program(nullptr), {});
    // One tick at 250 ms, which leaves the timer 50 ms into its next period when it is stopped.
    h.advance(300ms);
    ASSERT_EQ(h.state().ticks.size(), 1u);
    h.dispatch(SetTimer{false});
    EXPECT_TRUE(h.core().running_sources().empty());
    h.advance(1s);
    EXPECT_EQ(h.state().ticks.size(), 1u);
    // This is 1,300 ms after the start. A timer that had kept its old rhythm would tick next at
    // 1,500 ms, only 200 ms later; the 250 ms expected below shows a fresh start.
    const ui::TimePoint back = h.fakes().clock->now();
    h.dispatch(SetTimer{true});
    h.advance(250ms);
    ASSERT_EQ(h.state().ticks.size(), 2u);
    EXPECT_EQ(h.state().ticks[1] - back, 250ms);
    EXPECT_EQ(h.core().starts_of("every:250000000:"), 2u);
}

TEST(Subscriptions, AStreamTakesItemsFromAnyThreadAndIsStartedOnce) {
    auto probe = std::make_shared<StreamProbe>();
    Harness<SubState, SubMsg> h(sub_program(probe), {});
    // Each dispatch recomputes the set with a new start function under the same name, which must
    // not start the stream again.
    h.dispatch(Other{});
    h.dispatch(Other{});
    ASSERT_EQ(probe->starts, 1);
    ASSERT_TRUE(probe->sink);
    std::thread producer([sink = *probe->sink] {
        for (int i = 1; i <= 3; ++i)
            sink.push(Item{i});
    });
    // The thread has ended before settle runs, so all three items are already pushed, and update
    // handles them on the test's own thread.
    producer.join();
    h.settle();
    EXPECT_EQ(h.state().items, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(probe->stops, 0);
}

TEST(Subscriptions, AStreamThatLeavesTheSetIsStoppedAndItsLatePushesAreDropped) {
    auto probe = std::make_shared<StreamProbe>();
    auto program = sub_program(probe);
    // Copied out before the field is replaced, because the new function calls it.
    auto inner = program.subscription;
    program.subscription = [inner](const SubState& s) {
        // With the timer off the whole set is empty, so SetTimer{false} takes the stream away as
        // well.
        return s.timer_on ? inner(s) : ui::Subscription<SubMsg>::none();
    };
    Harness<SubState, SubMsg> h(program, {});
    ASSERT_TRUE(probe->sink);
    // A copy of the first run's sink, since a restart writes a new one into the probe. Both pushes
    // below go through this one.
    const ui::StreamSink<SubMsg> sink = *probe->sink;
    sink.push(Item{1}); // queued before the stop, delivered after it: dropped
    // Queued and drained directly in the core, so the stop is handled while the item pushed above
    // is still on its way.
    h.core().enqueue(std::any(SubMsg(SetTimer{false})));
    h.core().drain();
    EXPECT_EQ(probe->stops, 1);
    sink.push(Item{2});
    h.settle();
    EXPECT_TRUE(h.state().items.empty());
    h.dispatch(SetTimer{true});
    // Coming back into the set calls the start function again, though the name is the same.
    EXPECT_EQ(probe->starts, 2);
}

// Effects as data: inspected, scripted, chained.

struct SaveSettings {
    using Output = base::Result<void, std::string>;
    // The name by which a log entry tells the kind of effect; the last test reads it for
    // Unperformed.
    static constexpr std::string_view name = "save settings";
    std::string text;
    friend bool operator==(const SaveSettings&, const SaveSettings&) = default;
};

struct Copy {};
struct Copied {
    bool ok;
};
struct Quit {};
struct Saved {
    bool ok;
};
struct Info {
    ui::SystemInfo info;
};
struct AskInfo {};
struct Import {};
struct Picked {
    std::optional<std::filesystem::path> path;
};
struct Visit {};
struct Unknown {};
struct CloseDialogs {};
using FxMsg = std::variant<Copy, Copied, Quit, Saved, Info, AskInfo, Import, Picked, Visit, Unknown,
                           CloseDialogs>;

// A kind nobody performs.
struct Unperformed {
    using Output = int;
    static constexpr std::string_view name = "unperformed";
    friend bool operator==(const Unperformed&, const Unperformed&) = default;
};

// An empty optional means no answer yet, which differs from an answer of false. `picked` gains one
// entry per answered dialog, and an empty entry stands for a cancelled one.
struct FxState {
    std::optional<bool> copied;
    std::optional<bool> saved;
    std::optional<ui::SystemInfo> info;
    std::vector<std::optional<std::filesystem::path>> picked;
    int unknown_results = 0;
};

ui::Program<FxState, FxMsg> fx_program() {
    using T = ui::Task<FxMsg>;
    ui::Program<FxState, FxMsg> p;
    // A message holds one alternative, so at most one of these tests matches. Requests return a
    // task; results are stored and fall through to the empty task at the end.
    p.update = [](FxState& s, FxMsg m) -> T {
        if (std::holds_alternative<Copy>(m))
            return T::perform(
                ui::effect::WriteClipboard{"1234-5678-9012-3456"},
                [](const base::Result<void, std::string>& r) { return Copied{r.has_value()}; });
        if (auto* c = std::get_if<Copied>(&m))
            s.copied = c->ok;
        // The order matters: Exit is the second link, so the program cannot leave before the save
        // has given its result, good or bad.
        if (std::holds_alternative<Quit>(m))
            return T::chain(
                {T::perform(SaveSettings{"zoom = 1.0"},
                            [](const SaveSettings::Output& r) { return Saved{r.has_value()}; }),
                 T::fire(ui::effect::Exit{0})});
        if (auto* sv = std::get_if<Saved>(&m))
            s.saved = sv->ok;
        if (std::holds_alternative<AskInfo>(m))
            return T::perform(ui::effect::QuerySystemInfo{},
                              [](ui::SystemInfo i) { return Info{std::move(i)}; });
        if (auto* i = std::get_if<Info>(&m))
            s.info = i->info;
        if (std::holds_alternative<Import>(m)) {
            ui::FileDialogRequest req;
            req.title = "Import profile";
            req.filters = {{"Profiles", {"dat"}}};
            return T::perform(ui::effect::PickFile{req},
                              [](std::optional<std::filesystem::path> p) { return Picked{p}; });
        }
        if (auto* pk = std::get_if<Picked>(&m))
            s.picked.push_back(pk->path);
        if (std::holds_alternative<Visit>(m))
            return T::fire(ui::effect::OpenUrl{"https://example.org/"});
        if (std::holds_alternative<CloseDialogs>(m))
            return T::fire(ui::effect::CloseFileDialogs{});
        if (std::holds_alternative<Unknown>(m))
            return T::perform(Unperformed{}, [](int) { return Unknown{}; });
        return T();
    };
    p.view = [](const FxState&, ui::WindowId) { return ui::Elements<FxMsg>::text("x"); };
    return p;
}

TEST(Effects, TheHarnessCapturesEffectsAndTheirScriptedResultsComeBackAsMessages) {
    Harness<FxState, FxMsg> h(fx_program(), {});
    h.dispatch(Copy{});
    EXPECT_EQ(h.find_effect<ui::effect::WriteClipboard>(),
              ui::effect::WriteClipboard{"1234-5678-9012-3456"});
    // Nothing was performed: the effect is held, and `copied` stays empty until the test supplies
    // a result.
    EXPECT_FALSE(h.state().copied);
    ASSERT_TRUE(h.complete<ui::effect::WriteClipboard>(base::Err(std::string("no clipboard"))));
    // Compares equal only when the optional holds false; an empty one would fail here.
    EXPECT_EQ(h.state().copied, false);
    EXPECT_TRUE(h.pending_effects().empty());
}

TEST(Effects, AChainStartsItsNextTaskOnlyWhenThePreviousHasFinished) {
    Harness<FxState, FxMsg> h(fx_program(), {});
    h.dispatch(Quit{});
    EXPECT_TRUE(h.find_effect<SaveSettings>());
    EXPECT_FALSE(h.core().exit_requested()) << "exit must wait for the save";
    // The empty braces are a successful result without a value, so Saved carries true and the
    // chain goes on to Exit.
    ASSERT_TRUE(h.complete<SaveSettings>({}));
    EXPECT_EQ(h.state().saved, true);
    EXPECT_TRUE(h.core().exit_requested());
}

TEST(Effects, GuiEffectsRunOnTheGuiThreadAndOthersOnTheBackgroundExecutor) {
    ui::testing::FakeServices fakes;
    // Holds background work until run_all, which lets the test look at the state between the
    // request and its result.
    auto background = std::make_shared<ui::testing::ManualExecutor>();
    ui::RuntimeEnv env;
    env.services = fakes.services();
    env.background = background;
    ui::Runtime<FxState, FxMsg> rt(fx_program(), {}, std::move(env));
    // Several passes, because handling one event can post another: an effect's result has to come
    // back as a message and then go through update.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    rt.dispatch(Copy{});
    settle();
    EXPECT_EQ(fakes.clipboard->text, "1234-5678-9012-3456");
    EXPECT_EQ(rt.state().copied, true);

    rt.dispatch(AskInfo{});
    settle();
    EXPECT_FALSE(rt.state().info) << "system information is gathered off the GUI thread";
    // Exactly one job was waiting: the clipboard write before it ran without the executor. The
    // settle after this brings the result into the state.
    EXPECT_EQ(background->run_all(), 1u);
    settle();
    ASSERT_TRUE(rt.state().info);
    EXPECT_EQ(rt.state().info->graphics_adapter, "offscreen");

    // File dialogs answer later, without a nested event loop.
    rt.dispatch(Import{});
    settle();
    ASSERT_EQ(fakes.file_dialogs->requests.size(), 1u);
    EXPECT_EQ(fakes.file_dialogs->requests[0].filters[0].extensions,
              std::vector<std::string>{"dat"});
    EXPECT_TRUE(rt.state().picked.empty());
    ASSERT_TRUE(fakes.file_dialogs->answer(std::filesystem::path("/tmp/a.dat")));
    settle();
    rt.dispatch(Import{});
    // Answered with no settle in between, so the dialog must already have been asked for when
    // dispatch returns.
    ASSERT_TRUE(fakes.file_dialogs->answer(std::nullopt));
    settle();
    // The cancelled dialog adds an empty entry after the path, so two entries are expected and not
    // one.
    EXPECT_EQ(rt.state().picked, (std::vector<std::optional<std::filesystem::path>>{
                                     std::filesystem::path("/tmp/a.dat"), std::nullopt}));

    rt.dispatch(Visit{});
    EXPECT_EQ(fakes.urls->opened, std::vector<std::string>{"https://example.org/"});
}

TEST(Effects, ClosingTheFileDialogsAnswersEveryOpenOneAsCancelled) {
    ui::testing::FakeServices fakes;
    ui::RuntimeEnv env;
    env.services = fakes.services();
    env.background = std::make_shared<ui::testing::ManualExecutor>();
    ui::Runtime<FxState, FxMsg> rt(fx_program(), {}, std::move(env));
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    rt.dispatch(Import{});
    rt.dispatch(Import{});
    settle();
    // Both requests stay open side by side; the second neither waits for the first nor replaces
    // it.
    ASSERT_EQ(fakes.file_dialogs->open_count(), 2u);
    rt.dispatch(CloseDialogs{});
    settle();
    EXPECT_EQ(fakes.file_dialogs->open_count(), 0u);
    // One empty answer for each open dialog, so no task is left waiting for its result.
    EXPECT_EQ(rt.state().picked,
              (std::vector<std::optional<std::filesystem::path>>{std::nullopt, std::nullopt}));
}

// The platform's dialogs: one still open when they are closed answers none
// and goes away.
TEST(Effects, TheQtFileDialogsCloseWhenAskedAndAnswerNone) {
    // Used without a runtime, so the callback given to pick is the only way an answer is seen.
    ui::QtFileDialogs dialogs;
    std::vector<std::optional<std::filesystem::path>> answers;
    ui::FileDialogRequest request;
    request.title = "Select Biquads";
    dialogs.pick(request, [&](std::optional<std::filesystem::path> p) { answers.push_back(p); });
    // Counts the file dialogs on screen by asking Qt for its top-level windows, as `dialogs` hands
    // out no widget. Each test of the two conditions adds 0 or 1.
    const auto shown = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += dynamic_cast<QFileDialog*>(w) != nullptr && w->isVisible();
        return n;
    };
    ASSERT_EQ(shown(), 1);
    dialogs.close_all();
    // Deletion put off with deleteLater waits for an event loop, which this test does not run, so
    // those events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, (std::vector<std::optional<std::filesystem::path>>{std::nullopt}));
    EXPECT_EQ(shown(), 0);
    dialogs.close_all(); // nothing left to close
    // A dialog answers once: closing again must not call its callback a second time.
    EXPECT_EQ(answers.size(), 1u);
}

TEST(Effects, AnEffectWithoutAPerformerIsLoggedAndDropped) {
    // Stands before the runtime and the dispatch, so the entry is captured when it is written.
    base::ScopedLogCapture log;
    ui::testing::FakeServices fakes;
    ui::RuntimeEnv env;
    env.services = fakes.services();
    env.background = std::make_shared<ui::testing::ManualExecutor>();
    // A runtime and not the harness, which would hold the effect as pending, as it does
    // SaveSettings, instead of looking for a performer.
    ui::Runtime<FxState, FxMsg> rt(fx_program(), {}, std::move(env));
    rt.dispatch(Unknown{});
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const auto events = log.with_message("No performer for an effect; dropping it");
    ASSERT_EQ(events.size(), 1u);
    // The entry's `effect` field carries the kind's own `name`, so the log tells which effect was
    // dropped.
    EXPECT_EQ(base::field_text(*events[0].find("effect")), "unperformed");
}

} // namespace

} // namespace runtime_tests
