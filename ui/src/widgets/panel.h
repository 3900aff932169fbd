// The plain widget under layout elements: paints an optional background and
// border, and tells its owner when it moves or resizes (overlay anchors).
#pragma once

#include "ui/input.h"
#include "ui/node.h"
#include "widgets/box_painter.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ui::widgets {

class TabRing;

class Panel final : public QWidget {
public:
    explicit Panel(QWidget* parent = nullptr);
    // Repaints only when the style changed.
    void set_style(const ContainerStyle& style, double scale);
    // Draws by status instead (Idle, Hovered, Disabled); none: the style above.
    void set_status_style(ContainerStyleFn fn, const Theme* theme);
    [[nodiscard]] WidgetStatus status() const;
    // Holding wrapped text, it asks for the height of its content at the
    // width it was given: Qt's hint takes the height at the hint's own width,
    // and a layout that sits its children at the top keeps them to their
    // hints, so lines were cut.
    [[nodiscard]] QSize sizeHint() const override;
    // What is drawn now.
    [[nodiscard]] ContainerStyle current_style() const;
    // The margin kept around the box for the fixed style's shadow (device
    // pixels on every side; 0 without one). The box lies inside it.
    [[nodiscard]] int shadow_margin() const { return shadow_margin_; }
    void set_on_geometry(std::function<void()> fn) { on_geometry_ = std::move(fn); }
    // Hears the pointer over the panel (and presses its children ignore);
    // returns whether it acted, which captures the event.
    void set_on_pointer(std::function<bool(const PointerEvent&)> fn);
    // Takes every pointer event that reaches it, so none goes on to the
    // widgets around or beneath (a cover that must block).
    void set_opaque();
    // Keeps its height within the view of the scroll area it lies in (the
    // view's height less the room above it and the margins below it, but
    // at least its content's minimum), following the view as it resizes.
    void set_within_view(bool on);
    // A row of tabs: one Tab stop that rings the child at `index` (the
    // index-th widget of its layout) while the keyboard has put the focus
    // here; none makes it a plain panel again (the ring never shows).
    // The scroll areas around the row bring the current tab into view when
    // it changes and when the row takes the focus.
    void set_current_tab(std::optional<int> index, double scale);
    // Hears the keys pressed while it has the focus; returns whether it
    // acted, which takes the key.
    void set_on_key(std::function<bool(const QKeyEvent&)> fn) { on_key_ = std::move(fn); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Texts inside take the style's text colour.
    void follow_text_colour();
    void follow_view();
    void watch(std::vector<QPointer<QWidget>> widgets);
    // The current tab's widget, when it has one; the ring laid over it.
    [[nodiscard]] QWidget* current_tab() const;
    void place_ring();
    void bring_current_tab_in();
    void adopt_tab(QObject* child);
    void release_tab(QObject* child);

    ContainerStyle style_;
    StatusStyle<ContainerStyleFn> by_status_;
    std::optional<Color> text_; // the text colour set on the palette
    double scale_ = 1.0;
    int shadow_margin_ = 0;
    std::function<void()> on_geometry_;
    std::function<bool(const PointerEvent&)> on_pointer_;
    // Qt may enter a widget twice with no leave between (a synthetic enter
    // as each of several widgets is shown under the pointer): the area
    // tells each crossing once.
    bool pointer_inside_ = false;
    bool opaque_ = false;
    bool within_view_ = false;
    // Watched: the viewport for its height, the boxes between it and this
    // panel for moves.
    std::vector<QPointer<QWidget>> watched_;
    std::optional<int> current_tab_;
    TabRing* ring_ = nullptr; // a child: Qt deletes it with the panel
    // The tabs and the focus each takes of its own, while this is a row of
    // tabs.
    std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> adopted_;
    std::function<bool(const QKeyEvent&)> on_key_;
};

} // namespace ui::widgets
