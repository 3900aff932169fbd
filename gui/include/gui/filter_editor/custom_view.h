// The Custom type's view: section tabs with "+" and "×", the five
// coefficient fields of the shown section, and the Undo and Apply pair
// shown while a field is typed but not applied.
#pragma once

#include "gui/filter_editor/filter_type_message.h"
#include "gui/filter_editor/parameter_rows.h"
#include "gui/filter_editor/styled_button.h"
#include "gui_widget/text_input_widget.h"
#include "ui/element.h"

#include <optional>
#include <string>

namespace merovane::filter_editor {

inline constexpr const char* undo_glyph = "⟲";
inline constexpr const char* apply_glyph = "💾";
inline constexpr const char* icon_font = "icons";

// A coefficient's text field, sending every edit through `on_input`.
template <class Msg>
ui::Element<Msg> coefficient_field(const filter_import::CoefficientValue& field,
                                   std::function<Msg(std::string)> on_input) {
    gui_widget::TextInput input({}, gui_widget::Value(field.text));
    input.on_input = ui::handler<Msg, std::string>(std::move(on_input));
    return gui_widget::text_input<Msg>(std::move(input));
}

// The right-aligned Undo and Apply pair; Apply is disabled without a
// message (while some field is invalid).
template <class Msg>
ui::Element<Msg> undo_apply_row(Msg undo, std::optional<Msg> apply) {
    using E = ui::Elements<Msg>;
    StyledButton u;
    u.label = undo_glyph;
    u.font_family = icon_font;
    u.text_size = 13;
    u.padding = ui::Padding::xy(3, 4);
    u.look = ButtonLook::Undo;
    u.on_press = std::any(std::move(undo));
    StyledButton a;
    a.label = apply_glyph;
    a.font_family = icon_font;
    a.padding = ui::Padding::xy(2, 4);
    a.look = ButtonLook::Confirm;
    if (apply)
        a.on_press = std::any(std::move(*apply));
    return E::container(
               E::row({control_tooltip<Msg>(styled_button<Msg>(std::move(u)), "Undo changes"),
                       control_tooltip<Msg>(styled_button<Msg>(std::move(a)), "Apply changes")})
                   .spacing(3)
                   .align_y(ui::Align::Center))
        .width(ui::Length::fill())
        .align_x(ui::Align::End);
}

// The panel behind the coefficient fields: white at 10 %, rounded but for
// the top-right corner under the tabs. Its colours, for the view's drawing.
[[nodiscard]] ui::ContainerStyle coefficient_panel_style();

[[nodiscard]] ui::Element<CustomMessage>
custom_params_view(const filter_import::CustomParams& params);

} // namespace merovane::filter_editor
