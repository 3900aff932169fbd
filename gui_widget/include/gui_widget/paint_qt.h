// Replays a widget core's paint list on a QPainter whose origin lies at
// `origin` (window coordinates, logical pixels).
#pragma once

#include "gui_widget/paint_list.h"

class QPainter;

namespace gui_widget {

void paint(QPainter& painter, const PaintList& list, Point origin = {});

} // namespace gui_widget
