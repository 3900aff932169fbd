// Takes the pointer for a layer over part of it only. A mask on the layer
// itself would cut its painting to that part too, so the layer lets the
// pointer through and this sibling, masked to the part and painting
// nothing, lies just above it and hands each press, move and release to
// the layer's widget under the pointer.
#pragma once

#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace ui::detail {

class InputPatch final : public QWidget {
public:
    // A child of the layer's parent, covering `layer`.
    explicit InputPatch(QWidget& layer);
    // Where the layer takes the pointer, in its own pixels.
    void set_region(const QRegion& region);

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> layer_;
    // The widget a press went to: it keeps the moves and the release, as
    // Qt's own grab would.
    QPointer<QWidget> grabbed_;
    QPointer<QWidget> hovered_;
};

} // namespace ui::detail
