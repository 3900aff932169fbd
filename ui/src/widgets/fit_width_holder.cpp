/*
 * Fits one content widget to the holder's whole rect by hand, with no layout. Heights come from
 * the content, through heightForWidth. New content, or a LayoutRequest, makes the holder announce
 * a changed hint and then refit the content; a resize only refits it.
 */
#include "widgets/fit_width_holder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <algorithm>

namespace ui::widgets {

FitWidthHolder::FitWidthHolder(QScrollArea& area) : area_(area) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The scroll area asks a widget without a layout through its policy.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FitWidthHolder::set_content(QWidget* content) {
    if (content_ == content)
        return;
    // Content that has since moved to another parent is left there. Otherwise it is detached, not
    // deleted, so its deletion falls to someone else.
    if (content_ && content_->parentWidget() == this)
        content_->setParent(nullptr);
    content_ = content;
    if (content) {
        content->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        content->show();
        // The wrapped texts inside now ask for less width (TextLabel).
        for (QWidget* w : content->findChildren<QWidget*>())
            w->updateGeometry();
        content->updateGeometry();
    }
    updateGeometry();
    place();
}

QSize FitWidthHolder::sizeHint() const {
    if (!content_)
        return {0, 0};
    const QSize hint = content_->sizeHint();
    return {hint.width(), heightForWidth(hint.width())};
}

QSize FitWidthHolder::minimumSizeHint() const {
    return {0, 0};
}

int FitWidthHolder::heightForWidth(int width) const {
    if (!content_)
        return 0;
    const int least =
        std::max(content_->minimumSizeHint().height(), content_->minimumSize().height());
    const int h = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                : content_->sizeHint().height();
    // The maximum wins over the minimum: h 120 and least 150 give 150 under a maximum of 300, but
    // 100 under a maximum of 100.
    return std::clamp(std::max(h, least), 0, content_->maximumHeight());
}

void FitWidthHolder::place() {
    if (content_ && content_->geometry() != rect())
        content_->setGeometry(rect());
}

bool FitWidthHolder::event(QEvent* event) {
    // The content's hint changed: the area works out the height again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        // Posted, not sent, so the area handles it after this event has returned.
        QCoreApplication::postEvent(&area_, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::event(event);
}

void FitWidthHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

} // namespace ui::widgets
