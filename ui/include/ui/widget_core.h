// What a widget core is: a Qt-free type holding a widget's tree state, with
// a Record (the values and handlers a view builds), an update per event, a
// draw and a size. The widget adaptor (core_widget.h) runs it in a window;
// testing/core_driver.h runs it in a test.
#pragma once

#include "ui/shell.h"

#include <concepts>

class QPainter;

namespace ui {

// How a widget takes the keyboard focus: never by itself (a core may still
// call Shell::request_focus), on a click, on a click and by Tab, or by Tab
// alone (a menu bar: a click opens a list and leaves the focus where it was).
// A core may also say per record whether it takes the focus at all
// (`bool takes_focus(const Record&) const`): a disabled control is no Tab
// stop, and passes the focus on when it is disabled while it holds it.
enum class Focus : std::uint8_t { None, Click, TabAndClick, Tab };

// Whether a core takes the focus with `record` (see Focus).
template <class Core>
[[nodiscard]] bool takes_focus(const Core& core, const typename Core::Record& record) {
    if constexpr (requires {
                      { core.takes_focus(record) } -> std::convertible_to<bool>;
                  })
        return core.takes_focus(record);
    else
        return true;
}

template <class Core>
concept WidgetCore = std::default_initializable<Core> &&
    std::copy_constructible<typename Core::Record> &&
    requires(Core& c, const typename Core::Record& r, const WidgetEvent& e, Shell& s, QPainter& p,
             const DrawState& d) {
    c.update(e, r, s);
    c.draw(p, r, d);
};

// Whether a core's new record draws and measures as its last one did. Views
// build new handlers every time, so records holding them never compare
// equal; a core that can tell (`bool draws_same(const Record& old, const
// Record& next) const`, comparing what it draws and measures, its own state
// included) lets its adaptor take the new record without measuring or
// repainting. Without one, every new record repaints.
template <class Core>
[[nodiscard]] bool draws_same(const Core& core, const typename Core::Record& old,
                              const typename Core::Record& next) {
    if constexpr (requires {
                      { core.draws_same(old, next) } -> std::convertible_to<bool>;
                  })
        return core.draws_same(old, next);
    else
        return false;
}

} // namespace ui
