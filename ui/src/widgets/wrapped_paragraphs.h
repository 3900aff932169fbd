// A plain text wrapped at one width, each of its lines a paragraph, broken
// into lines by our own rule (line_breaks.h): words go whole to the next
// line, and only a run longer than the line breaks inside, where a reader
// expects. Where each letter lies is measured once per text and font;
// breaking at a width is then arithmetic. Drawing lays out only the
// paragraphs in the painted rectangle, so a long text (the notices of every
// library) scrolls without laying out all of it on each frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace ui::widgets {

class WrappedParagraphs {
public:
    // A run of the text drawn in a colour of its own (a link's words).
    struct Tint {
        qsizetype begin = 0;
        qsizetype size = 0;
        QColor color;
    };

    // Takes `text` in `font`, unless it already has them.
    void set_text(const QString& text, const QFont& font);
    // Breaks the text into lines `width` pixels wide, unless it already is.
    void measure(int width);
    // The height of the text at the measured width.
    [[nodiscard]] int height() const { return height_; }
    // The widest run of letters between spaces.
    [[nodiscard]] int widest_run() const { return widest_run_; }
    // The widest piece between the places a reader expects a long run
    // broken: the least width at which none breaks between two letters.
    [[nodiscard]] int widest_piece() const { return widest_piece_; }
    // Whether Qt's own breaker, at the measured width, would break a line
    // elsewhere than ours: inside a word that fits ("S/PDIF" at its slash),
    // or not at all inside one longer than the line.
    [[nodiscard]] bool differs_from_qt() const;
    // Draws the paragraphs that meet `exposed` inside `box`, placed in it by
    // `alignment` as Qt's labels place their text, in the painter's pen
    // (`tint`'s run in its colour).
    void draw(QPainter& painter, const QRect& box, Qt::Alignment alignment, const QRect& exposed,
              const std::optional<Tint>& tint = std::nullopt) const;
    // Where the letters [begin, begin + size) lie as draw places them in
    // `box` by the visual `alignment`: one rectangle for each line they
    // are on, top to bottom.
    [[nodiscard]] std::vector<QRect> run_boxes(qsizetype begin, qsizetype size, const QRect& box,
                                               Qt::Alignment alignment) const;
    // Each line's text at the measured width, its ending spaces kept.
    [[nodiscard]] std::vector<QString> lines() const;

private:
    struct Paragraph {
        qsizetype begin = 0;
        qsizetype size = 0;
        std::vector<qreal> x;            // where each position lies on one line
        qreal line_height = 0;           // one line's, leading aside
        std::vector<qsizetype> starts{}; // where its lines begin, at the width
        int top = 0;
        int height = 0;
    };
    [[nodiscard]] QStringView text_of(const Paragraph& p) const {
        return QStringView(text_).mid(p.begin, p.size);
    }
    // Where the paragraphs' top left lies in `box` by `alignment`.
    [[nodiscard]] QPoint origin_in(const QRect& box, Qt::Alignment alignment) const;
    // Where line `k` of `p` ends, its ending spaces left out.
    [[nodiscard]] qsizetype drawn_end(const Paragraph& p, std::size_t k) const;
    // The left of a line `natural` pixels wide by the horizontal alignment.
    [[nodiscard]] qreal line_left(qreal natural, Qt::Alignment horizontal) const;

    QString text_;
    QFont font_;
    qreal leading_ = 0;
    int width_ = -1;
    int height_ = 0;
    int widest_run_ = 0;
    int widest_piece_ = 0;
    mutable int qt_checked_width_ = -1;
    mutable bool differs_ = false;
    std::vector<Paragraph> paragraphs_;
};

} // namespace ui::widgets
