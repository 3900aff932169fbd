// Which texts a window shows, and where, as its widgets paint them: the
// window probe reports them to a test in another process, and the test user
// (ui/testing/user.h) finds targets among them. Rendering into a recording
// device paints nothing on the screen and changes no widget.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

namespace ui::probe {

// A text some widget of a window painted, where it painted it.
struct PaintedText {
    std::string text;
    QRect rect;                // in the window's pixels, less what is clipped away
    QWidget* widget = nullptr; // the widget that painted it
    QFont font;                // the face it was drawn in
    QRect drawn;               // the whole text as drawn, clipped or not (window pixels)
};
// Every text the window's shown widgets paint, parents before children.
[[nodiscard]] std::vector<PaintedText> painted_texts(QWidget& window);

} // namespace ui::probe
