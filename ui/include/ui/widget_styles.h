// Styles by status of the built-in elements other than buttons: text
// inputs, check boxes, sliders, togglers, progress bars, scroll areas and
// containers. Each style function maps the theme and the widget's status
// (and, for check boxes and togglers, whether they are on) to a Qt-free
// record; the default functions give the themed look. Qt-free.
#pragma once

#include "ui/style.h"

#include <functional>
#include <variant>

namespace ui {

struct TextInputStyle {
    ContainerStyle box;
    Color value = Color::rgb8(33, 37, 43);
    Color placeholder = Color::rgb8(140, 145, 152);
    Color selection = Color::rgb8(170, 180, 250);
    friend bool operator==(const TextInputStyle&, const TextInputStyle&) = default;
};

struct CheckboxStyle {
    ContainerStyle box;                       // the box (border, fill)
    Color check = Color::rgb8(255, 255, 255); // the tick
    std::optional<Color> text;                // the label; none: the inherited text colour
    friend bool operator==(const CheckboxStyle&, const CheckboxStyle&) = default;
};

struct SliderStyle {
    Color rail_filled = Color::rgb8(88, 101, 242); // from the start to the handle
    Color rail_empty = Color::rgb8(200, 203, 208);
    double rail_width = 4; // logical pixels
    Color handle = Color::rgb8(255, 255, 255);
    std::optional<Color> handle_border;
    double handle_border_width = 0;
    // A bar this wide along the rail (logical pixels), as tall as the
    // round handle, with this corner radius (at most half its width);
    // none: the round handle.
    std::optional<double> handle_bar_width;
    double handle_bar_radius = 0;
    friend bool operator==(const SliderStyle&, const SliderStyle&) = default;
};

struct TogglerStyle {
    Color track = Color::rgb8(200, 203, 208);
    Color knob = Color::rgb8(255, 255, 255);
    std::optional<Color> border_color;
    double border_width = 0;
    std::optional<Color> text; // the label
    friend bool operator==(const TogglerStyle&, const TogglerStyle&) = default;
};

struct ProgressBarStyle {
    ContainerStyle track;
    Color bar = Color::rgb8(88, 101, 242);
    friend bool operator==(const ProgressBarStyle&, const ProgressBarStyle&) = default;
};

struct ScrollableStyle {
    std::optional<Color> background; // behind the content
    Color rail = Color::rgb8(0, 0, 0, 0.0F);
    Color scroller = Color::rgb8(160, 164, 170);
    // The scroller of the bar the pointer is over (while none is dragged);
    // none: `scroller`.
    std::optional<Color> scroller_over_bar;
    double width = 8;          // logical pixels of each scroll bar
    double scroller_inset = 1; // logical pixels between the scroller and the bar's edges
    friend bool operator==(const ScrollableStyle&, const ScrollableStyle&) = default;
};

// Containers and progress bars are Idle or Hovered (or Disabled); a scroll
// area is Hovered while the pointer is over it and Pressed while its
// scroller is dragged.
using ContainerStyleFn = std::function<ContainerStyle(const Theme&, WidgetStatus)>;
using TextInputStyleFn = std::function<TextInputStyle(const Theme&, WidgetStatus)>;
using CheckboxStyleFn = std::function<CheckboxStyle(const Theme&, WidgetStatus, bool checked)>;
using SliderStyleFn = std::function<SliderStyle(const Theme&, WidgetStatus)>;
using TogglerStyleFn = std::function<TogglerStyle(const Theme&, WidgetStatus, bool on)>;
using ProgressBarStyleFn = std::function<ProgressBarStyle(const Theme&, WidgetStatus)>;
using ScrollableStyleFn = std::function<ScrollableStyle(const Theme&, WidgetStatus)>;

// The style function an element carries, of its kind; none: its plain look.
using StatusStyle =
    std::variant<std::monostate, ContainerStyleFn, TextInputStyleFn, CheckboxStyleFn, SliderStyleFn,
                 TogglerStyleFn, ProgressBarStyleFn, ScrollableStyleFn>;

// The themed defaults.
[[nodiscard]] TextInputStyle default_text_input(const Theme& theme, WidgetStatus status);
[[nodiscard]] CheckboxStyle default_checkbox(const Theme& theme, WidgetStatus status, bool checked);
[[nodiscard]] SliderStyle default_slider(const Theme& theme, WidgetStatus status);
[[nodiscard]] TogglerStyle default_toggler(const Theme& theme, WidgetStatus status, bool on);
[[nodiscard]] ProgressBarStyle default_progress_bar(const Theme& theme, WidgetStatus status);
[[nodiscard]] ScrollableStyle default_scrollable(const Theme& theme, WidgetStatus status);
// A bordered box on the theme's background, its border in the primary
// colour while hovered.
[[nodiscard]] ContainerStyle bordered_box(const Theme& theme, WidgetStatus status);

// `color` moved toward white (amount > 0) or black (amount < 0) by |amount|
// of the way, alpha kept.
[[nodiscard]] Color shade(Color color, float amount);

} // namespace ui
