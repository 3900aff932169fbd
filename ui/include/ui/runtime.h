// The GUI runtime: runs a message-driven application (state, update, view,
// title, subscription) on the Qt thread. Per message it calls update, then
// the after-update hook, and hands the returned task to the executor; after
// each batch it diffs the subscriptions by identity; then it asks every
// window for its view and title and reconciles them. The queue is drained
// before each input event reaches a widget, so no keystroke is handled
// against a stale view.
#pragma once

#include "ui/effects.h"
#include "ui/element.h"
#include "ui/executor.h"
#include "ui/frame_clock.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/services.h"
#include "ui/subscription.h"
#include "ui/task.h"
#include "ui/window.h"

#include <QObject>

class QKeyEvent;
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui {

struct RuntimeSettings {
    // The application id: the window class the window system groups by.
    std::string application_id = "Merovane";
    std::string font_family; // empty: Qt's default
    double text_size = 15.0; // logical pixels
    bool antialiasing = true;
    Theme theme; // what the style functions of built-in elements start from
    // Whether windows are placed and their moves reported; none: as the
    // platform says (platform_window_positions, qt_services.h). Tests say
    // what a platform they do not run on would.
    std::optional<WindowPositions> window_positions;
};

struct RuntimeEnv {
    Services services;
    std::shared_ptr<BackgroundExecutor> background;
    // The performers of the application's own effect kinds.
    EffectRegistry effects;
    // Sees every effect before its performer and takes it by returning true
    // (the test harness scripts results this way).
    std::function<bool(const AnyEffect&, const Completion&)> intercept;
    RuntimeSettings settings;
};

class WindowHost;
class Mailbox;
namespace detail {
class PointerFollower;
} // namespace detail

// The message-type-free part of the runtime. Everything here must be used on
// the GUI thread; a QApplication must exist.
class RuntimeCore {
public:
    // The application's functions, with messages type-erased.
    class Program {
    public:
        virtual ~Program() = default;
        virtual detail::TaskPtr update(std::any message) = 0;
        virtual void after_update() = 0;
        virtual std::vector<detail::SourceSpec> subscription() = 0;
        virtual detail::NodePtr view(WindowId window) = 0;
        virtual std::string title(WindowId window) = 0;
        virtual double scale_factor(WindowId window) = 0;
    };

    RuntimeCore(Program& program, RuntimeEnv env);
    ~RuntimeCore();
    RuntimeCore(const RuntimeCore&) = delete;
    RuntimeCore& operator=(const RuntimeCore&) = delete;

    // Queues a message; a drain follows from the event loop.
    void enqueue(std::any message);
    void run(const detail::TaskPtr& task);
    // Handles every queued message (batch by batch), then redraws.
    void drain();
    // The first subscription diff and the first views.
    void start();
    // Asks every window for its view again and realises it now, as after an
    // update (a view that reads more than the state changed).
    void refresh();
    // Runs the Qt event loop until an Exit effect; returns its status.
    int exec();
    [[nodiscard]] bool exit_requested() const { return exit_requested_; }
    [[nodiscard]] int exit_status() const { return exit_status_; }

    // Opens a window, under `id` when given (it must never have been used:
    // a reused id is a programming error and panics). The window stays
    // hidden until its first view is realised.
    WindowId open_window(const WindowSettings& settings, std::optional<WindowId> id = {});
    // False when there is no such window.
    bool close_window(WindowId window);
    [[nodiscard]] QWidget* window(WindowId window) const;
    [[nodiscard]] std::vector<WindowId> windows() const;
    [[nodiscard]] const Reconciler* reconciler(WindowId window) const;
    [[nodiscard]] OverlayHost* overlays(WindowId window) const;
    [[nodiscard]] PressBroadcast& presses() { return presses_; }
    // The frame clock every widget of every window shares.
    [[nodiscard]] FrameClock& frames() { return *frames_; }
    [[nodiscard]] const Services& services() const { return env_.services; }
    // The identities of the running subscription sources, sorted.
    [[nodiscard]] std::vector<std::string> running_sources() const;
    // How many times each source has been started (tests: never restarted).
    [[nodiscard]] std::size_t starts_of(const std::string& identity) const;

    // Called by the windows and the input filter.
    void window_event(WindowId window, const WindowEvent& event);
    bool input_event(QObject* target, QEvent* event);
    void uncaptured_key(WindowId window, const QKeyEvent& event);

private:
    struct Running;
    struct Pending;
    using ChainPtr = std::shared_ptr<const detail::MessageChain>;

    void post_drain();
    void run_node(const detail::TaskPtr& node, const ChainPtr& chain, std::function<void()> done);
    void run_chain(const detail::TaskPtr& node, std::size_t index, const ChainPtr& chain,
                   std::function<void()> done);
    void perform(const detail::TaskPtr& node, const ChainPtr& chain, std::function<void()> done);
    void diff_subscriptions();
    void start_source(const detail::SourceSpec& spec);
    void schedule_tick(Running& running, const std::string& id);
    void tick(const std::string& id);
    void render();
    // The ScrollTo effect on the views as they are now.
    bool scroll_to(const effect::ScrollTo& e);
    void register_builtin_effects();
    WindowHost* host(WindowId window) const;

    Program& program_;
    RuntimeEnv env_;
    EffectRegistry registry_;
    PressBroadcast presses_;
    // The widget that took the first press of the buttons held now: their
    // release is its, wherever the pointer is (Qt's implicit grab).
    QPointer<QWidget> pressed_on_;
    std::unique_ptr<FrameClock> frames_;
    std::deque<std::any> inbox_;
    bool draining_ = false;
    bool drain_posted_ = false;
    bool views_dirty_ = true;
    bool exit_requested_ = false;
    int exit_status_ = 0;
    bool in_exec_ = false;
    std::uint64_t next_window_ = 1;
    std::map<WindowId, std::unique_ptr<WindowHost>> windows_;
    std::vector<QPointer<QWidget>> closing_; // closed, waiting for deferred deletion
    std::set<WindowId> used_windows_;
    std::set<WindowId> to_show_;
    std::map<std::string, std::unique_ptr<Running>> sources_;
    std::map<std::string, std::size_t> starts_;
    std::shared_ptr<Mailbox> mailbox_;
    std::unique_ptr<QObject> filter_;
    std::unique_ptr<QObject> context_; // receives posted calls; destroyed first
    // Tells the widgets when the layout moves under a still pointer; its
    // queued follows ride on `context_`.
    std::unique_ptr<detail::PointerFollower> follower_;
};

// The runtime of one application.
template <class State, class Msg>
struct Program {
    std::function<Task<Msg>(State&, Msg)> update;
    std::function<Element<Msg>(const State&, WindowId)> view;
    std::function<std::string(const State&, WindowId)> title;    // optional
    std::function<Subscription<Msg>(const State&)> subscription; // optional
    std::function<double(const State&, WindowId)> scale_factor;  // optional: 1.0
    std::function<void(State&)> after_update; // optional: runs after every update
};

template <class State, class Msg>
class Runtime final : private RuntimeCore::Program {
public:
    Runtime(ui::Program<State, Msg> program, State state, RuntimeEnv env)
        : program_(std::move(program)), state_(std::move(state)), core_(*this, std::move(env)) {}

    [[nodiscard]] const State& state() const { return state_; }
    [[nodiscard]] RuntimeCore& core() { return core_; }
    [[nodiscard]] const RuntimeCore& core() const { return core_; }

    void run(const Task<Msg>& task) { core_.run(task.node()); }
    // Queues `m` and drains at once.
    void dispatch(Msg m) {
        core_.enqueue(std::any(std::move(m)));
        core_.drain();
    }

private:
    detail::TaskPtr update(std::any message) override {
        return program_.update(state_, std::any_cast<Msg&&>(std::move(message))).node();
    }
    void after_update() override {
        if (program_.after_update)
            program_.after_update(state_);
    }
    std::vector<detail::SourceSpec> subscription() override {
        if (!program_.subscription)
            return {};
        return program_.subscription(state_).sources();
    }
    detail::NodePtr view(WindowId w) override { return program_.view(state_, w).node(); }
    std::string title(WindowId w) override {
        return program_.title ? program_.title(state_, w) : std::string();
    }
    double scale_factor(WindowId w) override {
        return program_.scale_factor ? program_.scale_factor(state_, w) : 1.0;
    }

    ui::Program<State, Msg> program_;
    State state_;
    RuntimeCore core_;
};

} // namespace ui
