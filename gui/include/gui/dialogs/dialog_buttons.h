// The buttons of a dialog's body: one least width per row, "Cancel" first
// and the confirming button second, 64 apart, and the reset-required
// dialog's centred "Retry".
#pragma once

#include "gui/dialogs/dialog_look.h"
#include "ui/element.h"

#include <optional>
#include <string>
#include <vector>

namespace merovane::screen::modal {

// A body button `width` wide, or wider where its label and padding need
// more (at some zooms "Cancel" does): a label is never squeezed into its
// padding. Without a message it is disabled.
template <class Msg>
ui::Element<Msg> dialog_button(std::string label, std::optional<Msg> on_press, double width,
                               ConfirmLook look = ConfirmLook::Plain) {
    auto b = ui::Elements<Msg>::button(std::move(label))
                 .min_width(width)
                 .padding(ui::Padding::xy(5, 10))
                 .style(confirm_look_style(look));
    if (on_press)
        b = b.on_press(std::move(*on_press));
    return b;
}

// A row of one or more buttons, centred across the dialog, 64 apart. Put
// "Cancel" first. In a dialog too narrow for them side by side they stand
// one above the other, "Cancel" on top.
template <class Msg>
ui::Element<Msg> button_row(std::vector<ui::Element<Msg>> buttons) {
    using E = ui::Elements<Msg>;
    return E::container(E::row(std::move(buttons)).spacing(button_row_spacing).fold())
        .width(ui::Length::fill())
        .align_x(ui::Align::Center);
}

// "Cancel" then the confirming button, both `width` wide. Escape presses
// "Cancel", never the confirming button.
template <class Msg>
ui::Element<Msg> cancel_confirm_row(Msg on_cancel, std::string confirm_label,
                                    std::optional<Msg> on_confirm, double width,
                                    ConfirmLook look = ConfirmLook::Plain,
                                    std::string cancel_label = "Cancel") {
    return button_row<Msg>(
        {dialog_button<Msg>(std::move(cancel_label), std::move(on_cancel), width)
             .cancels()
             .key("cancel"),
         dialog_button<Msg>(std::move(confirm_label), std::move(on_confirm), width, look)
             .key("confirm")});
}

// "Retry", 67 wide, centred in the full width.
template <class Msg>
ui::Element<Msg> retry_button(Msg on_retry) {
    return button_row<Msg>(
        {dialog_button<Msg>("Retry", std::move(on_retry), narrow_button_width).key("retry")});
}

} // namespace merovane::screen::modal
