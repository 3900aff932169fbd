/*
 * Records the earliest redraw asked for, and paints a drawing function into an off-screen image.
 */
#include "ui/testing/core_driver.h"

#include <QPainter>

namespace ui::testing {

void RecordingShell::redraw_at(TimePoint at) {
    // An earlier pending request stays in force.
    if (!redraw_due || at < *redraw_due)
        redraw_due = at;
}

QImage render_core(Size size, Scale scale, const std::function<void(QPainter&)>& draw) {
    // At least one pixel each way: a QImage without area is null and QPainter cannot paint on it.
    QImage img(std::max(1, scale.px(size.width)), std::max(1, scale.px(size.height)),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale.factor(), scale.factor());
    draw(p);
    return img;
}

} // namespace ui::testing
