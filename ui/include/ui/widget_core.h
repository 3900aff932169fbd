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
// call Shell::request_focus), on a click, or on a click and by Tab.
enum class Focus : std::uint8_t { None, Click, TabAndClick };

template <class Core>
concept WidgetCore = std::default_initializable<Core> &&
    std::copy_constructible<typename Core::Record> &&
    requires(Core& c, const typename Core::Record& r, const WidgetEvent& e, Shell& s, QPainter& p,
             const DrawState& d) {
    c.update(e, r, s);
    c.draw(p, r, d);
};

} // namespace ui
