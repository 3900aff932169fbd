// What the screen shows against what the widgets would draw afresh. On the
// offscreen platform the screen's picture of a window is its backing store
// as the partial repaints left it (QScreen::grabWindow); a full repaint
// (QWidget::grab) paints every widget again, reusing no picture a widget
// cached from its earlier paints. A widget that changed what it
// shows without asking for a repaint of all it changed leaves the two
// different: a stale picture a user reads and grab() alone never sees.
//
//   if (auto d = ui::testing::screen_difference(*window, reconciler))
//       FAIL() << ui::testing::describe(*d);
//
// Settled: the comparison first delivers the repaints already asked for
// (Qt's posted update requests) and then grabs both pictures with no event
// handled between them, so a timer (a caret's blink) or a frame cannot
// change a widget between the two. Time-driven drawing runs on the owner's
// virtual clock, which stands still meanwhile.
#pragma once

#include "ui/shell.h"

#include <QRect>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {
class Reconciler;
}

namespace ui::testing {

// Set on the window (a dynamic property) while its full repaint is drawn:
// the widgets draw it afresh, sharing no cache with what they painted on
// the screen (ui/shell.h), and a test counting what the program repaints
// can leave the check's own paint events out.
inline constexpr const char* full_render_property = ui::uncached_render_property;

// Where the screen and a full repaint of a window differ.
struct ScreenDifference {
    QRect bounds;    // the differing pixels' bounding rectangle (window pixels)
    long pixels = 0; // how many differ
    // The innermost shown widgets painting the differing pixels, each as its
    // element key (or its type) and its rectangle in the window.
    std::vector<std::string> widgets;
};

// Compares the shown top-level `window` as its screen holds it with a full
// repaint; none when they agree, or when nothing was put on the screen yet.
// `names` (may be null) gives widgets their element keys.
[[nodiscard]] std::optional<ScreenDifference> screen_difference(QWidget& window,
                                                                const Reconciler* names);

[[nodiscard]] std::string describe(const ScreenDifference& difference);

} // namespace ui::testing
