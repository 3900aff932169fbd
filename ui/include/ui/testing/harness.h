// A headless harness for applications on the runtime: runs state, update,
// view and subscriptions with fake services under QT_QPA_PLATFORM=offscreen,
// dispatches messages, runs immediate messages as the runtime does, captures
// effect descriptors for the test to inspect and answer, and finds elements
// of the realised views by text or key to send their messages. `user()`
// acts on its shown windows as a user does (testing/user.h: real Qt events
// at an element's place), settling after each event.
#pragma once

#include "ui/runtime.h"
#include "ui/testing/fakes.h"
#include "ui/testing/user.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <optional>
#include <string_view>

namespace ui::testing {

struct HarnessOptions {
    // Window effects (open, close, focus, move, resize, metrics), focus and
    // scroll-to of elements, and Exit are carried out for real unless this
    // is set.
    bool capture_window_effects = false;
    RuntimeSettings settings;
    // Measures the custom widgets' texts instead of the fake measurer (whose
    // every character is half the font size wide): set to draw pictures
    // whose layout matches the fonts they are painted with.
    std::shared_ptr<TextMeasurer> text;
    // Kinds carried out at once by these performers, as the runtime carries
    // them out, instead of being captured (an application's commands to a
    // device layer that is running for real).
    std::shared_ptr<const EffectRegistry> performed;
};

template <class State, class Msg>
class Harness {
public:
    struct Captured {
        AnyEffect effect;
        Completion complete;
    };

    Harness(ui::Program<State, Msg> program, State state, HarnessOptions options = {})
        : options_(options), background_(std::make_shared<ManualExecutor>()),
          runtime_(std::move(program), std::move(state), env()) {
        runtime_.core().start();
        settle();
    }
    ~Harness() { settle(); }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    [[nodiscard]] const State& state() const { return runtime_.state(); }
    [[nodiscard]] Runtime<State, Msg>& runtime() { return runtime_; }
    [[nodiscard]] RuntimeCore& core() { return runtime_.core(); }
    [[nodiscard]] FakeServices& fakes() { return fakes_; }
    [[nodiscard]] ManualExecutor& background() { return *background_; }
    // A user at the shown windows (link ui_testing).
    [[nodiscard]] User& user() {
        if (!user_)
            user_.emplace(runtime_.core(), [this] { settle(); });
        return *user_;
    }

    // Queues `m` and lets the runtime handle it and everything that follows.
    void dispatch(Msg m) {
        runtime_.core().enqueue(std::any(std::move(m)));
        settle();
    }
    void run(const Task<Msg>& task) {
        runtime_.run(task);
        settle();
    }
    // Runs posted calls and drains until nothing is left to do.
    void settle() {
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        runtime_.core().drain();
    }
    WindowId open_window(WindowSettings settings = {}) {
        const WindowId id = runtime_.core().open_window(settings);
        settle();
        return id;
    }
    // Advances virtual time, letting the runtime settle after every timer.
    void advance(Duration d) {
        const TimePoint end = fakes_.clock->now() + d;
        while (auto next = fakes_.clock->next_deadline()) {
            if (*next > end)
                break;
            fakes_.clock->advance_to(*next);
            settle();
        }
        fakes_.clock->advance_to(end);
        settle();
    }

    // Effects captured and not yet completed, oldest first.
    [[nodiscard]] std::vector<AnyEffect> pending_effects() const {
        std::vector<AnyEffect> out;
        for (const auto& c : captured_)
            out.push_back(c.effect);
        return out;
    }
    template <EffectKind E>
    [[nodiscard]] std::optional<E> find_effect() const {
        for (const auto& c : captured_)
            if (const E* e = c.effect.template as<E>())
                return *e;
        return std::nullopt;
    }
    // Completes the oldest pending effect of kind E with `output`; false
    // when there is none.
    template <EffectKind E>
    bool complete(typename E::Output output) {
        for (auto it = captured_.begin(); it != captured_.end(); ++it)
            if (it->effect.template as<E>()) {
                Completion done = it->complete;
                captured_.erase(it);
                done(std::any(std::move(output)));
                settle();
                return true;
            }
        return false;
    }

