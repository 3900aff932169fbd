// The application's style records on the runtime's built-in elements: each
// look of styles.h converted to the runtime's record, and the style
// functions wrapped as the runtime's functions by status. A container's
// shadow is kept (the pop-up panels cast one); buttons draw none.
#pragma once

#include "gui/app/styles.h"
#include "ui/widget_styles.h"

#include <optional>

namespace merovane::app::style {

[[nodiscard]] ui::Color to_ui(Rgba c);
[[nodiscard]] ui::ContainerStyle to_ui(const ContainerStyle& s);
// None for a shadow that shows nothing (no blur, or a clear colour).
[[nodiscard]] std::optional<ui::Shadow> to_ui(const Shadow& s);
[[nodiscard]] ui::ButtonStyle to_ui(const ButtonStyle& s);

// The application's button statuses have no Focused: a focused button looks
// active.
[[nodiscard]] ButtonStatus button_status(ui::WidgetStatus status);

// Wraps a style function of the application for a built-in element. The
// application's theme is captured: the runtime's theme is not used.
[[nodiscard]] ui::ButtonStyleFn
ui_button_style(std::function<ButtonStyle(const Theme&, ButtonStatus)> fn, Theme theme);
[[nodiscard]] ui::ContainerStyleFn
ui_container_style(std::function<ContainerStyle(const Theme&)> fn, Theme theme);
// A text input's look (the runtime draws no icon) and a slider's: a focused
// field, hovered or not, is Focused; a pressed slider is Dragged.
[[nodiscard]] ui::TextInputStyleFn
ui_text_input_style(std::function<TextInputStyle(const Theme&, FieldStatus)> fn, Theme theme);
[[nodiscard]] ui::SliderStyleFn
ui_slider_style(std::function<SliderStyle(const Theme&, SliderStatus)> fn, Theme theme);

} // namespace merovane::app::style
