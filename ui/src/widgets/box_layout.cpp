#include "widgets/box_layout.h"

#include <algorithm>

namespace ui::widgets {

void BoxLayout::invalidate() {
    if (!held_)
        QBoxLayout::invalidate();
}

void BoxLayout::set_folds(bool on) {
    if (on == folds_)
        return;
    folds_ = on;
    if (!on && direction() != LeftToRight)
        setDirection(LeftToRight);
    invalidate();
}

int BoxLayout::row_width() const {
    const QMargins m = contentsMargins();
    int width = m.left() + m.right();
    int shown = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty()) {
            width += item->minimumSize().width();
            ++shown;
        }
    return width + std::max(0, spacing()) * std::max(0, shown - 1);
}

QBoxLayout::Direction BoxLayout::direction_for(int width) const {
    return width >= row_width() ? LeftToRight : TopToBottom;
}

void BoxLayout::setGeometry(const QRect& rect) {
    if (folds_ && direction() != direction_for(rect.width()))
        setDirection(direction_for(rect.width()));
    QBoxLayout::setGeometry(rect);
}

QSize BoxLayout::minimumSize() const {
    if (!folds_)
        return QBoxLayout::minimumSize();
    // As narrow as its widest item: narrower than the row, it folds.
    const QMargins m = contentsMargins();
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty())
            widest = std::max(widest, item->minimumSize().width());
    return {widest + m.left() + m.right(), QBoxLayout::minimumSize().height()};
}

bool BoxLayout::hasHeightForWidth() const {
    return folds_ || QBoxLayout::hasHeightForWidth();
}

int BoxLayout::heightForWidth(int width) const {
    if (!folds_ || direction_for(width) == direction())
        return QBoxLayout::hasHeightForWidth() ? QBoxLayout::heightForWidth(width)
                                               : QBoxLayout::sizeHint().height();
    // Laid out the other way than now: its height that way.
    const QMargins m = contentsMargins();
    const int inner = std::max(0, width - m.left() - m.right());
    const bool folded = direction_for(width) == TopToBottom;
    int height = 0;
    int shown = 0;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (item->isEmpty())
            continue;
        const int h = item->hasHeightForWidth() && folded ? item->heightForWidth(inner)
                                                          : item->sizeHint().height();
        height = folded ? height + h : std::max(height, h);
        ++shown;
    }
    if (folded)
        height += std::max(0, spacing()) * std::max(0, shown - 1);
    return height + m.top() + m.bottom();
}

} // namespace ui::widgets
