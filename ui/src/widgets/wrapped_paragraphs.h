// A plain text wrapped at one width, each of its lines a paragraph: words go
// whole to the next line, and a word longer than the line breaks where it
// must, so nothing reaches past the width. Measuring lays out every
// paragraph once; drawing lays out only those in the painted rectangle, so
// a long text (the notices of every library) scrolls without laying out
// all of it on each frame.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace ui::widgets {

class WrappedParagraphs {
public:
    // Measures `text` in `font` at `width` pixels, unless it already is.
    void measure(const QString& text, const QFont& font, int width);
    // The height of the text at the measured width.
    [[nodiscard]] int height() const { return height_; }
    // Draws the paragraphs that meet `exposed`, the text's top left corner
    // at `origin`, in the painter's pen.
    void draw(QPainter& painter, QPoint origin, const QRect& exposed) const;

private:
    struct Paragraph {
        qsizetype begin = 0;
        qsizetype size = 0;
        int top = 0;
        int height = 0;
    };
    // Lays out one paragraph; its height, and its lines drawn when a
    // painter is given.
    [[nodiscard]] int lay_out(const Paragraph& p, QPainter* painter, QPointF at) const;

    QString text_;
    QFont font_;
    int width_ = -1;
    int height_ = 0;
    std::vector<Paragraph> paragraphs_;
};

} // namespace ui::widgets
