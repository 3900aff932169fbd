/*
 * Builds the update dialog's contents from its state, without changing that state.
 * update_dialog_view has the state turned into plain content, lays out the two version rows and
 * adds below them whatever status_block makes of the optional parts. Pressing the link or the copy
 * button sends a message that carries the address or the command with it.
 */
#include "gui/app/update_dialog_view.h"

#include "gui/check_for_application_updates/version.h"
#include "gui/screen/modal/dialog_look.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/style.h"

#include <algorithm>
#include <cmath>

namespace merovane::app {

namespace {

using DialogElements = ui::Elements<UpdateDialogMessage>;
using El = ui::Element<UpdateDialogMessage>;
namespace look = screen::modal;

El paragraph(std::string t) {
    // Texts from the version reply are shown as they are, never as markup.
    // Across the dialog's width: a wrapping text left to guess its own
    // width breaks early and is cut off.
    return DialogElements::text(std::move(t))
        .wrap()
        .color(look::dialog_text_color())
        .width(ui::Length::fill());
}

// The link colour of "our website".
ui::ButtonStyle link_style(const ui::Theme&, ui::WidgetStatus status) {
    // Just the text colour is set, the rest stays at the style's defaults. Hovering lightens it;
    // other states, pressed and disabled among them, share the normal blue.
    ui::ButtonStyle s;
    s.text = status == ui::WidgetStatus::Hovered ? ui::Color::rgb8(150, 190, 255)
                                                 : ui::Color::rgb8(110, 160, 250);
    return s;
}

// Forms one sentence from three pieces: the lead-in, the link and the full stop. The lead-in must
// therefore stop before the link's words and bring no full stop of its own. The button has no
// padding, so that it sits in the line like text.
El website_line(const std::string& lead_in, const std::string& url) {
    return DialogElements::row({DialogElements::text(lead_in).color(look::dialog_text_color()),
                                DialogElements::button("our website")
                                    .padding(ui::Padding::all(0))
                                    .style(link_style)
                                    .key("downloads-page")
                                    .on_press(update_dialog_message::OpenDownloadsPage{url}),
                                DialogElements::text(".").color(look::dialog_text_color())})
        .align_y(ui::Align::Center);
}

// A read-only field's box: the text inputs' base fill and border.
ui::ContainerStyle command_field_style() {
    // The colours come from the dark theme whatever theme the interface passes around, and are
    // converted field by field because the two libraries have colour types of their own.
    const auto& p = gui_widget::Theme::dark().extended();
    const auto ui_color = [](const gui_widget::Color& c) { return ui::Color{c.r, c.g, c.b, c.a}; };
    ui::ContainerStyle s;
    s.background = ui_color(p.shade(gui_widget::Shade::S0).color);
    s.border_color = ui_color(p.shade(gui_widget::Shade::S20).color);
    s.border_width = 1;
    s.radius = 2;
    s.text = ui_color(p.shade(gui_widget::Shade::S0).text);
    return s;
}

// The text shown and the text sent with the button are the same string, so what the user reads is
// what gets copied. The lead-in stands above the box as an ordinary paragraph.
El command_block(const std::string& lead_in, const std::string& command) {
    // The command wraps inside its box: a one-line field of the dialog's
    // width would cut it, and the user must read what they are to run.
    return DialogElements::column(
               {paragraph(lead_in),
                DialogElements::container(DialogElements::text(command)
                                              .font("monospace")
                                              .wrap()
                                              .width(ui::Length::fill())
                                              .key("upgrade-command"))
                    .padding(ui::Padding::all(5))
                    .style(command_field_style())
                    .width(ui::Length::fill()),
                DialogElements::button("Copy to clipboard")
                    .padding(ui::Padding::xy(5, 10))
                    .style(look::plain_button_style)
                    .key(std::string(update::copy_upgrade_command_id))
                    .on_press(update_dialog_message::CopyUpgradeCommand{command})})
        .spacing(8)
        .width(ui::Length::fill());
}

// What follows the version rows, all of it from the dialog's content.
std::optional<El> status_block(const update::UpdateDialogContent& c) {
    // Collected in the order they appear: progress bar, status, note. Each is optional, so any mix
    // can occur.
    std::vector<El> parts;
    if (c.download_fraction)
        parts.push_back(DialogElements::progress_bar(0.0, 1.0, *c.download_fraction)
                            .width(ui::Length::fill())
                            .height(ui::Length::fixed(10))
                            .key("download-progress"));
    if (c.download_status) {
        // The spinner depends on the status text: installing without a status shows neither.
        if (c.installing)
            parts.push_back(
                DialogElements::row(
                    {gui_widget::placed_widget<gui_widget::SpinnerCore, UpdateDialogMessage>(
                         gui_widget::SpinnerRecord{})
                         .key("installing-spinner"),
                     paragraph(*c.download_status)})
                    .spacing(8)
                    .align_y(ui::Align::Center)
                    .width(ui::Length::fill()));
        else
            parts.push_back(paragraph(*c.download_status));
    }
    // The note decides whether anything is shown here: a command or an address without a note is
    // left out. When both are present the command wins and the link is not shown.
    if (c.note) {
        if (c.upgrade_command)
            parts.push_back(command_block(*c.note, *c.upgrade_command));
        else if (c.downloads_url)
            parts.push_back(website_line(*c.note, *c.downloads_url));
        else
            parts.push_back(paragraph(*c.note));
    }
    // The count decides the wrapping: no parts give nothing, a single part is returned as it is,
    // and more are stacked. A fraction of 0.4 with a status, for example, gives a column with a
    // bar at 40 % above the text.
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return std::move(parts.front());
    return DialogElements::column(std::move(parts)).spacing(8).width(ui::Length::fill());
}

} // namespace

ui::Element<UpdateDialogMessage> update_dialog_view(const update::UpdateDialogState& dialog) {
    const auto content = update::update_dialog_content(dialog);
    // The fixed width makes the values of both rows begin at the same place, although the labels
    // differ in length.
    const auto label = [](std::string l) {
        return DialogElements::text(std::move(l))
            .color(look::dialog_text_color())
            .width(ui::Length::fixed(130));
    };
    auto grid =
        DialogElements::column(
            {DialogElements::row({label("Current version:"), paragraph(content.current_version)})
                 .spacing(4),
             DialogElements::row({label("Latest version:"), paragraph(content.latest_version)
                                                                .bold(content.latest_is_newer)
                                                                .key("latest-version")})
                 .spacing(4)})
            .spacing(4);
    auto body = DialogElements::column({grid}).spacing(12).width(ui::Length::fill());
    // Without a status nothing is pushed, so no empty gap is left below the version rows.
    if (auto status = status_block(content))
        body.push(std::move(status)->key("update-status"));
    return body;
}

} // namespace merovane::app
