// The frame and header every dialog is built from: `modal_header` puts the
// title row and its rule on top of the dialog's column, `modal_frame` wraps
// the finished column in the panel. One copy per message type; all build
// the same tree. Laying the panel over the window is the screen's job.
#pragma once

#include "gui/dialogs/dialog_look.h"
#include "ui/element.h"

#include <optional>
#include <string>
#include <string_view>

namespace merovane::screen::modal {

// Appends the header block to `column` as its next child: [filler, title,
// right group] above a 1-pixel rule. The filler and the right group share
// the spare width, so the title stays centred whatever stands on the right.
// The right group holds the on/off indicator (when `state` is given) and
// the "×" button sending `on_close` (when given; Escape presses it); an
// absent part is not built, so it takes no room and no spacing.
template <class Msg>
ui::Element<Msg> modal_header(ui::Element<Msg> column, std::string_view title,
                              std::optional<Msg> on_close = std::nullopt,
                              std::optional<bool> state = std::nullopt) {
    using E = ui::Elements<Msg>;
    // It asks for its whole line, and breaks between words only where the
    // dialog is narrower than that (a large zoom in a small window).
    auto title_box = E::container(E::text(std::string(title))
                                      .wrap()
                                      .size(title_size)
                                      .bold()
                                      .color(dialog_text_color())
                                      .key("modal-title"))
                         .padding(ui::Padding{title_padding, 0, title_padding, 0});
    auto right = E::row().spacing(right_group_spacing).align_y(ui::Align::Center);
    if (state) {
        right.push(E::row({E::container(E::space())
                               .width(ui::Length::fixed(indicator_dot))
                               .height(ui::Length::fixed(indicator_dot))
                               .style(state_dot_style(*state)),
                           E::text(*state ? "On" : "Off").color(state_label_color())})
                       .spacing(indicator_spacing)
                       .align_y(ui::Align::Center)
                       .key("modal-state"));
    }
    if (on_close) {
        right.push(E::button(std::string(close_glyph))
                       .size(close_glyph_size)
                       .padding(ui::Padding::xy(5, 10))
                       .style(close_button_style)
                       .on_press(std::move(*on_close))
                       .cancels()
                       .key("modal-close"));
    }
    auto header_row =
        E::row({E::horizontal_space(), title_box,
                E::container(right).width(ui::Length::fill()).align_x(ui::Align::End)})
            .spacing(0)
            .align_y(ui::Align::Center)
            .width(ui::Length::fill());
    auto rule = E::container(E::space(ui::Length::fill(), ui::Length::fixed(1)))
                    .width(ui::Length::fill())
                    .height(ui::Length::fixed(1))
                    .style(rule_style());
    return column.push(
        E::column({header_row, rule}).spacing(header_spacing).width(ui::Length::fill()));
}

// The panel around a dialog's column: `width` wide, or as wide as the window
// allows where it is narrower (its texts wrap inside, never below their
// longest word), height from the content, padding 24, the weak background
// shade with radius 10.
template <class Msg>
ui::Element<Msg> modal_frame(ui::Element<Msg> column, float width) {
    using E = ui::Elements<Msg>;
    // The column spans the panel, so the header rule runs its whole width
    // and centred rows sit on the dialog's centre, not on its widest text's.
    column = column.width(ui::Length::fill());
    return E::container(std::move(column))
        .key(std::string(modal_frame_id))
        .width(ui::Length::fill())
        .max_width(width)
        .height(ui::Length::shrink())
        .padding(ui::Padding::all(frame_padding))
        .align_x(ui::Align::Start)
        .align_y(ui::Align::Start)
        .style(frame_style());
}

} // namespace merovane::screen::modal
