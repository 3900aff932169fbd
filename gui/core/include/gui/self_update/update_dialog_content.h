// What the update dialog shows for its state: the texts, the upgrade
// command or the downloads link, and which actions it offers. The dialog's
// view draws this; keeping it apart lets it be tested without a display.
#pragma once

#include "gui/self_update/hand_off.h"

#include <optional>
#include <string>

namespace merovane::self_update {

struct UpdateDialogContent {
    // "Current version:" and the running version.
    std::string current_version;
    // "Latest version:" and "pending...", the reported version, or "n/a"
    // when the check failed (the failure is the note).
    std::string latest_version;
    // The reported version is newer than the running one: drawn emphasised.
    bool latest_is_newer = false;
    // "You are already up to date.", the package-manager lead-in, the
    // downloads lead-in "Download the latest version from ", or why the
    // check failed ("Error fetching the latest version:\n" and its text).
    std::optional<std::string> note;
    // The package manager's upgrade command, in a read-only field beside a
    // copy button (widget id "copy-upgrade-command", tooltip "Copy to
    // clipboard").
    std::optional<std::string> upgrade_command;
    // The downloads page behind the link "our website".
    std::optional<std::string> downloads_url;
    // "Update now": only with the dialog's self-update flag, never here.
    bool offer_update_now = false;
    // What became of a download of the offered release, when one started:
    // its line, the bar's value (0 to 1) while it runs, and whether the
    // update is being installed (a spinner turns beside the line).
    std::optional<std::string> download_status;
    std::optional<double> download_fraction;
    bool installing = false;
    friend bool operator==(const UpdateDialogContent&, const UpdateDialogContent&) = default;
};

inline constexpr std::string_view copy_upgrade_command_id = "copy-upgrade-command";

[[nodiscard]] UpdateDialogContent update_dialog_content(const UpdateDialogState& dialog);

// The URL the link "our website" may hand to the desktop's browser: http or
// https only, since the page comes from an unsigned reply. Otherwise logs
// "Failed to open browser to show Merovane downloads page" and gives none.
[[nodiscard]] std::optional<std::string> downloads_page_to_open(const Url& url);

} // namespace merovane::self_update
