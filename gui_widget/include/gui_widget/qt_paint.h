// The Qt side of the cores: paragraphs shaped with Qt's text layout, draw
// lists painted with a QPainter, and the translation between the runtime's
// widget events and shell and the cores' own.
#pragma once

#include "gui_widget/draw_list.h"
#include "gui_widget/paragraph.h"
#include "gui_widget/widget_event.h"
#include "ui/shell.h"
#include "ui/widget_event.h"

#include <optional>

class QPainter;

namespace gui_widget {

// Shapes with QTextLayout in the application's fonts. Must be used on the
// GUI thread, with a QGuiApplication.
[[nodiscard]] const ParagraphShaper& qt_paragraph_shaper();

// Paints `list` in order, in the painter's (logical) coordinates.
void paint(QPainter& painter, const DrawList& list);

// The core's form of a runtime event; `pointer` follows the pointer's last
// position over the widget (none after it left) and gives the event's
// position. None for events the cores take no interest in.
[[nodiscard]] std::optional<Event> translate(const ui::WidgetEvent& event,
                                             std::optional<Point>& pointer);

// Carries out what a core asked for on the runtime's shell.
void forward(Shell& requests, ui::Shell& shell);

} // namespace gui_widget
