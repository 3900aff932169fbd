#include "gui/app/update_dialog_view.h"

#include "gui/check_for_application_updates/version.h"
#include "gui/screen/modal/dialog_look.h"
#include "gui_widget/tooltip.h"

#include <algorithm>
#include <cmath>

namespace merovane::app {

namespace {

using DialogElements = ui::Elements<UpdateDialogMessage>;
using El = ui::Element<UpdateDialogMessage>;
namespace look = screen::modal;
namespace ds = update::download_state;
namespace cs = update::check_state;
using check_for_application_updates::parse_version;
using check_for_application_updates::running_version_text;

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
    ui::ButtonStyle s;
    s.text = status == ui::WidgetStatus::Hovered ? ui::Color::rgb8(150, 190, 255)
                                                 : ui::Color::rgb8(110, 160, 250);
    return s;
}

El website_line(const std::string& url) {
    return DialogElements::row({DialogElements::text("Download the latest version from ")
                                    .color(look::dialog_text_color()),
                                DialogElements::button("our website")
                                    .padding(ui::Padding::all(0))
                                    .style(link_style)
                                    .key("downloads-page")
                                    .on_press(update_dialog_message::OpenDownloadsPage{url}),
                                DialogElements::text(".").color(look::dialog_text_color())})
        .align_y(ui::Align::Center);
}

El command_block(const std::string& command) {
    return DialogElements::column(
               {paragraph("Updates for Merovane arrive through your package manager:"),
                DialogElements::row(
                    {DialogElements::text_input("", command)
                         .font("monospace")
                         .width(ui::Length::fill())
                         .key("upgrade-command"),
                     DialogElements::container(gui_widget::tooltip<UpdateDialogMessage>(
                         DialogElements::button("\uF0C5")
                             .font("icons")
                             .size(13)
                             .padding(ui::Padding::xy(4, 6))
                             .style(look::close_button_style)
                             .key(std::string(update::copy_upgrade_command_id))
                             .on_press(update_dialog_message::CopyUpgradeCommand{command}),
                         "Copy to clipboard"))})
                    .spacing(6)
                    .align_y(ui::Align::Center)
                    .width(ui::Length::fill())})
        .spacing(8)
        .width(ui::Length::fill());
}

std::optional<El> newer_block(const update::UpdateDialogState& dialog, const cs::Checked& checked,
                              const update::UpdateDialogContent& content) {
    const auto& d = checked.download;
    if (const auto* downloading = std::get_if<ds::Downloading>(&d)) {
        const double f = std::isnan(downloading->fraction)
                             ? 0.0
                             : std::clamp(static_cast<double>(downloading->fraction), 0.0, 1.0);
        return DialogElements::column({DialogElements::progress_bar(0.0, 1.0, f)
                                           .width(ui::Length::fill())
                                           .height(ui::Length::fixed(10))
                                           .key("download-progress"),
                                       paragraph("Downloading the update...")})
            .spacing(8)
            .width(ui::Length::fill());
    }
    if (std::holds_alternative<ds::Downloaded>(d))
        return paragraph(
            "The new version has been downloaded. Restart Merovane for the update to be "
            "applied.");
    if (std::holds_alternative<ds::Installing>(d))
        return paragraph("Installing the update...");
    if (std::holds_alternative<ds::DeviceBusy>(d))
        return paragraph(
            "The update is downloaded, but a device operation is still running. Finish or "
            "stop it and press Restart again.");
    if (const auto* failed = std::get_if<ds::Failed>(&d))
        return DialogElements::column(
                   {paragraph("The update could not be installed.\n\n" + failed->text),
                    website_line(checked.response.url.text)})
            .spacing(8)
            .width(ui::Length::fill());
    (void)dialog;
    if (content.upgrade_command)
        return command_block(*content.upgrade_command);
    if (content.downloads_url)
        return website_line(*content.downloads_url);
    return std::nullopt;
}

} // namespace

ui::Element<UpdateDialogMessage> update_dialog_view(const update::UpdateDialogState& dialog) {
    const auto content = update::update_dialog_content(dialog);
    const auto running = parse_version(running_version_text);
    El latest = paragraph("pending...");
    std::optional<El> status;
    if (std::holds_alternative<cs::CheckFailed>(dialog.check)) {
        // The failure stands in the row of the version it could not fetch.
        latest = paragraph(content.latest_version);
    } else if (const auto* checked = std::get_if<cs::Checked>(&dialog.check)) {
        const auto& found = checked->response.version;
        const bool newer = !running || found > *running;
        latest = paragraph(check_for_application_updates::version_text(found)).bold(newer);
        if (!newer)
            status = paragraph("You are already up to date.");
        else
            status = newer_block(dialog, *checked, content);
    }
    const auto label = [](std::string l) {
        return DialogElements::text(std::move(l))
            .color(look::dialog_text_color())
            .width(ui::Length::fixed(130));
    };
    auto grid =
        DialogElements::column(
            {DialogElements::row({label("Current version:"), paragraph(content.current_version)})
                 .spacing(4),
             DialogElements::row({label("Latest version:"), latest.key("latest-version")})
                 .spacing(4)})
            .spacing(4);
    auto body = DialogElements::column({grid}).spacing(12).width(ui::Length::fill());
    if (status)
        body.push(status->key("update-status"));
    return body;
}

} // namespace merovane::app
