#include "widgets/centred_holder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <algorithm>

namespace ui::widgets {

CentredHolder::CentredHolder(QScrollArea& area) : area_(area) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The scroll area asks a widget without a layout through its policy.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CentredHolder::set_content(QWidget* content) {
    content_ = content;
    if (content)
        content->setParent(this);
    updateGeometry();
    place();
}

QSize CentredHolder::content_size(int room) const {
    if (!content_)
        return {0, 0};
    const QSize hint = content_->sizeHint();
    const QSize least = content_->minimumSizeHint().expandedTo(content_->minimumSize());
    // A content that fills the width up to a most (a dialog as wide as the
    // window allows) takes that most while there is room for it.
    const bool fills = (content_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) != 0;
    const int most = content_->maximumWidth();
    int w = fills && most < QWIDGETSIZE_MAX ? most : std::min(hint.width(), most);
    if (room >= 0)
        w = std::min(w, room);
    w = std::max(w, least.width());
    int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : hint.height();
    h = std::clamp(std::max(h, least.height()), 0, content_->maximumHeight());
    return {w, h};
}

QSize CentredHolder::sizeHint() const {
    return content_size(-1);
}

QSize CentredHolder::minimumSizeHint() const {
    return {content_size(0).width(), 0};
}

int CentredHolder::heightForWidth(int width) const {
    return content_size(width).height();
}

void CentredHolder::place() {
    if (!content_)
        return;
    const QSize s = content_size(width());
    const QRect g(std::max(0, (width() - s.width()) / 2), std::max(0, (height() - s.height()) / 2),
                  s.width(), s.height());
    if (content_->geometry() != g)
        content_->setGeometry(g);
}

bool CentredHolder::event(QEvent* event) {
    // The content's hint changed: ask for the new size and centre again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
        QCoreApplication::postEvent(&area_, new QEvent(QEvent::LayoutRequest));
    }
    return QWidget::event(event);
}

void CentredHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

} // namespace ui::widgets
