/*
 * Splits a text at its line feeds and breaks, draws and locates its lines from letter positions
 * measured once. The calls build on one another: set_text lays each paragraph out on one endless
 * line and stores where its letters lie, measure turns those positions into line starts, tops and
 * a total height, and draw, run_boxes and lines read the result. A new text or font drops the line
 * starts, so measure has to run again before the readers. Stored positions count from the start of
 * their paragraph, those passed in by callers from the start of the text.
 */
#include "widgets/wrapped_paragraphs.h"

#include "widgets/line_breaks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

namespace {

// Far wider than any text: the paragraph stays on one line.
constexpr qreal one_line = 1e7;

} // namespace

void WrappedParagraphs::set_text(const QString& text, const QFont& font) {
    // Size and data pointer are compared first, so a string sharing its buffer with the stored one
    // is recognised without reading its letters.
    const bool same_text =
        text.size() == text_.size() && (text.constData() == text_.constData() || text == text_);
    // The paragraphs are empty only before the first call. Without that test an empty first text
    // in the default font would match the initial members and leave no paragraph.
    if (same_text && font == font_ && !paragraphs_.empty())
        return;
    text_ = text;
    font_ = font;
    // Both widths go back to -1, so that measure and differs_from_qt work again even when the next
    // width equals the last one.
    width_ = -1;
    qt_checked_width_ = -1;
    paragraphs_.clear();
    const QFontMetrics fm(font_);
    // As Qt's own wrapped labels space their lines.
    leading_ = std::max(0, fm.leading());
    qreal widest = 0;
    qreal widest_piece = 0;
    qsizetype begin = 0;
    // The end itself is a valid beginning: an empty text gives one empty paragraph, and "a\n"
    // gives "a" and then an empty one that starts at 2.
    while (begin <= text_.size()) {
        qsizetype end = text_.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = text_.size();
        Paragraph p;
        p.begin = begin;
        p.size = end - begin;
        // One position more than there are letters: the last is where the paragraph ends, so a
        // run's width is the difference of two entries.
        p.x.assign(static_cast<std::size_t>(p.size + 1), 0.0);
        if (p.size == 0) {
            p.line_height = fm.height();
        } else {
            QTextLayout layout(text_.mid(p.begin, p.size), font_);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(one_line);
            layout.endLayout();
            // Taken from the layout and not from the font, as letters from a fallback font can
            // make the line taller.
            p.line_height = line.height();
            for (qsizetype i = 0; i <= p.size; ++i)
                p.x[static_cast<std::size_t>(i)] = line.cursorToX(static_cast<int>(i));
            widest = std::max(widest, ui::widgets::widest_run(text_of(p), p.x));
            widest_piece = std::max(widest_piece, ui::widgets::widest_piece(text_of(p), p.x));
        }
        paragraphs_.push_back(std::move(p));
        begin = end + 1;
    }
    // Rounded up, so that a line of this many whole pixels holds the run.
    widest_run_ = static_cast<int>(std::ceil(widest));
    widest_piece_ = static_cast<int>(std::ceil(widest_piece));
}

void WrappedParagraphs::measure(int width) {
    if (width == width_)
        return;
    width_ = width;
    qreal top = 0;
    for (Paragraph& p : paragraphs_) {
        // An empty paragraph still has one line and so keeps its height. A width below one pixel
        // is broken as one pixel.
        p.starts = p.size == 0 ? std::vector<qsizetype>{0}
                               : line_starts(text_of(p), p.x, std::max(1, width));
        // The sum stays fractional and only the edges are rounded, so paragraphs meet without
        // gaps. With lines of 14.5 and no leading, two single lines get top 0, height 15 and top
        // 15, height 14.
        p.top = static_cast<int>(std::ceil(top));
        top += static_cast<qreal>(p.starts.size()) * (leading_ + p.line_height);
        p.height = static_cast<int>(std::ceil(top)) - p.top;
    }
    height_ = static_cast<int>(std::ceil(top));
}

