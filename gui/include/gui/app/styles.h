// The application's own looks: each style function takes the theme (and,
// for interactive widgets, the widget's status) and returns a style record.
// Qt-free records, so looks are tested without a display; the widgets
// translate them. Also the view helpers the screens share.
#pragma once

#include "gui/unit/device_identity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merovane::app::style {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    [[nodiscard]] static Rgba rgb8(int r, int g, int b, float a = 1.0F) {
        return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
                static_cast<float>(b) / 255.0F, a};
    }
    [[nodiscard]] Rgba with_alpha_scaled(float k) const { return {r, g, b, a * k}; }
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The theme's colours by role.
struct Theme {
    Rgba text;                    // the palette's text colour
    Rgba danger;                  // the palette's danger colour
    Rgba text_on_background;      // on the base background
    Rgba text_on_weak_background; // on the weak background
    Rgba background_strong;       // the strong background colour
    Rgba primary;                 // the base primary colour
    Rgba text_on_primary;         // on the base primary colour
    Rgba primary_weak;
    Rgba primary_strong;
    Rgba secondary; // the base secondary colour
    // The default dark theme.
    [[nodiscard]] static Theme dark();
    friend bool operator==(const Theme&, const Theme&) = default;
};

struct GradientStop {
    float offset = 0;
    Rgba color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
struct Gradient {
    float angle_rad = 0;
    std::vector<GradientStop> stops; // at most eight
    friend bool operator==(const Gradient&, const Gradient&) = default;
};
using Background = std::variant<std::monostate, Rgba, Gradient>;

struct Border {
    Rgba color{0, 0, 0, 0};
    float width = 0;
    // Top-left, top-right, bottom-right, bottom-left.
    std::array<float, 4> radius{};
    friend bool operator==(const Border&, const Border&) = default;
};
struct Shadow {
    Rgba color{0, 0, 0, 0};
    float dx = 0, dy = 0, blur = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct ContainerStyle {
    std::optional<Rgba> text;
    Background background;
    Border border;
    Shadow shadow;
    bool snap = true;
    friend bool operator==(const ContainerStyle&, const ContainerStyle&) = default;
};
struct ButtonStyle {
    Background background;
    Rgba text;
    Border border;
    Shadow shadow;
    bool snap = true;
    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};
struct TextStyle {
    std::optional<Rgba> color;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class ButtonStatus : std::uint8_t { Active, Hovered, Pressed, Disabled };

[[nodiscard]] TextStyle muted_text_style(const Theme& theme);
[[nodiscard]] TextStyle danger_text_style(const Theme& theme);

[[nodiscard]] ContainerStyle dialog_backdrop_style(const Theme& theme);
[[nodiscard]] ContainerStyle tooltip_panel_style(const Theme& theme);
[[nodiscard]] ContainerStyle popup_panel_style(const Theme& theme);
[[nodiscard]] ContainerStyle inset_box_style(const Theme& theme);
[[nodiscard]] ContainerStyle main_background_style(const Theme& theme);
[[nodiscard]] ContainerStyle welcome_panel_style(const Theme& theme);

[[nodiscard]] ButtonStyle list_item_button_style(const Theme& theme, ButtonStatus status);
[[nodiscard]] ButtonStyle outline_button_style(const Theme& theme, ButtonStatus status);
[[nodiscard]] ButtonStyle confirm_button_style(const Theme& theme, ButtonStatus status);
[[nodiscard]] ButtonStyle device_tab_style(const Theme& theme, ButtonStatus status, bool selected);
[[nodiscard]] ButtonStyle telemetry_tab_style(const Theme& theme, ButtonStatus status,
                                              bool selected);
[[nodiscard]] ButtonStyle mute_button_style(const Theme& theme, bool muted);
// `popup_state`: 0 open, 1 closed with the pointer over it, anything else idle.
[[nodiscard]] ButtonStyle selector_button_style(const Theme& theme, std::uint8_t popup_state);
[[nodiscard]] ButtonStyle outline_popup_button_style(const Theme& theme, std::uint8_t popup_state);

// A text field's look.
enum class FieldStatus : std::uint8_t { Active, Hovered, Focused, Disabled };
struct TextInputStyle {
    Background background;
    Border border;
    Rgba icon;
    Rgba placeholder;
    Rgba value;
    Rgba selection;
    friend bool operator==(const TextInputStyle&, const TextInputStyle&) = default;
};
// The copyable texts of the About and update dialogs.
[[nodiscard]] TextInputStyle read_only_field_style(const Theme& theme, FieldStatus status);

// A slider's look: the rail before and after the handle, and the handle.
enum class SliderStatus : std::uint8_t { Active, Hovered, Dragged };
struct SliderStyle {
    Rgba rail_before;
    Rgba rail_after;
    float rail_width = 4;
    float rail_radius = 2;
    // A rounded rectangle this wide with this corner radius.
    float handle_width = 4;
    float handle_radius = 50;
    Rgba handle;
    float handle_border_width = 0;
    Rgba handle_border{0, 0, 0, 0};
    friend bool operator==(const SliderStyle&, const SliderStyle&) = default;
};
// The unit bar's master volume slider.
[[nodiscard]] SliderStyle volume_slider_style(const Theme& theme, SliderStatus status);

// The colour lightened by `amount` in Oklch: chroma times 1 + 0.6 / max(L,
// 0.05), lightness L + amount, at most 1.
[[nodiscard]] Rgba lighten_oklch(Rgba color, float amount);

// A container style function that ignores the theme and returns `fixed`.
[[nodiscard]] std::function<ContainerStyle(const Theme&)>
fixed_container_style(ContainerStyle fixed);

// "1.2.3".
[[nodiscard]] std::string version_text(std::uint32_t major, std::uint32_t minor,
                                       std::uint32_t patch);

} // namespace merovane::app::style
