#include "gui/app/self_update_dialog_view.h"

#include "gui/app/styles.h"
#include "gui/dialogs/dialog_look.h"
#include "gui/self_update/version.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/style.h"
#include "gui_widget/tooltip.h"

#include <algorithm>
#include <cmath>

namespace merovane::app {

namespace {

using DialogElements = ui::Elements<SelfUpdateDialogMessage>;
using El = ui::Element<SelfUpdateDialogMessage>;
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

El website_line(const std::string& lead_in, const std::string& url) {
    // One text with the link inside it, so the words sit at their natural
    // spacing and wrap as one line of prose.
    // Held in a container so the line keeps its own key when the status
    // block takes the container's.
    return DialogElements::container(
               DialogElements::text_with_link(lead_in, "our website", ".",
                                              ui::Color::rgb8(110, 160, 250),
                                              self_update_dialog_message::OpenDownloadsPage{url})
                   .wrap()
                   .color(look::dialog_text_color())
                   .width(ui::Length::fill())
                   .key("downloads-page"))
        .width(ui::Length::fill());
}

ui::ButtonStyle copy_button_style(const ui::Theme& theme, ui::WidgetStatus status) {
    return look::close_button_style(theme, status);
}

El command_block(const std::string& lead_in, const std::string& command) {
    // A read-only field: the command can be selected and read to its end
    // with the caret, and the button beside it copies it whole.
    return DialogElements::column(
               {paragraph(lead_in),
                DialogElements::row(
                    {DialogElements::text_input("", command)
                         .font("monospace")
                         .width(ui::Length::fill())
                         .style(style::ui_text_input_style(style::read_only_field_style,
                                                           style::Theme::dark()))
                         .key("upgrade-command"),
                     DialogElements::container(gui_widget::tooltip<SelfUpdateDialogMessage>(
                         DialogElements::button("\uF0C5")
                             .font("icons")
                             .size(13)
                             .padding(ui::Padding::xy(4, 6))
                             .style(copy_button_style)
                             .key(std::string(self_update::copy_upgrade_command_id))
                             .on_press(self_update_dialog_message::CopyUpgradeCommand{command}),
                         "Copy to clipboard"))})
                    .spacing(6)
                    .align_y(ui::Align::Center)
                    .width(ui::Length::fill())})
        .spacing(8)
        .width(ui::Length::fill());
}

// What follows the version rows, all of it from the dialog's content.
std::optional<El> status_block(const self_update::UpdateDialogContent& c) {
    std::vector<El> parts;
    if (c.download_fraction)
        parts.push_back(DialogElements::progress_bar(0.0, 1.0, *c.download_fraction)
                            .width(ui::Length::fill())
                            .height(ui::Length::fixed(10))
                            .key("download-progress"));
    if (c.download_status) {
        if (c.installing)
            parts.push_back(
                DialogElements::row(
                    {gui_widget::placed_widget<gui_widget::SpinnerCore, SelfUpdateDialogMessage>(
                         gui_widget::SpinnerRecord{})
                         .key("installing-spinner"),
                     paragraph(*c.download_status)})
                    .spacing(8)
                    .align_y(ui::Align::Center)
                    .width(ui::Length::fill()));
        else
            parts.push_back(paragraph(*c.download_status));
    }
    if (c.note) {
        if (c.upgrade_command)
            parts.push_back(command_block(*c.note, *c.upgrade_command));
        else if (c.downloads_url)
            parts.push_back(website_line(*c.note, *c.downloads_url));
        else
            parts.push_back(paragraph(*c.note));
    }
    if (parts.empty())
        return std::nullopt;
    if (parts.size() == 1)
        return std::move(parts.front());
    return DialogElements::column(std::move(parts)).spacing(8).width(ui::Length::fill());
}

} // namespace

ui::Element<SelfUpdateDialogMessage>
self_update_dialog_view(const self_update::UpdateDialogState& dialog) {
    const auto content = self_update::update_dialog_content(dialog);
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
    if (auto status = status_block(content))
        body.push(std::move(status)->key("update-status"));
    return body;
}

} // namespace merovane::app