bool WrappedParagraphs::differs_from_qt() const {
    // The answer is kept for the measured width. Measure first: after set_text both widths are -1,
    // and the answer kept from before would be returned.
    if (qt_checked_width_ == width_)
        return differs_;
    qt_checked_width_ = width_;
    // A run wider than the line settles it without a layout: our rule breaks inside it, while Qt's
    // word wrap leaves it whole.
    differs_ = widest_run_ > width_;
    for (const Paragraph& p : paragraphs_) {
        if (differs_)
            break;
        if (p.starts.size() < 2)
            continue; // one line either way: it fits
        QTextLayout layout(text_.mid(p.begin, p.size), font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        std::size_t k = 0;
        for (QTextLine line = layout.createLine(); line.isValid();
             line = layout.createLine(), ++k) {
            line.setLineWidth(width_);
            // The count is tested first, as Qt may have more lines than we have starts to compare
            // with.
            if (k >= p.starts.size() || line.textStart() != p.starts[k]) {
                differs_ = true;
                break;
            }
        }
        layout.endLayout();
        // Catches Qt ending with fewer lines than ours although all those compared began alike.
        differs_ = differs_ || k != p.starts.size();
    }
    return differs_;
}

QPoint WrappedParagraphs::origin_in(const QRect& box, Qt::Alignment alignment) const {
    int dy = 0;
    if (alignment & Qt::AlignBottom)
        dy = box.height() - height_;
    else if (alignment & Qt::AlignVCenter)
        dy = (box.height() - height_) / 2;
    // A text taller than its box starts at the top of the box, so its first lines stay in view.
    return {box.left(), box.top() + std::max(0, dy)};
}

qsizetype WrappedParagraphs::drawn_end(const Paragraph& p, std::size_t k) const {
    const QStringView text = text_of(p);
    qsizetype end = k + 1 < p.starts.size() ? p.starts[k + 1] : p.size;
    // At least one letter stays, so a line of nothing but spaces is not empty. A line "ab  " from
    // 0 to 4 ends at 2.
    while (end > p.starts[k] + 1 && text[end - 1].isSpace())
        --end;
    return end;
}

qreal WrappedParagraphs::line_left(qreal natural, Qt::Alignment horizontal) const {
    const qreal free = width_ - natural;
    const qreal x = horizontal & Qt::AlignRight     ? free
                    : horizontal & Qt::AlignHCenter ? free / 2
                                                    : 0;
    // A line wider than the measured width has negative free space and is kept at the left edge.
    return std::max<qreal>(0, x);
}

void WrappedParagraphs::draw(QPainter& painter, const QRect& box, Qt::Alignment alignment,
                             const QRect& exposed, const std::optional<Tint>& tint) const {
    const QPoint origin = origin_in(box, alignment);
    // The exposed rows are counted from the text's top, as the paragraphs' tops are. Those ascend,
    // which lets the search halve its range and the loop stop at the first one below.
    const int from = exposed.top() - origin.y();
    const int to = exposed.bottom() - origin.y();
    // The first paragraph that ends below the exposed top.
    auto it = std::partition_point(paragraphs_.begin(), paragraphs_.end(),
                                   [&](const Paragraph& p) { return p.top + p.height <= from; });
    painter.setFont(font_);
    // Left and right swap under a right-to-left painter here; run_boxes takes an alignment that is
    // already visual.
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(painter.layoutDirection(), alignment & Qt::AlignHorizontal_Mask);
    QTextOption option;
    // Each line holds the letters it is given; unwrapped, Qt would put
    // them all on the first.
    option.setWrapMode(QTextOption::WrapAnywhere);
    for (; it != paragraphs_.end() && it->top <= to; ++it) {
        if (it->size == 0)
            continue;
        QTextLayout layout(text_.mid(it->begin, it->size), font_);
        layout.setTextOption(option);
        if (tint) {
            // The tint is cut to this paragraph and counted from its start. A tint of 10 letters
            // at 25, in a paragraph of 20 at 10, covers 25 to 30 and becomes start 15, length 5.
            const qsizetype b = std::max(tint->begin, it->begin);
            const qsizetype e = std::min(tint->begin + tint->size, it->begin + it->size);
            if (e > b) {
                QTextLayout::FormatRange range;
                range.start = static_cast<int>(b - it->begin);
                range.length = static_cast<int>(e - b);
                range.format.setForeground(tint->color);
                layout.setFormats({range});
            }
        }
        layout.beginLayout();
        qreal y = 0;
        for (std::size_t k = 0; k < it->starts.size(); ++k) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Unbounded, so the line takes its letters whole; Qt adds the
            // spaces that end it. Placed in the width as the alignment asks.
            line.setNumColumns(static_cast<int>(drawn_end(*it, k) - line.textStart()));
            // The leading goes above each line, the first included, as measure and run_boxes count
            // it.
            y += leading_;
            line.setPosition(QPointF(line_left(line.naturalTextWidth(), horizontal), y));
            y += it->line_height;
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(origin.x(), origin.y() + it->top));
    }
}

std::vector<QRect> WrappedParagraphs::run_boxes(qsizetype begin, qsizetype size, const QRect& box,
                                                Qt::Alignment alignment) const {
    std::vector<QRect> out;
    const QPoint origin = origin_in(box, alignment);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    for (const Paragraph& p : paragraphs_) {
        if (p.size == 0)
            continue;
        qreal y = origin.y() + p.top;
        for (std::size_t k = 0; k < p.starts.size(); ++k) {
            y += leading_;
            const qsizetype start = p.starts[k];
            const qsizetype end = drawn_end(p, k);
            // The run is cut to the line's drawn letters, so the spaces that end a line get no
            // box.
            const qsizetype b = std::max(begin - p.begin, start);
            const qsizetype e = std::min(begin + size - p.begin, end);
            if (e > b) {
                const auto at = [&](qsizetype i) { return p.x[static_cast<std::size_t>(i)]; };
                // Where the paragraph's position 0 would lie if the line were extended back to it;
                // adding a letter's stored position then gives its place on this line.
                const qreal left =
                    origin.x() + line_left(at(end) - at(start), horizontal) - at(start);
                // Rounded outwards to cover the letters whole. QRect's corners are inclusive,
                // hence the -1: a run from 10.4 to 20.2 has corners 10 and 20 and is 11 pixels
                // wide.
                out.emplace_back(QPoint(static_cast<int>(std::floor(left + at(b))),
                                        static_cast<int>(std::floor(y))),
                                 QPoint(static_cast<int>(std::ceil(left + at(e))) - 1,
                                        static_cast<int>(std::ceil(y + p.line_height)) - 1));
            }
            y += p.line_height;
        }
    }
    return out;
}

std::vector<QString> WrappedParagraphs::lines() const {
    std::vector<QString> out;
    for (const Paragraph& p : paragraphs_)
        for (std::size_t k = 0; k < p.starts.size(); ++k) {
            const qsizetype end = k + 1 < p.starts.size() ? p.starts[k + 1] : p.size;
            out.push_back(text_of(p).mid(p.starts[k], end - p.starts[k]).toString());
        }
    return out;
}

} // namespace ui::widgets
