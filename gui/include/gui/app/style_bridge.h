// The application's style records as the GUI runtime's flat looks: container
// and button styles with one colour for a background (a gradient becomes its
// first stop's colour) and one radius for every corner, and button styles by
// status. Colours convert with style::to_ui.
#pragma once

#include "gui/app/styles.h"
#include "gui/app/ui_styles.h"
#include "gui_widget/overlay_button.h"
#include "ui/node.h"
#include "ui/style.h"

#include <functional>

namespace merovane::app {

[[nodiscard]] ui::ContainerStyle flat_container_style(const style::ContainerStyle& s);
// A gradient background is left out of a button's flat look.
[[nodiscard]] ui::ButtonStyle flat_button_style(const style::ButtonStyle& s);
[[nodiscard]] style::ButtonStatus to_status(ui::WidgetStatus status);
// A button look from one of the application's style functions, over its
// dark theme.
[[nodiscard]] ui::ButtonStyleFn
button_look(std::function<style::ButtonStyle(const style::Theme&, style::ButtonStatus)> fn);
// An overlay button's look from a pop-up button style (which takes 0 while
// the pop-up is open, 1 while hovered, 2 when idle), over the dark theme.
[[nodiscard]] std::function<gui_widget::OverlayButtonStyle(const gui_widget::Theme&,
                                                           gui_widget::OverlayButtonStatus)>
    popup_button_look(style::ButtonStyle (*fn)(const style::Theme&, std::uint8_t));

} // namespace merovane::app
