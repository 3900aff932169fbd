// The plain widgets the reconciler realises leaf elements with, where Qt's
// own do not fit: a padded push button, a toggler, image and SVG views and
// the canvas.
#pragma once

#include "ui/input.h"
#include "ui/metrics.h"
#include "ui/style.h"
#include "ui/widget_event.h"
#include "ui/widget_styles.h"
#include "widgets/box_painter.h"
#include "widgets/wrapped_paragraphs.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::widgets {

// A text. Wrapped, it asks for the height its lines take at the width it was
// given: Qt's own hint assumes a width of its choosing, and a column that sits
// its children at the top keeps them to their hints, so lines were cut.
class TextLabel final : public QLabel {
public:
    explicit TextLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    [[nodiscard]] QSize sizeHint() const override;
    // Wrapped inside a content laid at its view's width (FitWidthHolder), a
    // plain text asks for no more width than one character: the layouts
    // around then ask its height at the width it will have.
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The least width at which no word is broken (its longest word when
    // wrapped, its whole line otherwise), wherever it stands.
    [[nodiscard]] int unbroken_width() const;
    [[nodiscard]] int heightForWidth(int width) const override;
    // Sets the text; the layouts around are worked out again only when the
    // new one takes other room (a reading ticking over at 10 Hz mostly does
    // not, and laying out the whole window for it is dear).
    void set_text(const QString& text);
    // Makes a run of a plain text a link: drawn in its colour, broken into
    // lines by our rule with the rest, and followed (linkActivated) by a
    // click on its letters or by Enter once Tab has reached it. None: the
    // text takes no presses and no focus. `scale` sizes the focus ring.
    void set_link(std::optional<WrappedParagraphs::Tint> link, Scale scale);
    // Where the link's letters lie in the label, one rectangle a line.
    [[nodiscard]] std::vector<QRect> link_boxes() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] bool on_link(QPoint at) const;
    // The width the text is broken at: the label's when wrapped, else its
    // paragraphs' own.
    [[nodiscard]] int drawn_width() const;
    std::optional<WrappedParagraphs::Tint> link_;
    Scale link_scale_;
    bool link_pressed_ = false;

    // A wrapped plain text lays itself out by our own breaking rule where
    // Qt's label would break it elsewhere: inside a word that fits ("S/" and
    // "PDIF"), or not at all inside a run longer than the line, which would
    // run past the edge. At any other width Qt's own label draws it.
    [[nodiscard]] bool breaks_own_lines(int width) const;
    // The text laid out by our rule at `width`, the label's margins taken off.
    [[nodiscard]] WrappedParagraphs& broken(int width) const;
    // The text and font taken into the paragraphs, at no width yet.
    [[nodiscard]] WrappedParagraphs& paragraphs() const;
    mutable WrappedParagraphs broken_;

    // Layouts ask often, at a few widths, and measuring the text is dear:
    // the answers are kept for as long as what they depend on stays. A new
    // font, style or contents margin drops them (asking for the margins
    // each time is itself dear).
    struct Measured {
        QString text;
        QMargins margins;
        int indent = 0;
        int margin = 0;
        Qt::Alignment alignment;
        int natural = -1;
        struct Height {
            int width = -1;
            int height = 0;
            friend bool operator==(const Height&, const Height&) = default;
        };
        using Heights = std::array<Height, 6>;
        Heights heights;
        std::size_t next = 0; // the entry the next new width replaces
    };
    // The answers for what the label holds now, emptied when that changed.
    Measured& measured() const;
    // What the layouts around have asked about the label's size: its hints
    // and its heights at the widths they asked for.
    struct Footprint {
        QSize hint;
        QSize minimum;
        Measured::Heights heights;
        friend bool operator==(const Footprint&, const Footprint&) = default;
    };
    [[nodiscard]] Footprint footprint(const Measured::Heights& asked) const;
    struct FontFacts {
        bool tabular_digits = false; // every digit as wide as "0"
        bool fixed_pitch = false;
    };
    [[nodiscard]] const FontFacts& font_facts() const;
    mutable std::optional<FontFacts> facts_; // for the font the label has now
    mutable Measured measured_;
};

