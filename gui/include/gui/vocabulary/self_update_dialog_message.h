// The messages the update dialog's content sends.
#pragma once

#include <string>
#include <variant>

namespace merovane::app {

namespace self_update_dialog_message {
// "Copy to clipboard": put the upgrade command on the clipboard.
struct CopyUpgradeCommand {
    std::string command;
    friend bool operator==(const CopyUpgradeCommand&, const CopyUpgradeCommand&) = default;
};
// The link "our website": the handler opens it only when
// self_update::downloads_page_to_open allows it.
struct OpenDownloadsPage {
    std::string url;
    friend bool operator==(const OpenDownloadsPage&, const OpenDownloadsPage&) = default;
};
} // namespace self_update_dialog_message

using SelfUpdateDialogMessage = std::variant<self_update_dialog_message::CopyUpgradeCommand,
                                             self_update_dialog_message::OpenDownloadsPage>;

} // namespace merovane::app
