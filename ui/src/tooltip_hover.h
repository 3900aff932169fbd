// A tooltip's hover state over the widget it describes (its anchor): the
// tip's layer shows once the pointer has rested on the anchor strictly
// longer than the delay, never while the anchor's content shows a layer of
// its own (an open drop-down), and a press anywhere on the anchor hides it
// until the pointer has left. Presses are seen by watching the anchor and
// everything inside it, since the controls inside take them first.
#pragma once

#include "ui/services.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>

class QWidget;

namespace ui {

class OverlayHost;
class OverlayLayer;

class TooltipHover final : public QObject {
public:
    enum class Phase : std::uint8_t { Idle, Hovered, Suppressed };

    TooltipHover(QWidget* anchor, Clock& clock, OverlayHost* host);
    ~TooltipHover() override;
    TooltipHover(const TooltipHover&) = delete;
    TooltipHover& operator=(const TooltipHover&) = delete;

    // The view's settings, again on every pass.
    void configure(Duration delay, bool follows_cursor);
    // The tip's layer (kept hidden until the tip shows).
    void set_layer(OverlayLayer* layer);

    [[nodiscard]] Phase phase() const { return phase_; }
    [[nodiscard]] bool shown() const { return shown_; }
    // The pointer's last position over the anchor, window coordinates.
    [[nodiscard]] QPoint cursor() const { return cursor_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void pointer_over(QPoint window_pos);
    void pointer_left();
    void pressed();
    void delay_over();
    void show(bool on);
    [[nodiscard]] bool content_has_layer() const;

    QPointer<QWidget> anchor_;
    Clock& clock_;
    OverlayHost* host_;
    QPointer<OverlayLayer> layer_;
    Duration delay_{};
    bool follows_cursor_ = false;
    Phase phase_ = Phase::Idle;
    TimePoint since_{};
    bool shown_ = false;
    QPoint cursor_;
    std::unique_ptr<TimerHandle> timer_;
};

} // namespace ui
