// The fixed looks every dialog shares: the frame's panel, the header's rule,
// the close glyph, the on/off dot, and the texts and buttons of a dialog's
// body. Plain values of the GUI runtime, so they are tested without Qt.
#pragma once

#include "ui/node.h"
#include "ui/style.h"
#include "ui/widget_styles.h"

#include <cstdint>
#include <string_view>

namespace merovane::screen::modal {

// The widget id of every dialog's frame.
inline constexpr std::string_view modal_frame_id = "modal-frame";

// Frame: padding on all four sides and corner radius.
inline constexpr double frame_padding = 24;
inline constexpr double frame_radius = 10;

// Header: title size, close glyph size, spacings and the dot's side.
inline constexpr double title_size = 16;
inline constexpr double title_padding = 5;
inline constexpr double close_glyph_size = 20;
inline constexpr double header_spacing = 12;
inline constexpr double right_group_spacing = 10;
inline constexpr double indicator_spacing = 6;
inline constexpr double indicator_dot = 10;
inline constexpr std::string_view close_glyph = "\u00d7";

// Body rows: the two fixed button widths and the gap between a row's
// buttons ("Cancel" first, the confirming button second).
inline constexpr double narrow_button_width = 67;
inline constexpr double wide_button_width = 100;
inline constexpr double button_row_spacing = 64;

// The dialog widths the application uses.
inline constexpr float notice_width = 350;
inline constexpr float standard_width = 400;
inline constexpr float wide_width = 450;
inline constexpr float licences_width = 600;
// The licences list never grows taller than this.
inline constexpr double licences_list_height = 500;

// The on dot's green, the off dot's red, and the hovered green of a
// confirming button.
inline constexpr ui::Color state_on_color{49.0F / 255.0F, 158.0F / 255.0F, 112.0F / 255.0F, 1.0F};
inline constexpr ui::Color state_off_color{216.0F / 255.0F, 50.0F / 255.0F, 30.0F / 255.0F, 1.0F};
inline constexpr ui::Color confirm_hover_color{47.0F / 255.0F, 173.0F / 255.0F, 120.0F / 255.0F,
                                               1.0F};

// The panel: the theme's weak background shade, radius 10, no border.
[[nodiscard]] ui::ContainerStyle frame_style();
// The texts of a dialog: the theme's text colour on the panel.
[[nodiscard]] ui::Color dialog_text_color();
// Notes and status lines: the text colour at 70 % of its alpha.
[[nodiscard]] ui::Color secondary_text_color();
// The header's rule: the text colour of the base background, opaque.
[[nodiscard]] ui::Color rule_color();
// The rule as a 1-pixel container across the width.
[[nodiscard]] ui::ContainerStyle rule_style();
// The on/off dot: a full circle in green or red.
[[nodiscard]] ui::ContainerStyle state_dot_style(bool on);
// The "On"/"Off" word: the palette's text colour at 70 % alpha.
[[nodiscard]] ui::Color state_label_color();

// The bars of the licences list, the profile panel and the EQ card strip:
// the default scroll bars, 10 px wide with the scroller as wide as its bar;
// over a bar its scroller takes the palette's strongest background shade
// deviated by 0.05, dragged that shade itself.
inline constexpr double slim_scroll_width = 10;
[[nodiscard]] ui::ScrollableStyle slim_scroll_style(const ui::Theme& theme,
                                                    ui::WidgetStatus status);

// The layer that dims a control which does not apply: black at 40 %.
[[nodiscard]] ui::ContainerStyle dim_layer_style();

// The close glyph's flat button: no fill, no border; the glyph in the text
// colour, at 0.8 of its alpha when hovered and 0.5 when disabled.
[[nodiscard]] ui::ButtonStyle close_button_style(const ui::Theme& theme, ui::WidgetStatus status);
// A confirming button that changes the unit: green, white text, radius 2.
[[nodiscard]] ui::ButtonStyle confirm_button_style(const ui::Theme& theme, ui::WidgetStatus status);
// A destructive button: the theme's danger colour.
[[nodiscard]] ui::ButtonStyle danger_button_style(const ui::Theme& theme, ui::WidgetStatus status);
// "Cancel" and the other plain buttons: the theme's default button.
[[nodiscard]] ui::ButtonStyle plain_button_style(const ui::Theme& theme, ui::WidgetStatus status);

// How a confirming button looks: the default button, green when it changes
// the unit, the danger colour when it destroys something.
enum class ConfirmLook : std::uint8_t { Plain, ChangesUnit, Destructive };

[[nodiscard]] ui::ButtonStyleFn confirm_look_style(ConfirmLook look);

} // namespace merovane::screen::modal
