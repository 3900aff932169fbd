// Check box, slider and progress bar painted by us, so that their boxes,
// grooves and handles follow the zoom (Qt's style metrics do not).
#pragma once

#include "ui/metrics.h"

#include <QAbstractButton>
#include <QSlider>
#include <QWidget>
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Scale scale_;
};

// A slider whose handle jumps to the pressed point and follows the drag.
class Slider final : public QSlider {
public:
    explicit Slider(Qt::Orientation o, QWidget* parent = nullptr);
    void set_scale(Scale scale);
    [[nodiscard]] int handle_side() const { return scale_.px(16); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void set_from(QPointF pos);
    Scale scale_;
};

class ProgressBar final : public QWidget {
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    // `fraction` is clamped to 0..1 (NaN is empty).
    void set(double fraction, std::optional<Color> bar, std::optional<Color> track, Scale scale);
    [[nodiscard]] double fraction() const { return fraction_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_ = 0;
    std::optional<Color> bar_;
    std::optional<Color> track_;
    Scale scale_;
};

} // namespace ui::widgets
