#include "gui/app/update_dialog_view.h"

namespace merovane::app {

namespace {

using E = ui::Elements<UpdateDialogMessage>;

// Secondary texts: the theme's text colour at 70 % opacity.
const ui::Color secondary_text = ui::Color::rgb8(33, 37, 43, 0.7F);

ui::Element<UpdateDialogMessage> labelled(std::string label, std::string value) {
    return E::row({E::text(std::move(label)).bold(), E::text(std::move(value)).wrap()}).spacing(6);
}

} // namespace

ui::Element<UpdateDialogMessage> update_dialog_view(const update::UpdateDialogState& dialog) {
    auto content = update::update_dialog_content(dialog);
    std::vector<ui::Element<UpdateDialogMessage>> rows;
    rows.push_back(labelled("Current version:", content.current_version));
    rows.push_back(labelled("Latest version:", content.latest_version));
    if (content.note && content.downloads_url) {
        rows.push_back(
            E::row({E::text(*content.note), E::button("our website")
                                                .key("downloads-page")
                                                .on_press(update_dialog_message::OpenDownloadsPage{
                                                    *content.downloads_url})})
                .spacing(4)
                .align_y(ui::Align::Center));
    } else if (content.note) {
        rows.push_back(E::text(*content.note).wrap());
    }
    if (content.upgrade_command) {
        rows.push_back(E::row({E::text(*content.upgrade_command).wrap(),
                               E::button("Copy to clipboard")
                                   .key(std::string(update::copy_upgrade_command_id))
                                   .on_press(update_dialog_message::CopyUpgradeCommand{
                                       *content.upgrade_command})})
                           .spacing(12)
                           .align_y(ui::Align::Center));
    }
    if (content.download_status)
        rows.push_back(E::text(*content.download_status).wrap().color(secondary_text));
    return E::column(std::move(rows)).spacing(12).width(ui::Length::fill());
}

} // namespace merovane::app
