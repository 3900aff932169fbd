// The stacking order of a window's layers, bottom to top. Dialogs lie over
// the content; notices (toasts) over dialogs, so a dialog never hides one;
// what the user opened (a list, a menu, a pop-up) over notices, so a notice
// that came in meanwhile never covers the entries being chosen from; tooltips
// over everything they explain.
#pragma once

namespace ui::layer_order {

inline constexpr double dialog = 1.0;
inline constexpr double notice = 10.0;
inline constexpr double popup = 20.0;
inline constexpr double tip = 30.0;

} // namespace ui::layer_order
