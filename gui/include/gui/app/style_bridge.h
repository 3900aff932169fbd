// The application's style records as the GUI runtime's looks: colours,
// container styles (a gradient becomes its first stop's colour, which the
// runtime's containers can fill) and button styles by status.
#pragma once

#include "gui/app/styles.h"
#include "ui/node.h"
#include "ui/style.h"

#include <functional>

namespace merovane::app {

[[nodiscard]] ui::Color to_ui(const style::Rgba& c);
[[nodiscard]] ui::ContainerStyle to_ui(const style::ContainerStyle& s);
[[nodiscard]] ui::ButtonStyle to_ui(const style::ButtonStyle& s);
[[nodiscard]] style::ButtonStatus to_status(ui::WidgetStatus status);
// A button look from one of the application's style functions, over its
// dark theme.
[[nodiscard]] ui::ButtonStyleFn
button_look(std::function<style::ButtonStyle(const style::Theme&, style::ButtonStatus)> fn);

} // namespace merovane::app
