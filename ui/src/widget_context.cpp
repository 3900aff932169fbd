/*
 * Asks Qt to repaint the widget later, from the event loop.
 */
#include "ui/custom_widget.h"

#include <QWidget>

namespace ui {

void WidgetContext::redraw(QWidget& widget) {
    widget.update();
}

} // namespace ui
