#include "widgets/box_layout.h"

#include "widgets/controls.h"

#include <QVariant>
#include <QWidget>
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

namespace {

// Where a folded row keeps the least width it let an item down from.
constexpr const char* fixed_width_property = "ui-folded-from-width";
constexpr const char* folded_width_property = "ui-folded-to-width";

int least_width(QLayoutItem& item) {
    QWidget* w = item.widget();
    if (w == nullptr)
        return item.minimumSize().width();
    const QVariant folded_from = w->property(fixed_width_property);
    return folded_from.isValid() ? folded_from.toInt() : item.minimumSize().width();
}

int unbroken_item_width(QLayoutItem& item) {
    const int least = least_width(item);
    if (QWidget* w = item.widget()) {
        if (const auto* text = dynamic_cast<const TextLabel*>(w))
            return std::max(least, text->unbroken_width());
        if (const auto* box = dynamic_cast<const BoxLayout*>(w->layout()))
            return std::max(least, box->unbroken_width());
        return least;
    }
    if (const auto* box = dynamic_cast<const BoxLayout*>(item.layout()))
        return box->unbroken_width();
    return least;
}

// The width an item is laid out at in a column `inner` pixels wide, as Qt
// lays it: the column's, within the item's least and most.
int own_width(const QLayoutItem& item, int inner) {
    return std::clamp(inner, item.minimumSize().width(),
                      std::max(item.minimumSize().width(), item.maximumSize().width()));
}

} // namespace

int BoxLayout::unbroken_width() const {
    const QMargins m = contentsMargins();
    const bool across = direction() == LeftToRight || direction() == RightToLeft;
    int width = 0;
    int shown = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty()) {
            const int w = unbroken_item_width(*item);
            width = across && !folds_ ? width + w : std::max(width, w);
            ++shown;
        }
    if (across && !folds_)
        width += std::max(0, spacing()) * std::max(0, shown - 1);
    return width + m.left() + m.right();
}

int BoxLayout::row_width() const {
    const QMargins m = contentsMargins();
    int width = m.left() + m.right();
    int shown = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty()) {
            width += unbroken_item_width(*item);
            ++shown;
        }
    return width + std::max(0, spacing()) * std::max(0, shown - 1);
}

bool BoxLayout::fit_fixed_items(int inner, bool folded) {
    bool changed = false;
    for (int i = 0; i < count(); ++i) {
        QWidget* w = itemAt(i)->widget();
        if (w == nullptr)
            continue;
        const QVariant from = w->property(fixed_width_property);
        if (from.isValid()) {
            // Changed since it was let down (a new view): the new width holds.
            if (w->minimumWidth() != w->property(folded_width_property).toInt()) {
                w->setProperty(fixed_width_property, QVariant());
            } else if (!folded || inner >= from.toInt()) {
                w->setProperty(fixed_width_property, QVariant());
                w->setMinimumWidth(from.toInt());
                changed = true;
                continue;
            } else {
                if (w->minimumWidth() != inner) {
                    w->setMinimumWidth(inner);
                    w->setProperty(folded_width_property, inner);
                    changed = true;
                }
                continue;
            }
        }
        if (folded && w->minimumWidth() > inner && w->minimumWidth() == w->maximumWidth()) {
            w->setProperty(fixed_width_property, w->minimumWidth());
            w->setMinimumWidth(inner);
            w->setProperty(folded_width_property, inner);
            changed = true;
        }
    }
    return changed;
}

QBoxLayout::Direction BoxLayout::direction_for(int width) const {
    return width >= row_width() ? LeftToRight : TopToBottom;
}

void BoxLayout::setGeometry(const QRect& rect) {
    if (folds_) {
        if (direction() != direction_for(rect.width()))
            setDirection(direction_for(rect.width()));
        const QMargins m = contentsMargins();
        // The items' new least widths count in this pass already.
        if (fit_fixed_items(std::max(0, rect.width() - m.left() - m.right()),
                            direction() == TopToBottom))
            QBoxLayout::invalidate();
    }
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

QSize BoxLayout::sizeHint() const {
    if (!folds_ || direction() != TopToBottom)
        return QBoxLayout::sizeHint();
    // Folded, it still asks for the width it takes side by side: a hint that
    // followed the fold would hold it folded in a parent that gives its
    // items their hints, however much room there is.
    const QMargins m = contentsMargins();
    int width = m.left() + m.right();
    int shown = 0;
    for (int i = 0; i < count(); ++i)
        if (QLayoutItem* item = itemAt(i); !item->isEmpty()) {
            width += item->sizeHint().width();
            ++shown;
        }
    width += std::max(0, spacing()) * std::max(0, shown - 1);
    return {width, heightForWidth(width)};
}

bool BoxLayout::hasHeightForWidth() const {
    return folds_ || QBoxLayout::hasHeightForWidth();
}

int BoxLayout::heightForWidth(int width) const {
    if (!folds_ || direction_for(width) == direction()) {
        if (!QBoxLayout::hasHeightForWidth())
            return QBoxLayout::sizeHint().height();
        const int height = QBoxLayout::heightForWidth(width);
        if (direction() != TopToBottom && direction() != BottomToTop)
            return height;
        // Qt asks each item its height at the column's width, and lays it
        // out at the width it can take: an item narrower than the column (a
        // fixed-width label cell) is as tall as it is at its own width.
        const QMargins m = contentsMargins();
        const int inner = std::max(0, width - m.left() - m.right());
        int narrower = 0;
        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = itemAt(i);
            if (item->isEmpty() || !item->hasHeightForWidth())
                continue;
            const int own = own_width(*item, inner);
            // One the column is too narrow for is laid at the column's width.
            if (own < inner)
                narrower += item->heightForWidth(own) - item->heightForWidth(inner);
        }
        return height + narrower;
    }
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
        const int h = item->hasHeightForWidth() && folded
                          ? item->heightForWidth(own_width(*item, inner))
                          : item->sizeHint().height();
        height = folded ? height + h : std::max(height, h);
        ++shown;
    }
    if (folded)
        height += std::max(0, spacing()) * std::max(0, shown - 1);
    return height + m.top() + m.bottom();
}

} // namespace ui::widgets