// A push button whose size is its label plus a zoomed padding. Its label
// stays on one line and the button keeps that width, so what holds it
// scrolls. Where its view lets it wrap, given less width than its line, it
// wraps a label of several words between them and grows taller; it is then
// never narrower than its longest word and padding. Its label is never
// drawn cut.
class Button final : public QPushButton {
public:
    explicit Button(QWidget* parent = nullptr) : QPushButton(parent) {}
    void set_padding(Padding padding, Scale scale);
    // Sets the label.
    void set_label(const QString& label);
    // Whether a label of several words may wrap where the button is
    // squeezed; off, it keeps its one line.
    void set_wraps(bool wraps);
    // Draws the button itself by status; none: Qt's style draws it. Repaints
    // only when what it draws in its present status changed.
    void set_style(ButtonStyleFn fn, const Theme* theme);
    [[nodiscard]] WidgetStatus status() const;
    // At the width it was given once placed: as tall as its lines there.
    // (Its layout, empty without content, is what Qt's layouts would ask a
    // height for a width of, so the height comes with the hint.)
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    // The dialog's own cancel or close control, which Escape presses.
    void set_cancels(bool cancels) { cancels_ = cancels; }
    [[nodiscard]] bool cancels() const { return cancels_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Whether the label is wrapped at `width`: it may wrap, has words to
    // wrap, no content of its own, and less room than its line.
    [[nodiscard]] bool wraps_at(int width) const;
    // Whether the label may wrap: its view lets it, and it has words.
    [[nodiscard]] bool may_wrap() const;
    // Lets the button be laid narrower than its line only when it may wrap.
    void follow_wrapping();
    [[nodiscard]] QSize one_line_size() const;
    // The padding and frame across and along.
    [[nodiscard]] QSize sides() const;
    // Where the label lies inside the button.
    [[nodiscard]] QMargins label_margins() const;
    [[nodiscard]] WrappedParagraphs& label_at(int width) const;
    void resizeEvent(QResizeEvent* event) override;

    mutable WrappedParagraphs label_;
    bool cancels_ = false;
    bool wraps_ = false;
    Padding padding_;
    Scale scale_;
    ButtonStyleFn style_;
    const Theme* theme_ = nullptr;
};

// An on/off switch with its label.
class Toggler final : public QAbstractButton {
public:
    explicit Toggler(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    // Draws by status; none: the palette's colours.
    void set_status_style(TogglerStyleFn fn, const Theme* theme) {
        by_status_.set(*this, std::move(fn), theme);
    }
    [[nodiscard]] WidgetStatus status() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StatusStyle<TogglerStyleFn> by_status_;
};

// A single-line text field that draws its box, value, placeholder and
// selection by status when given a style function.
class LineEdit final : public QLineEdit {
public:
    explicit LineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    void set_status_style(TextInputStyleFn fn, const Theme* theme, Scale scale);
    [[nodiscard]] WidgetStatus status() const;
    // Reads the status again (after a change Qt sends no event for, such
    // as read-only); the value, placeholder and selection colours go on
    // the palette.
    void follow_status();
    // Hands the focus to the next control, as Qt does for a widget
    // disabled while it has the focus (once the view is realised, so the
    // next is the one that reads next).
    void pass_focus_on();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StatusStyle<TextInputStyleFn> by_status_;
    std::optional<TextInputStyle> shown_;
    Scale scale_;
};

// Draws a shared image scaled to fit, keeping its aspect ratio.
class ImageView final : public QWidget {
public:
    explicit ImageView(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_image(std::shared_ptr<const QImage> image, Scale scale);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const QImage> image_;
    Scale scale_;
};

// Draws an SVG document scaled to fit.
class SvgView final : public QWidget {
public:
    explicit SvgView(QWidget* parent = nullptr) : QWidget(parent) {}
    void set_document(std::shared_ptr<const std::string> svg, Scale scale);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const std::string> document_;
    QSvgRenderer renderer_;
    Scale scale_;
};

// Paints through a callback in logical pixels (the zoom is applied to the
// painter) and turns pointer events into calls of `on_pointer`.
class Canvas final : public QWidget {
public:
    using Paint = std::function<void(QPainter&, QSizeF)>;
    explicit Canvas(QWidget* parent = nullptr);
    // Repaints when the revision or the scale changed.
    void set_content(Paint paint, std::uint64_t revision, Scale scale);
    // `fn` returns whether it acted on the event (it is captured then; an
    // ignored wheel goes on to the enclosing scroll area).
    void set_on_pointer(std::function<bool(const PointerEvent&)> fn) {
        on_pointer_ = std::move(fn);
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool send(PointerEvent e);
    Paint paint_;
    std::uint64_t revision_ = 0;
    bool painted_once_ = false;
    Scale scale_;
    std::function<bool(const PointerEvent&)> on_pointer_;
    // Timed by the platform's event timestamps.
    ClickTracker clicks_;
};

} // namespace ui::widgets
