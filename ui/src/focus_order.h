// Where Tab and Shift+Tab move the focus: along the order the views read
// (Reconciler::collect_focus_order), not along Qt's chain, which follows
// the order widgets were made in.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace ui::detail {

// Whether Tab may stop at `w` now: it takes Tab's focus, is enabled and
// shown in its window.
[[nodiscard]] bool tab_stop(const QWidget& w);

// The Tab stops of `order` inside `root` (all of them when `root` is the
// window), in order.
[[nodiscard]] std::vector<QWidget*> tab_stops(const std::vector<QWidget*>& order,
                                              const QWidget& root);

// The stop inside `root` that follows (or precedes) `from` in `order`,
// wrapping around; `from` need not be a stop itself (a control just
// disabled). From a widget `order` does not hold, the first (or the last)
// stop. None when there is no stop.
[[nodiscard]] QWidget* next_tab_stop(const std::vector<QWidget*>& order, const QWidget& root,
                                     const QWidget* from, bool forward);

// As Qt does for a widget disabled while it has the focus, so the keyboard
// is not left on a control that cannot act: once the events queued now have
// run (the view realised, so the next stop is the one that reads next), if
// `w` still holds the focus and `lost()` says it may still not keep it,
// `next()` moves the focus on (the widget's own focusNextChild), and where
// it cannot the focus is cleared. Nothing happens once `w` is gone.
void pass_focus_on_later(QWidget& w, std::function<bool()> lost, std::function<bool()> next);

} // namespace ui::detail
