// Check box, slider and progress bar painted by us, so that their boxes,
// grooves and handles follow the zoom (Qt's style metrics do not).
#pragma once

#include "ui/metrics.h"
#include "ui/node.h"
#include "ui/widget_styles.h"
#include "widgets/box_painter.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <optional>

namespace ui::widgets {

class CheckBox final : public QAbstractButton {
public:
    explicit CheckBox(QWidget* parent = nullptr);
    void set_scale(Scale scale);
    // The side of the box in device-independent pixels.
    [[nodiscard]] int box_side() const { return scale_.px(16); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    // Draws by status; none: the palette's colours.
    void set_status_style(CheckboxStyleFn fn, const Theme* theme) {
        by_status_.set(*this, std::move(fn), theme);
    }
    [[nodiscard]] WidgetStatus status() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Scale scale_;
    StatusStyle<CheckboxStyleFn> by_status_;
};

// A slider whose handle jumps to the pressed point and follows the drag.
class Slider final : public QSlider {
public:
    explicit Slider(Qt::Orientation o, QWidget* parent = nullptr);
    void set_scale(Scale scale);
    [[nodiscard]] int handle_side() const { return scale_.px(16); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Draws by status; none: the palette's colours.
    void set_status_style(SliderStyleFn fn, const Theme* theme) {
        by_status_.set(*this, std::move(fn), theme);
    }
    [[nodiscard]] WidgetStatus status() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // One notch of the wheel moves one step (Qt's moves as many as the
    // platform scrolls lines); a high-resolution wheel's fractions add up.
    void wheelEvent(QWheelEvent* event) override;

private:
    void set_from(QPointF pos);
    Scale scale_;
    StatusStyle<SliderStyleFn> by_status_;
    int wheel_rest_ = 0; // eighths of a degree short of a whole notch
};

class ProgressBar final : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    // `fraction` is clamped to 0..1 (NaN is empty).
    void set(double fraction, std::optional<Color> bar, std::optional<Color> track, Scale scale);
    [[nodiscard]] double fraction() const { return fraction_; }
    [[nodiscard]] QSize sizeHint() const override;
    // Draws by status (Idle, Hovered, Disabled); none: the colours above.
    void set_status_style(ProgressBarStyleFn fn, const Theme* theme) {
        by_status_.set(*this, std::move(fn), theme);
    }
    [[nodiscard]] WidgetStatus status() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StatusStyle<ProgressBarStyleFn> by_status_;
    double fraction_ = 0;
    std::optional<Color> bar_;
    std::optional<Color> track_;
    Scale scale_;
};

class ScrollArea;

// A scroll bar drawn from its area's style (rail and scroller), as wide as
// the style says times the zoom; Qt's own look without a style.
class ScrollBar final : public QScrollBar {
public:
    ScrollBar(Qt::Orientation o, ScrollArea& area);
    [[nodiscard]] QSize sizeHint() const override;
    // Whether it is drawn from its area's style now, not in Qt's own look.
    [[nodiscard]] bool styled() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the scroller lies along the bar, in pixels.
    struct Scroller {
        double start = 0;
        double length = 0;
        double along = 0; // the bar's length
    };
    [[nodiscard]] Scroller scroller() const;
    // The value that puts the scroller's start at `start` pixels.
    [[nodiscard]] int value_at(double start) const;

    ScrollArea& area_;
    // Where along the scroller it was grabbed, while it is dragged.
    std::optional<double> grab_;
};

// A scroll area whose background and bars are drawn by status: Hovered
// while the pointer is over it, Pressed while a scroller is dragged.
class ScrollArea final : public QScrollArea {
public:
    explicit ScrollArea(QWidget* parent = nullptr);
    void set_status_style(ScrollableStyleFn fn, const Theme* theme, Scale scale);
    // Up and down only: the content takes the view's width (inside a
    // FitWidthHolder) and no horizontal bar shows.
    void set_vertical_only(bool on);
    // Sideways only: the content takes the view's height, and the area asks
    // for the content's height, with the bar's added while the content is
    // wider than the view (its least width).
    void set_horizontal_only(bool on);
    // Sideways only, inside an area that scrolls up and down: whether the
    // vertical wheel goes there at once or first scrolls this one.
    void set_vertical_wheel(VerticalWheel wheel) { vertical_wheel_ = wheel; }
    // The content, in place of setWidget and takeWidget: taken, it is
    // unparented and left to the caller.
    void set_content(QWidget* content);
    void take_content();
    [[nodiscard]] QWidget* content() const { return content_; }
    // Called after the view moved sideways or changed size.
    void set_on_view_moved(std::function<void()> f);
    [[nodiscard]] WidgetStatus status() const;
    // The style drawn now; none without a style function.
    [[nodiscard]] std::optional<ScrollableStyle> current_style() const;
    [[nodiscard]] Scale scale() const { return scale_; }
    // Up and down only, it asks for its content's whole height at the width
    // it is given (at its placed width once placed), not Qt's 24 lines at
    // most: a box around it with a greatest height takes the content's up to
    // that, and the area scrolls beyond it.
    [[nodiscard]] QSize sizeHint() const override;
    // Sideways only, never less than that height: the content is not
    // squeezed under its bar.
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    // Styled, the corner between the two bars is drawn as their rail, not
    // in Qt's light default look.
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A bar moved, changed size, showed or hid: the corner between the bars
    // is drawn again where it was and where it is.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The vertical wheel over an area that scrolls sideways only moves it
    // sideways: a mouse has no other wheel. At either end it goes on to the
    // enclosing area; inside one that scrolls up and down it goes there at
    // once, unless the wheel is set to move this one first.
    void wheelEvent(QWheelEvent* event) override;
    // A focus that Tab moves is brought into view, as Qt's area does; one
    // handed on because the widget holding it hid (a view rebuilt under
    // it) is not: the area stays where the user is working.
    bool focusNextPrevChild(bool next) override;

private:
    void follow_status();
    void bars_moved();
    // Where the bars meet, in the area's pixels; empty unless both show.
    [[nodiscard]] QRect corner() const;

    StatusStyle<ScrollableStyleFn> by_status_;
    std::optional<ScrollableStyle> shown_;
    Scale scale_;
    ScrollBar* vertical_;
    ScrollBar* horizontal_;
    // An area around this one that can scroll up and down takes the
    // vertical wheel from a sideways-only area.
    [[nodiscard]] bool enclosing_scrolls_vertically() const;
    bool vertical_only_ = false;
    bool horizontal_only_ = false;
    VerticalWheel vertical_wheel_ = VerticalWheel::ToEnclosing;
    QPointer<QWidget> content_;
    std::function<void()> on_view_moved_;
    // The corner as last asked to be drawn: Qt draws it as part of the area
    // and does not draw it again when the bars move.
    QRect corner_;
};

} // namespace ui::widgets
