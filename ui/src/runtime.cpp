/*
 * Runs a message-driven Qt interface: effect results, timer ticks, stream items, keys and window
 * events become messages in an inbox. drain() feeds them to the program on the GUI thread, runs
 * the tasks it returns, brings the subscriptions in line and rebuilds the views of the open
 * windows. Effects and streams may finish on other threads, so they come back through the mailbox,
 * which posts to context_. An event filter on the application sees input before the widgets do and
 * empties the inbox first. start() makes the first pass, exec() runs the event loop, and
 * destruction closes the mailbox before anything else goes.
 */
#include "ui/runtime.h"

#include "base/log.h"
#include "glyph_cache.h"
#include "key_translation.h"
#include "message_chain.h"
#include "pointer_follower.h"
#include "ui/qt_services.h"
#include "window_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <atomic>
#include <mutex>
#include <set>

namespace ui {

namespace {

constexpr std::string_view log_target = "ui::runtime";
// Messages that keep producing messages are handed back to the event loop
// after this many rounds, so input and painting go on.
constexpr int max_rounds_per_drain = 64;

class InputFilter final : public QObject {
public:
    explicit InputFilter(RuntimeCore& core) : core_(core) {}
    bool eventFilter(QObject* target, QEvent* event) override {
        return core_.input_event(target, event);
    }

private:
    RuntimeCore& core_;
};

// Events of these types make input_event() empty the inbox before they are delivered; a type left
// out here passes without that.
bool is_input(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

// Posts calls to the GUI thread from any thread, until the runtime closes it.
class Mailbox {
public:
    explicit Mailbox(QObject* context) : context_(context) {}
    // The lock is held across invokeMethod, so close() cannot return while another thread still
    // uses context_. The queued connection makes fn run later from the event loop, even when
    // post() is called on the GUI thread.
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        if (context_)
            QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
    }
    // Once this returns, post() drops its calls, so the context may be destroyed.
    void close() {
        std::lock_guard lock(mutex_);
        context_ = nullptr;
    }

private:
    std::mutex mutex_;
    QObject* context_;
};

namespace {
// Shared by a running stream and the push function given to its producer, which may outlive the
// Running entry.
struct StreamState {
    std::atomic<bool> alive{true};
};
} // namespace

struct RuntimeCore::Running {
    detail::SourceSpec spec;
    std::unique_ptr<TimerHandle> timer;
    // Due time of the next tick, kept so that tick() counts from it and not from the later moment
    // at which it really ran.
    TimePoint next{};
    std::shared_ptr<StreamState> stream;
    // Set for streams only; called, unless empty, when the source leaves the set or the runtime
    // ends.
    StreamStop stop;
};

// State of one effect in flight, shared by all copies of its completion.
struct RuntimeCore::Pending {
    // Atomic because the completion can be called on any thread, and more than once.
    std::atomic<bool> fired{false};
    std::function<std::any(std::any)> on_output;
    ChainPtr chain;
    // Continues the surrounding chain or batch; empty when nothing waits for the effect.
    std::function<void()> done;
};

RuntimeCore::RuntimeCore(Program& program, RuntimeEnv env)
    : program_(program), env_(std::move(env)), context_(std::make_unique<QObject>()) {
    if (!env_.services.clock || !env_.services.text || !env_.services.clipboard ||
        !env_.services.urls || !env_.services.file_dialogs || !env_.services.system_info)
        base::panic("ui::RuntimeCore needs every platform service");
    if (!env_.background)
        env_.background = std::make_shared<ThreadPoolExecutor>(2);
    // open_window() dereferences this optional when it builds a host, so it has to hold a value
    // from here on.
    if (!env_.settings.window_positions)
        env_.settings.window_positions = platform_window_positions();
    mailbox_ = std::make_shared<Mailbox>(context_.get());
    follower_ = std::make_unique<detail::PointerFollower>(context_.get());
    frames_ = std::make_unique<FrameClock>(*env_.services.clock);
    // Before any window draws a text.
    detail::cache_large_glyphs();

    const QString app_id = QString::fromStdString(env_.settings.application_id);
    QGuiApplication::setApplicationName(app_id);
    QGuiApplication::setDesktopFileName(app_id);
    // Closing the last window must not end the loop; the Exit effect does that through drain().
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    if (!env_.settings.font_family.empty())
        font.setFamily(QString::fromStdString(env_.settings.font_family));
    // Qt does not accept a pixel size of zero or less, so a text size that rounds to 0 becomes 1.
    font.setPixelSize(std::max(1, saturating_round(env_.settings.text_size)));
    font.setStyleStrategy(env_.settings.antialiasing ? QFont::PreferAntialias : QFont::NoAntialias);
    QApplication::setFont(font);

    register_builtin_effects();
    registry_.merge(env_.effects);
    filter_ = std::make_unique<InputFilter>(*this);
    // From here on input_event() can be called and uses follower_, so the members it needs are
    // built before this.
    qApp->installEventFilter(filter_.get());
}

RuntimeCore::~RuntimeCore() {
    // Comes first, so that a worker finishing now posts nothing to context_, which is destroyed
    // below. Calls already queued go with context_ itself, as Qt drops the posted events of a
    // deleted receiver.
    mailbox_->close();
    qApp->removeEventFilter(filter_.get());
    for (auto& [id, running] : sources_) {
        // Cleared before stop() runs, so items pushed while the stream winds down are dropped.
        if (running->stream)
            running->stream->alive = false;
        if (running->stop)
            running->stop();
    }
    sources_.clear();
    // Every window goes before the services, frame clock and press
    // broadcast its widgets use: the open ones, and the closed ones still
    // waiting for deferred deletion.
    windows_.clear();
    // A window whose deferred deletion has already run leaves a null QPointer, and deleting null
    // does nothing.
    for (const QPointer<QWidget>& w : closing_)
        delete w.data();
    closing_.clear();
    context_.reset();
    // Widgets removed by the reconciler wait for deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps one queued drain from being posted again. During a drain it does nothing, because that
// drain looks at the inbox once more at its end and posts the next one itself.
void RuntimeCore::post_drain() {
    if (drain_posted_ || draining_)
        return;
    drain_posted_ = true;
    QMetaObject::invokeMethod(
        context_.get(), [this] { drain(); }, Qt::QueuedConnection);
}

// Must run on the GUI thread, as inbox_ has no lock; other threads come through the mailbox. The
// message is only stored here, not handled, so callers may enqueue while they iterate over
// sources_.
void RuntimeCore::enqueue(std::any message) {
    // An empty std::any counts as no message, so a handler can ignore an event by returning one.
    if (!message.has_value())
        return;
    inbox_.push_back(std::move(message));
    post_drain();
}

// A drain entered again from inside update() or a view returns at once; its messages stay in the
// inbox for the outer one.
void RuntimeCore::drain() {
    if (draining_)
        return;
    draining_ = true;
    drain_posted_ = false;
    bool handled = false;
    for (int round = 0; round < max_rounds_per_drain && !inbox_.empty(); ++round) {
        std::deque<std::any> batch;
        // Messages that update() or its tasks produce land in the emptied inbox and wait for the
        // next round, so the batch does not change while it is walked. If one message yields two
        // immediate ones, round 0 handles 1 and round 1 handles 2.
        batch.swap(inbox_);
        for (auto& m : batch) {
            detail::TaskPtr task = program_.update(std::move(m));
            program_.after_update();
            run(task);
            handled = true;
        }
        // Done once per round and not per message, so the subscriptions follow the state left by
        // the whole batch.
        diff_subscriptions();
    }
    // However many rounds ran, the views are rebuilt once, from the state after the last of them.
    if (handled || views_dirty_)
        render();
    // Has to be cleared before post_drain(), which refuses to post while it is set. Messages left
    // after the last round, or queued by rendering, then get a new drain from the event loop.
    draining_ = false;
    if (!inbox_.empty())
        post_drain();
    // QCoreApplication::exit() affects only a loop that is running; a request made before exec()
    // stays in exit_requested_ and is answered there.
    if (exit_requested_ && in_exec_)
        QCoreApplication::exit(exit_status_);
}

void RuntimeCore::start() {
    // Sources start before the first view is built. Setting views_dirty_ makes drain() render even
    // when the inbox is empty.
    diff_subscriptions();
    views_dirty_ = true;
    drain();
}

// Outside a drain the views are rebuilt before this returns. Called from update(), it only sets
// the flag, and the render that ends the drain picks it up.
void RuntimeCore::refresh() {
    views_dirty_ = true;
    if (draining_)
        post_drain();
    else
        drain();
}

int RuntimeCore::exec() {
    if (exit_requested_)
        return exit_status_;
    in_exec_ = true;
    const int status = QApplication::exec();
    in_exec_ = false;
    // A loop ended by something other than the Exit effect gives its own status.
    return exit_requested_ ? exit_status_ : status;
}

void RuntimeCore::render() {
    // Cleared before the program is asked for its views, so a change flagged meanwhile is kept and
    // not wiped at the end.
    views_dirty_ = false;
    for (auto& [id, host] : windows_) {
        host->set_title(program_.title(id));
        const Scale scale(program_.scale_factor(id));
        detail::NodePtr root = program_.view(id);
        host->reconciler().reconcile(root, scale);
    }
    // Windows are shown after their content is reconciled, so they do not appear empty. The set is
    // swapped out first because showing a window can deliver events that add to it; ids closed in
    // the meantime have no host and are skipped.
    std::set<WindowId> show;
    show.swap(to_show_);
    for (WindowId id : show)
        if (WindowHost* h = host(id))
            h->show();
}

// Tasks.

void RuntimeCore::run(const detail::TaskPtr& task) {
    if (task)
        run_node(task, nullptr, {});
}

// Walks a task tree. chain carries the mappers of the enclosing Map nodes, and done is called once
// the node has finished. That can be before this returns: None and Immediate finish at once, while
// performed effects finish later from the event loop.
void RuntimeCore::run_node(const detail::TaskPtr& node, const ChainPtr& chain,
                           std::function<void()> done) {
    using K = detail::TaskNode::Kind;
    switch (node->kind) {
    case K::None:
        if (done)
            done();
        return;
    case K::Immediate:
        enqueue(detail::lift_through(chain.get(), node->message));
        if (done)
            done();
        return;
    case K::Map: {
        // Messages of the child, also those of effects that end much later, must pass this mapper,
        // so it is handed down in the chain.
        run_node(node->children.front(), detail::wrap(node->mapper, chain), std::move(done));
        return;
    }
    case K::Batch: {
        // The count is shared because each child gets its own copy of join. It starts at the full
        // size before any child runs: with three children, one that finishes at once takes it from
        // 3 to 2, and done still waits for the last.
        auto left = std::make_shared<std::size_t>(node->children.size());
        auto join = [left, done = std::move(done)] {
            if (--*left == 0 && done)
                done();
        };
        for (const auto& c : node->children)
            run_node(c, chain, join);
        return;
    }
    case K::Chain:
        run_chain(node, 0, chain, std::move(done));
        return;
    case K::Effect:
        perform(node, chain, std::move(done));
        return;
    }
}

// Runs the children strictly one after another, each started by the done call of the one before.
// With two children the index goes 0, 1 and then 2, which is past the end and calls done. The
// lambda captures node by value, since the caller's reference may be gone when an effect ends.
void RuntimeCore::run_chain(const detail::TaskPtr& node, std::size_t index, const ChainPtr& chain,
                            std::function<void()> done) {
    if (index >= node->children.size()) {
        if (done)
            done();
        return;
    }
    run_node(node->children[index], chain, [this, node, index, chain, done = std::move(done)] {
        run_chain(node, index + 1, chain, done);
    });
}

// Starts one effect and routes its output back as a message. The interceptor is asked first; after
// that the registry entry decides how the effect is performed and on which thread.
void RuntimeCore::perform(const detail::TaskPtr& node, const ChainPtr& chain,
                          std::function<void()> done) {
    auto pending = std::make_shared<Pending>();
    pending->on_output = node->on_output;
    pending->chain = chain;
    pending->done = std::move(done);
    // Held weakly, so a performer that outlives the runtime does not keep the mailbox alive. The
    // raw this is used only inside the posted function, which runs on the GUI thread and is
    // dropped together with context_.
    std::weak_ptr<Mailbox> mailbox = mailbox_;
    // Results always come back through the event loop, as later messages.
    Completion completion = [pending, mailbox, this](std::any output) {
        // The exchange lets only the first caller through, even when two threads call at once;
        // later outputs are ignored.
        if (pending->fired.exchange(true))
            return;
        auto box = mailbox.lock();
        if (!box)
            return;
        box->post([pending, this, output = std::move(output)]() mutable {
            std::any msg =
                detail::lift_through(pending->chain.get(), pending->on_output(std::move(output)));
            // Enqueued before done runs, so in a chain this effect's message stands in the inbox
            // ahead of those of the next step.
            enqueue(std::move(msg));
            if (pending->done)
                pending->done();
        });
    };
    const AnyEffect& effect = node->effect;
    // An interceptor that returns true has taken the effect over and reports through completion;
    // until it does, a surrounding chain does not go on.
    if (env_.intercept && env_.intercept(effect, completion))
        return;
    const EffectRegistry::Entry* entry = registry_.find(effect.type());
    if (!entry) {
        base::error(log_target, "No performer for an effect; dropping it",
                    base::field("effect", effect.name()));
        // The chain continues without a message; otherwise the steps after this one would never
        // start.
        if (pending->done)
            pending->done();
        return;
    }
    // Performed at once on this thread, though its result still goes through the mailbox.
    if (entry->affinity == Affinity::Gui) {
        entry->perform(effect, completion);
        return;
    }
    env_.background->post(
        [perform = entry->perform, effect, completion] { perform(effect, completion); });
}

bool RuntimeCore::scroll_to(const effect::ScrollTo& e) {
    QWidget* w = nullptr;
    // Realised, or an item of a strip that is realised once scrolled to.
    const auto find = [&e](Reconciler& r) {
        QWidget* found = r.widget_for_key(e.key);
        return found ? found : r.reveal(e.key);
    };
    // With a window given, only that one is searched, and an unknown id finds nothing. Without
    // one, the first window in map order that has the key wins.
    if (e.window) {
        if (WindowHost* h = host(*e.window))
            w = find(h->reconciler());
    } else {
        for (auto& [id, h] : windows_)
            if ((w = find(h->reconciler())))
                break;
    }
    if (!w)
        return false;
    // A widget just added has no geometry until its layouts have run; each
    // pass may ask the layout around it for another.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Innermost area first, then each one around it.
    QWidget* target = w;
    // Each area found becomes the target for the next one out: the element is brought into view in
    // its own area, then that area within the one around it. Stopping at the innermost could leave
    // the element out of sight in nested areas.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(target, 0, 0);
            target = area;
        }
    return true;
}

void RuntimeCore::register_builtin_effects() {
    using namespace effect;
    // Handlers given to on() return their output directly; those given to on_async() get a
    // Completion and call it when the output is ready.
    registry_.on<OpenWindow>(Affinity::Gui,
                             [this](const OpenWindow& e) { return open_window(e.settings, e.id); });
    registry_.on<CloseWindow>(Affinity::Gui, [this](const CloseWindow& e) {
        close_window(e.window);
        return base::Unit{};
    });
    registry_.on<FocusWindow>(Affinity::Gui, [this](const FocusWindow& e) {
        if (WindowHost* h = host(e.window)) {
            h->raise();
            h->activateWindow();
        }
        return base::Unit{};
    });
    registry_.on<MoveWindow>(Affinity::Gui, [this](const MoveWindow& e) {
        // Where the window system places windows itself, a move is not ours.
        if (env_.settings.window_positions == WindowPositions::NotGiven)
            return base::Unit{};
        if (WindowHost* h = host(e.window))
            h->move(saturating_round(e.position.x), saturating_round(e.position.y));
        return base::Unit{};
    });
    registry_.on<ResizeWindow>(Affinity::Gui, [this](const ResizeWindow& e) {
        if (WindowHost* h = host(e.window))
            h->resize(std::max(0, saturating_round(e.size.width)),
                      std::max(0, saturating_round(e.size.height)));
        return base::Unit{};
    });
    registry_.on<QueryWindowMetrics>(Affinity::Gui, [this](const QueryWindowMetrics& e) {
        // Stays empty for a window that is not open, so the receiver can tell that from real
        // measurements.
        std::optional<WindowMetrics> out;
        if (WindowHost* h = host(e.window)) {
            WindowMetrics m;
            m.window_size = {static_cast<double>(h->width()), static_cast<double>(h->height())};
            m.scale_factor = h->devicePixelRatioF();
            if (QScreen* s = h->screen())
                m.monitor_size = ScreenSize{static_cast<double>(s->size().width()),
                                            static_cast<double>(s->size().height())};
            out = m;
        }
        return out;
    });
    registry_.on<FocusElement>(Affinity::Gui, [this](const FocusElement& e) {
        // Unlike scroll_to(), this does not call reveal(), so an item that is not realised yet
        // gives false, just as an unknown window does.
        WindowHost* h = host(e.window);
        QWidget* w = h ? h->reconciler().widget_for_key(e.key) : nullptr;
        if (!w)
            return false;
        w->setFocus(Qt::OtherFocusReason);
        return true;
    });
    registry_.on_async<ScrollTo>(Affinity::Gui, [this](const ScrollTo& e, Completion done) {
        // After the views are rebuilt (the drain that runs this effect ends
        // with that), so the element may be one the same update added; and
        // after Qt shows the widgets that rebuild added (queued by their
        // layouts then), since a hidden widget is not laid out.
        QMetaObject::invokeMethod(
            context_.get(),
            [this, e, done] {
                QMetaObject::invokeMethod(
                    context_.get(), [this, e, done] { done(std::any(scroll_to(e))); },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    });
    registry_.on<WriteClipboard>(Affinity::Gui, [this](const WriteClipboard& e) {
        return env_.services.clipboard->write(e.text);
    });
    registry_.on<ReadClipboard>(
        Affinity::Gui, [this](const ReadClipboard&) { return env_.services.clipboard->read(); });
    registry_.on_async<PickFile>(Affinity::Gui, [this](const PickFile& e, Completion done) {
        // done is kept by the callback, so a chain waits here until the picker answers.
        env_.services.file_dialogs->pick(e.request, [done](std::optional<std::filesystem::path> p) {
            done(std::any(std::move(p)));
        });
    });
    registry_.on<CloseFileDialogs>(Affinity::Gui, [this](const CloseFileDialogs&) {
        env_.services.file_dialogs->close_all();
        return base::Unit{};
    });
    registry_.on<OpenUrl>(Affinity::Gui,
                          [this](const OpenUrl& e) { return env_.services.urls->open(e.url); });
    // The only built-in effect that goes to the background executor. It captures the service and
    // not this, so it touches no runtime state from there.
    registry_.on<QuerySystemInfo>(
        Affinity::Background,
        [source = env_.services.system_info](const QuerySystemInfo&) { return source->query(); });
    // Only records the request; the end of a drain passes it to Qt. When this runs inside a drain,
    // post_drain() does nothing and that same drain ends the loop, after its render.
    registry_.on<Exit>(Affinity::Gui, [this](const Exit& e) {
        exit_requested_ = true;
        exit_status_ = e.status;
        post_drain();
        return base::Unit{};
    });
}

// Windows.

WindowId RuntimeCore::open_window(const WindowSettings& settings, std::optional<WindowId> wanted) {
    WindowId id;
    if (wanted) {
        // Nothing is ever taken out of used_windows_, so an id stays taken after its window closes
        // and a late message cannot reach a different window.
        if (used_windows_.count(*wanted))
            base::panic("ui::RuntimeCore::open_window: window id " + std::to_string(wanted->value) +
                        " is already used");
        id = *wanted;
    } else {
        // Skips numbers already taken by windows opened with a wanted id: with next_window_ at 5
        // and 5 taken, the new window gets 6 and next_window_ ends at 7.
        do
            id = WindowId{next_window_++};
        while (used_windows_.count(id));
    }
    used_windows_.insert(id);
    ReconcilerEnv renv;
    renv.clock = env_.services.clock.get();
    renv.text = env_.services.text.get();
    renv.presses = &presses_;
    renv.clipboard = env_.services.clipboard.get();
    renv.frames = frames_.get();
    renv.sink = [this](std::any m) { enqueue(std::move(m)); };
    renv.font_family = env_.settings.font_family;
    renv.text_size = env_.settings.text_size;
    renv.theme = env_.settings.theme;
    auto host = std::make_unique<WindowHost>(
        id, settings, *env_.settings.window_positions, std::move(renv),
        [this](WindowId w, const WindowEvent& e) { window_event(w, e); });
    WindowHost* raw = host.get();
    raw->set_on_uncaptured_key([this, id](const QKeyEvent& e) { uncaptured_key(id, e); });
    windows_.emplace(id, std::move(host));
    // The window shows once its first view is realised, with its title.
    (void)raw;
    if (settings.visible)
        to_show_.insert(id);
    views_dirty_ = true;
    // Called from outside a drain, the new window has its view when this returns. Called by the
    // OpenWindow effect, it gets the view from the render that ends the current drain.
    if (!draining_)
        drain();
    else
        post_drain();
    return id;
}

// Gives false for an id that is not open, so closing a window twice reports Closed once.
bool RuntimeCore::close_window(WindowId window) {
    auto it = windows_.find(window);
    if (it == windows_.end())
        return false;
    // Leaves windows_ at once, so host() no longer finds it, while the object itself lives on
    // until its deferred deletion.
    WindowHost* h = it->second.release();
    windows_.erase(it);
    h->hide();
    // The close may come from an event the window is still delivering.
    std::erase_if(closing_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    closing_.emplace_back(h);
    h->deleteLater();
    window_event(window, window_event::Closed{});
    return true;
}

// Null for a closed or unknown id, so callers have to test the result.
WindowHost* RuntimeCore::host(WindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.get();
}

QWidget* RuntimeCore::window(WindowId window) const {
    return host(window);
}

std::vector<WindowId> RuntimeCore::windows() const {
    std::vector<WindowId> out;
    for (const auto& [id, h] : windows_)
        out.push_back(id);
    return out;
}

const Reconciler* RuntimeCore::reconciler(WindowId window) const {
    WindowHost* h = host(window);
    return h ? &h->reconciler() : nullptr;
}

OverlayHost* RuntimeCore::overlays(WindowId window) const {
    WindowHost* h = host(window);
    return h ? &h->overlays() : nullptr;
}

void RuntimeCore::window_event(WindowId window, const WindowEvent& event) {
    for (auto& [id, running] : sources_)
        if (running->spec.kind == detail::SourceSpec::Kind::WindowEvents)
            enqueue(running->spec.on_window(window, event));
}

// The last of three key stages: GlobalKeys and LayerlessKeys sources were served in input_event(),
// before the focused widget saw the press.
void RuntimeCore::uncaptured_key(WindowId window, const QKeyEvent& event) {
    const KeyPress kp = detail::key_press(event);
    for (auto& [id, running] : sources_)
        if (running->spec.kind == detail::SourceSpec::Kind::Keys)
            enqueue(running->spec.on_key(kp, window));
}

// Returning true stops the event before its receiver; false lets it go on.
bool RuntimeCore::input_event(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
        // A widget that moves or appears under a resting pointer changes what lies beneath it
        // without a mouse move, so the follower is told.
        if (target->isWidgetType())
            follower_->layout_changed();
        return false;
    default:
        break;
    }
    const bool enter_or_leave = event->type() == QEvent::Enter || event->type() == QEvent::Leave;
    if (follower_->following()) {
        if (enter_or_leave && target->isWidgetType())
            follower_->crossed();
        // Its move of no distance: Qt derives enter and leave from it at
        // the window, and no widget sees the move itself.
        return event->type() == QEvent::MouseMove && target->isWidgetType();
    }
    // Qt gives input to the QWindow first and to its widgets after that. Acting on window targets
    // alone handles each event once, ahead of the widgets.
    if ((!is_input(event->type()) && !enter_or_leave) || !target->isWindowType())
        return false;
    auto find = [&]() -> WindowHost* {
        for (auto& [id, h] : windows_)
            if (h->windowHandle() == target)
                return h.get();
        return nullptr;
    };
    if (WindowHost* h = find())
        follower_->pointer_event(*h, *event);
    else
        return false;
    if (enter_or_leave)
        return false;
    // What earlier events queued is handled before this one reaches a widget.
    if (!inbox_.empty() && !draining_)
        drain();
    // Looked up again because a message just handled may have closed the window, which takes its
    // host out of windows_.
    WindowHost* h = find();
    if (!h)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const KeyPress kp = detail::key_press(*ke);
        // These sources get every press, also one that a layer is about to take.
        for (auto& [id, running] : sources_)
            if (running->spec.kind == detail::SourceSpec::Kind::GlobalKeys)
                enqueue(running->spec.on_key(kp, h->id()));
        // Layers see keys first; what they capture goes no further. The
        // rest reaches the focused widget, and what nobody captured comes
        // back from the window to the key subscriptions.
        const WindowId window = h->id();
        const bool taken = h->overlays().deliver_key(*ke);
        if (!taken)
            for (auto& [id, running] : sources_)
                if (running->spec.kind == detail::SourceSpec::Kind::LayerlessKeys)
                    enqueue(running->spec.on_key(kp, window));
        return taken;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        QWidget* under = h->childAt(pos);
        const bool pressed = event->type() == QEvent::MouseButtonPress;
        if (pressed && h->testAttribute(Qt::WA_KeyboardFocusChange)) {
            // A click ends the keyboard's turn: Qt keeps its flag for the
            // window's life, so a field clicked after one Tab would still
            // draw the ring. The next Tab sets it again.
            h->setAttribute(Qt::WA_KeyboardFocusChange, false);
            if (QWidget* focus = h->focusWidget())
                focus->update();
        }
        // Over bare window area there is no child, and the window itself stands in.
        QWidget* on = under ? under : h;
        // buttons() includes the button of this press, so equality means no other one was held.
        // That first press fixes pressed_on_, and releases are reported for it wherever the
        // pointer has gone. With left held on one widget and right pressed over another, buttons()
        // is left and right together, so the first widget stays.
        if (pressed && me->buttons() == me->button())
            pressed_on_ = on;
        else if (!pressed && pressed_on_)
            on = pressed_on_;
        // On a release, buttons() no longer holds the released button, so NoButton means the last
        // one is up.
        if (!pressed && me->buttons() == Qt::NoButton)
            pressed_on_.clear();
        presses_.broadcast(on, PressNotice{me->globalPosition().toPoint(), me->button(), pressed});
        if (pressed)
            h->overlays().deliver_press(pos);
        // What the press made elsewhere (a field committing its typed value,
        // a list closing) is handled before the press reaches the control
        // under the pointer, so that control acts on the state the user
        // sees: a "Save" enabled by the value just committed takes the click.
        if (!inbox_.empty() && !draining_)
            drain();
        return false;
    }
    default:
        return false;
    }
}

// Subscriptions.

void RuntimeCore::diff_subscriptions() {
    // Compares the sources the program wants now with those running, by identity: new ones start,
    // known ones keep running, and the rest are stopped.
    std::vector<detail::SourceSpec> specs = program_.subscription();
    std::set<std::string> seen;
    for (auto& spec : specs) {
        if (!seen.insert(spec.identity).second) {
            base::debug(log_target, "Two subscription sources share an identity; keeping the first",
                        base::field("identity", spec.identity));
            continue;
        }
        auto it = sources_.find(spec.identity);
        // A timer whose period changes from 100 to 500 ms keeps the tick already scheduled and
        // counts 500 from there. A stream is not started again, but its next items go through the
        // new lift function.
        if (it != sources_.end()) {
            // Still in the set: keep it running, with the newest functions.
            it->second->spec = std::move(spec);
            continue;
        }
        start_source(spec);
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        Running& r = *it->second;
        // Set before stop(), so that items already queued for the GUI thread are dropped too.
        if (r.stream)
            r.stream->alive = false;
        if (r.stop)
            r.stop();
        it = sources_.erase(it);
    }
}

void RuntimeCore::start_source(const detail::SourceSpec& spec) {
    auto running = std::make_unique<Running>();
    running->spec = spec;
    // Never reset, so starts_of() also counts sources that have stopped since.
    ++starts_[spec.identity];
    Running& r = *running;
    sources_.emplace(spec.identity, std::move(running));
    switch (spec.kind) {
    case detail::SourceSpec::Kind::Timer:
        // The first tick comes one full period after the start, not at once. A period of zero or
        // less counts as 1 ms, here and in tick(), which divides by it.
        r.next = env_.services.clock->now() +
                 std::max<Duration>(spec.period, std::chrono::milliseconds(1));
        schedule_tick(r, spec.identity);
        break;
    case detail::SourceSpec::Kind::Stream: {
        r.stream = std::make_shared<StreamState>();
        std::weak_ptr<Mailbox> mailbox = mailbox_;
        std::shared_ptr<StreamState> state = r.stream;
        std::string id = spec.identity;
        // Called by the producer, possibly on another thread, so it reads only the atomic flag and
        // the mailbox; sources_ is touched in the posted function alone.
        auto push = [mailbox, state, id, this](std::any item) {
            if (!state->alive)
                return;
            if (auto box = mailbox.lock())
                box->post([state, id, this, item = std::move(item)]() mutable {
                    // Asked again because the source may have stopped between posting and
                    // delivery. Comparing the stream below keeps an item of an earlier run from
                    // reaching a newer source with the same identity.
                    if (!state->alive)
                        return;
                    auto it = sources_.find(id);
                    if (it == sources_.end() || it->second->stream != state)
                        return;
                    enqueue(it->second->spec.lift(std::move(item)));
                });
        };
        // The entry in sources_ and its stream state are in place by now, because the producer may
        // push as soon as it starts.
        r.stop = spec.start_stream(std::move(push));
        break;
    }
    // Nothing to start for these: the event handlers find them in sources_ when an event comes.
    case detail::SourceSpec::Kind::Keys:
    case detail::SourceSpec::Kind::GlobalKeys:
    case detail::SourceSpec::Kind::LayerlessKeys:
    case detail::SourceSpec::Kind::WindowEvents:
        break;
    }
}

// The callback carries the identity and not the Running, so a tick that arrives after its source
// is gone finds no entry and ends.
void RuntimeCore::schedule_tick(Running& r, const std::string& id) {
    r.timer = env_.services.clock->call_at(r.next, [this, id] { tick(id); });
}

void RuntimeCore::tick(const std::string& id) {
    auto it = sources_.find(id);
    if (it == sources_.end())
        return;
    Running& r = *it->second;
    const TimePoint now = env_.services.clock->now();
    enqueue(r.spec.on_tick(now));
    // Keep the rhythm: the next tick is one period after this one was due,
    // skipping any that were missed entirely.
    const Duration period = std::max<Duration>(r.spec.period, std::chrono::milliseconds(1));
    // With a period of 100 ms, a tick due at 1000 but run at 1350 first moves to 1100; then (1350
    // - 1100) / 100 + 1 = 3 more periods give 1400. The result is later than now, so a long stall
    // brings one tick and not a burst.
    r.next += period;
    if (r.next <= now)
        r.next += ((now - r.next) / period + 1) * period;
    schedule_tick(r, id);
}

std::vector<std::string> RuntimeCore::running_sources() const {
    std::vector<std::string> out;
    for (const auto& [id, r] : sources_)
        out.push_back(id);
    return out;
}

std::size_t RuntimeCore::starts_of(const std::string& identity) const {
    auto it = starts_.find(identity);
    return it == starts_.end() ? 0 : it->second;
}

} // namespace ui
