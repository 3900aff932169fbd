/*
 * Shows a node tree in a real window on top of the fake services, so a test can find elements and
 * move time. The Mount is itself the core's program: update records each message in sent_ and,
 * when follow_ is set, rebuilds root_ from it. show_node, show_followed and advance settle before
 * they return, so the widgets have caught up when the test looks at them.
 */
#include "ui/testing/mount.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace ui::testing {

namespace {

RuntimeEnv mount_env(const FakeServices& fakes, const std::shared_ptr<ManualExecutor>& background,
                     const MountOptions& options) {
    RuntimeEnv env;
    env.services = fakes.services();
    if (options.text)
        env.services.text = options.text;
    env.background = background;
    env.settings = options.settings;
    return env;
}

} // namespace

Mount::Mount(MountOptions options)
    : background_(std::make_shared<ManualExecutor>()),
      root_(Elements<std::monostate>::space().node()),
      core_(std::make_unique<RuntimeCore>(static_cast<RuntimeCore::Program&>(*this),
                                          mount_env(fakes_, background_, options))),
      user_(*core_, [this] { settle(); }) {
    core_->start();
    WindowSettings settings;
    settings.size = options.size;
    settings.min_size = {1, 1};
    window_ = core_->open_window(settings);
    settle();
}

namespace {
MountOptions sized(ScreenSize size) {
    MountOptions o;
    o.size = size;
    return o;
}
} // namespace

Mount::Mount(ScreenSize size) : Mount(sized(size)) {}

Mount::~Mount() {
    // Handles what is still queued while the core exists. The core then goes first, while the
    // members it was given are still whole.
    settle();
    core_.reset();
}

void Mount::show_node(detail::NodePtr root, Scale scale) {
    realise_node(std::move(root), scale);
    settle();
    pointer_outside();
}

void Mount::show_followed(Scale scale) {
    // Needs follow_ to be set; a null message asks for the tree before any message.
    root_ = follow_(nullptr);
    scale_ = scale;
    core_->refresh();
    settle();
    pointer_outside();
}

void Mount::pointer_outside() {
    // Qt drops a move to where the pointer already is, so a window shown
    // where an earlier one was would never see the pointer enter: it
    // starts outside, as for a window a user has just opened.
    if (pointer_placed_ || !window().isVisible())
        return;
    // Done once per Mount. A window still hidden leaves the flag unset, so a later show tries
    // again.
    pointer_placed_ = true;
    QTest::mouseMove(window().windowHandle(), QPoint(-20, -20));
    settle();
}

void Mount::realise_node(detail::NodePtr root, Scale scale) {
    // Cleared so that later messages do not replace this root. Nothing is settled here; that is
    // left to the caller.
    follow_ = {};
    root_ = std::move(root);
    scale_ = scale;
    core_->refresh();
}

QWidget& Mount::window() const {
    return *core_->window(window_);
}

const Reconciler& Mount::reconciler() const {
    return *core_->reconciler(window_);
}

std::optional<ElementRef> Mount::find_key(std::string_view key) const {
    for (const auto& e : reconciler().elements())
        if (e.key == key)
            return e;
    return std::nullopt;
}

std::optional<ElementRef> Mount::find_text(std::string_view text) const {
    for (const auto& e : reconciler().elements())
        if (e.node && e.node->text == text)
            return e;
    return std::nullopt;
}

// Both rectangles are in window coordinates. shown is empty for a widget scrolled wholly out of
// view.
Place Mount::place(const ElementRef& element) const {
    const QWidget& w = *element.widget;
    const QRect rect(w.mapTo(&window(), QPoint(0, 0)), w.size());
    // Every widget around it clips it (a scroll area's view among them), and
    // the window too.
    QRect shown = rect & window().rect();
    for (const QWidget* p = w.parentWidget(); p && p != &window(); p = p->parentWidget())
        shown &= QRect(p->mapTo(&window(), QPoint(0, 0)), p->size());
    return Place{.window = window_, .rect = rect, .shown = shown};
}

detail::TaskPtr Mount::update(std::any message) {
    // follow_ must run before the message is moved into sent_, or it would be handed an emptied
    // one.
    if (follow_)
        root_ = follow_(&message);
    sent_.push_back(std::move(message));
    return nullptr;
}

void Mount::settle() {
    // Handling an event can post more, hence several rounds; the fixed number keeps widgets that
    // post without end from hanging the test.
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    core_->drain();
}

void Mount::advance(Duration d) {
    const TimePoint end = fakes_.clock->now() + d;
    // Stops and settles at each deadline instead of jumping to the end, so a timer set while
    // settling still fires at its own time if it falls within the span.
    while (auto next = fakes_.clock->next_deadline()) {
        if (*next > end)
            break;
        fakes_.clock->advance_to(*next);
        settle();
    }
    fakes_.clock->advance_to(end);
    settle();
}

} // namespace ui::testing
