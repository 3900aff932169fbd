#include "widgets/wrapped_paragraphs.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

void WrappedParagraphs::measure(const QString& text, const QFont& font, int width) {
    if (width == width_ && font == font_ && text == text_)
        return;
    text_ = text;
    font_ = font;
    width_ = width;
    paragraphs_.clear();
    int top = 0;
    qsizetype begin = 0;
    while (begin <= text_.size()) {
        qsizetype end = text_.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = text_.size();
        Paragraph p{begin, end - begin, top, 0};
        p.height = lay_out(p, nullptr, {});
        top += p.height;
        paragraphs_.push_back(p);
        begin = end + 1;
    }
    height_ = top;
}

int WrappedParagraphs::lay_out(const Paragraph& p, QPainter* painter, QPointF at) const {
    const QFontMetrics fm(font_);
    // As Qt's own wrapped labels space their lines.
    const qreal leading = std::max(0, fm.leading());
    if (p.size == 0)
        return static_cast<int>(std::ceil(leading + fm.height()));
    QTextLayout layout(text_.mid(p.begin, p.size), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width_));
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, at);
    return static_cast<int>(std::ceil(y));
}

void WrappedParagraphs::draw(QPainter& painter, QPoint origin, const QRect& exposed) const {
    const int from = exposed.top() - origin.y();
    const int to = exposed.bottom() - origin.y();
    // The first paragraph that ends below the exposed top.
    auto it = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                   [&](const Paragraph& p) { return p.top + p.height <= from; });
    painter.setFont(font_);
    for (; it != paragraphs_.end() && it->top <= to; ++it)
        if (it->size > 0)
            (void)lay_out(*it, &painter, QPointF(origin.x(), origin.y() + it->top));
}

} // namespace ui::widgets
