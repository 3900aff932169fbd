// What a window must hold at any zoom and size, read from its realised
// widgets as they lie on the screen: every control a user may press can be
// brought whole into view (it lies inside the window, or a shown scroll bar
// or the wheel scrolls it there), every shown scroll bar can be grabbed, no
// two controls overlap, and each chart's
// drawn gridlines and flat total lie where its layout puts them.
#pragma once

#include "ui/runtime.h"
#include "ui/testing/user.h"

#include <QWidget>
#include <string>
#include <vector>

namespace merovane::testing {

// `zoom` sizes what counts as a usable scroll bar (6 x 30 view pixels).
// Each finding is one line naming the control (its key, else its text, else
// its kind) and what is wrong.
[[nodiscard]] std::vector<std::string> unreachable_controls(ui::RuntimeCore& core,
                                                            ui::testing::User& user,
                                                            ui::WindowId window, double zoom);
// Every shown scroll bar that scrolls draws a scroller a user can find
// and grab: 20 view pixels long at least, or half the bar when it is short.
[[nodiscard]] std::vector<std::string> unusable_scroll_bars(QWidget& window, double zoom);
[[nodiscard]] std::vector<std::string> overlapping_controls(ui::RuntimeCore& core,
                                                            ui::WindowId window);
// The charts' findings; a window without a chart has none.
[[nodiscard]] std::vector<std::string> misdrawn_charts(QWidget& window);

// What a user reads. Of the controls (and texts) of the window, or of its
// top dialog while one shows: each one drawn smaller than its natural size
// across or along (a 3 px tall button, a text given fewer lines than its
// words need).
[[nodiscard]] std::vector<std::string> squeezed_controls(ui::RuntimeCore& core, ui::WindowId window,
                                                         double zoom);
// Each text cut by the widgets around it (a scroll area's view aside: the
// user scrolls it in), and each wrapped text whose shown lines break inside
// a word that fits them ("S/" and "PDIF"); only a run longer than the line
// may break.
[[nodiscard]] std::vector<std::string> cut_texts(ui::RuntimeCore& core, ui::WindowId window);
// Each scroll bar that scrolls and is thinner than the slim bars (10 view
// pixels), or drawn in Qt's default look.
[[nodiscard]] std::vector<std::string> thin_or_plain_scroll_bars(ui::RuntimeCore& core,
                                                                 ui::WindowId window, double zoom);

} // namespace merovane::testing