    // The first realised element showing `text` (text, button, checkbox,
    // text input), in any window, or in `window`.
    [[nodiscard]] std::optional<ElementRef> find_text(std::string_view text,
                                                      std::optional<WindowId> window = {}) const {
        return find([&](const ElementRef& e) { return e.node->text == text; }, window);
    }
    [[nodiscard]] std::optional<ElementRef> find_key(std::string_view key,
                                                     std::optional<WindowId> window = {}) const {
        return find([&](const ElementRef& e) { return e.key == key; }, window);
    }
    template <class Pred>
    [[nodiscard]] std::optional<ElementRef> find(Pred pred,
                                                 std::optional<WindowId> window = {}) const {
        for (WindowId w : runtime_.core().windows()) {
            if (window && *window != w)
                continue;
            for (const auto& e : runtime_.core().reconciler(w)->elements())
                if (pred(e))
                    return e;
        }
        return std::nullopt;
    }

    // Sends the on_press message of the button labelled `label`; false when
    // there is no such enabled button.
    bool press(std::string_view label) {
        auto e = find([&](const ElementRef& r) {
            return r.node->kind == detail::Kind::Button && r.node->text == label &&
                   static_cast<bool>(r.node->on_press);
        });
        if (!e)
            return false;
        e->send(e->node->on_press());
        settle();
        return true;
    }
    // Sends the on_input message of the element keyed `key` with `text`.
    bool type_into(std::string_view key, std::string text) {
        auto e = find_key(key);
        if (!e || !e->node->on_input)
            return false;
        e->send(e->node->on_input(std::move(text)));
        settle();
        return true;
    }

    [[nodiscard]] QImage grab(WindowId window) {
        settle();
        QWidget* w = runtime_.core().window(window);
        return w ? w->grab().toImage() : QImage();
    }

private:
    RuntimeEnv env() {
        RuntimeEnv e;
        e.services = fakes_.services();
        if (options_.text)
            e.services.text = options_.text;
        e.background = background_;
        e.settings = options_.settings;
        e.intercept = [this](const AnyEffect& effect, const Completion& done) {
            if (!options_.capture_window_effects && is_window_effect(effect))
                return false;
            if (options_.performed)
                if (const EffectRegistry::Entry* entry = options_.performed->find(effect.type())) {
                    entry->perform(effect, done);
                    return true;
                }
            captured_.push_back({effect, done});
            return true;
        };
        return e;
    }
    static bool is_window_effect(const AnyEffect& e) {
        return e.as<effect::OpenWindow>() || e.as<effect::CloseWindow>() ||
               e.as<effect::FocusWindow>() || e.as<effect::MoveWindow>() ||
               e.as<effect::ResizeWindow>() || e.as<effect::QueryWindowMetrics>() ||
               e.as<effect::FocusElement>() || e.as<effect::ScrollTo>() || e.as<effect::Exit>();
    }

    HarnessOptions options_;
    FakeServices fakes_;
    std::shared_ptr<ManualExecutor> background_;
    std::vector<Captured> captured_;
    Runtime<State, Msg> runtime_;
    std::optional<User> user_;
};

// A program on a harness with one window open at `size`, as the tests of
// controls inside a program use it. The window is made the active one (keys
// go to it) unless `activate` is false.
template <class State, class Msg>
struct ProgramWindow {
    Harness<State, Msg> h;
    WindowId id;
    QWidget* win = nullptr;

    ProgramWindow(Program<State, Msg> program, State state, ScreenSize size, bool activate = true)
        : h(std::move(program), std::move(state)) {
        WindowSettings ws;
        ws.size = size;
        id = h.open_window(ws);
        win = h.core().window(id);
        if (activate)
            win->activateWindow();
    }
    // The realised widget of the element keyed `k`, or null.
    [[nodiscard]] QWidget* key(std::string_view k) {
        return h.core().reconciler(id)->widget_for_key(k);
    }
};

} // namespace ui::testing
