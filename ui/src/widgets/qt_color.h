// Conversions between ui colours and Qt's.
#pragma once

#include "ui/metrics.h"

#include <QColor>

namespace ui::widgets {

inline QColor to_qcolor(const Color& c) {
    QColor q;
    q.setRgbF(c.r, c.g, c.b, c.a);
    return q;
}

} // namespace ui::widgets
