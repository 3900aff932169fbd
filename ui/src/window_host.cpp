#include "window_host.h"

#include "focus_order.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ui {

namespace {
int px(double v) {
    return std::max(0, saturating_round(v));
}
} // namespace

WindowHost::WindowHost(WindowId id, const WindowSettings& settings, WindowPositions positions,
                       ReconcilerEnv env,
                       std::function<void(WindowId, const WindowEvent&)> on_event)
    : id_(id), positions_(positions), content_(new QWidget(this)), overlays_(this),
      on_event_(std::move(on_event)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(content_);
    env.overlays = &overlays_;
    reconciler_ = std::make_unique<Reconciler>(content_, std::move(env));
    overlays_.set_focus_order([this](std::vector<QWidget*>& out) {
        return reconciler_ && reconciler_->collect_focus_order(out);
    });

    if (!settings.decorated)
        setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(px(settings.min_size.width), px(settings.min_size.height));
    if (settings.max_size)
        setMaximumSize(px(settings.max_size->width), px(settings.max_size->height));
    resize(std::max(px(settings.size.width), minimumWidth()),
           std::max(px(settings.size.height), minimumHeight()));
    if (!settings.resizable)
        setFixedSize(size());
    if (settings.position && positions_ == WindowPositions::Given)
        move(saturating_round(settings.position->x), saturating_round(settings.position->y));
}

WindowHost::~WindowHost() {
    // Teardown in ownership order: the window hides while its widgets and
    // everything they use are whole (deactivation and focus events arrive
    // now), then the reconciler deletes the widgets it made, and only then
    // do the overlay host and the window itself go.
    hide();
    reconciler_.reset();
}

void WindowHost::set_title(const std::string& title) {
    if (title == title_)
        return;
    title_ = title;
    setWindowTitle(QString::fromStdString(title));
}

void WindowHost::closeEvent(QCloseEvent* event) {
    event->ignore();
    on_event_(id_, window_event::CloseRequested{});
}

void WindowHost::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (positions_ == WindowPositions::NotGiven)
        return;
    // The event carries the client area's origin, but move() places the
    // frame: reporting the frame's keeps a restored window where it was
    // instead of a title bar lower at every start.
    const QPoint frame = pos();
    on_event_(id_, window_event::Moved{ScreenPoint{static_cast<double>(frame.x()),
                                                   static_cast<double>(frame.y())}});
}

void WindowHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    overlays_.relayout();
    on_event_(id_, window_event::Resized{ScreenSize{static_cast<double>(event->size().width()),
                                                    static_cast<double>(event->size().height())}});
}

void WindowHost::keyPressEvent(QKeyEvent* event) {
    // A key reaches the window itself only when every widget on its way
    // up from the focused one ignored it.
    if (on_uncaptured_key_)
        on_uncaptured_key_(*event);
    event->ignore();
}

bool WindowHost::focusNextPrevChild(bool next) {
    std::vector<QWidget*> order;
    if (!reconciler_ || !reconciler_->collect_focus_order(order))
        return QWidget::focusNextPrevChild(next);
    QWidget* const from = focusWidget();
    QWidget* to = detail::next_tab_stop(order, *this, from, next);
    // Tab walks a strip item by item, whatever part of it is realised.
    if (reconciler_->reveal_beside(from, to, next)) {
        order.clear();
        if (!reconciler_->collect_focus_order(order))
            return QWidget::focusNextPrevChild(next);
        to = detail::next_tab_stop(order, *this, from, next);
    }
    if (!to)
        return QWidget::focusNextPrevChild(next);
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void WindowHost::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            on_event_(id_, window_event::Focused{});
        else
            on_event_(id_, window_event::Unfocused{});
    }
}

} // namespace ui
