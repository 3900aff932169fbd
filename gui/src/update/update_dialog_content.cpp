/*
 * Works out what the update dialog shows from the current check and download state.
 * update_dialog_content fills the content in stages and returns as soon as the state settles the
 * rest: check pending, check failed, up to date, download under way, then the ways to get the
 * update. status_of words the download stage. Nothing is kept between calls, so the content can be
 * rebuilt whenever the state changes.
 */
#include "gui/update/update_dialog_content.h"

#include "base/log.h"

#include <algorithm>
#include <cmath>

namespace merovane::update {

namespace {

using check_for_application_updates::parse_version;
using check_for_application_updates::running_version_text;
using check_for_application_updates::upgrade_command;
using check_for_application_updates::version_text;

std::optional<std::string> status_of(const DownloadState& state) {
    // The fraction is held to 0 to 1 and then rounded down, so 0.756 shows 75% and 100% appears
    // only at a full 1.0.
    if (const auto* d = std::get_if<download_state::Downloading>(&state))
        return "Downloading... " +
               std::to_string(
                   static_cast<int>(std::floor(std::clamp(d->fraction, 0.0F, 1.0F) * 100))) +
               "%";
    if (std::holds_alternative<download_state::Downloaded>(state))
        return std::string("The update has been downloaded and is ready to install.");
    if (std::holds_alternative<download_state::Installing>(state))
        return std::string("Installing the update...");
    if (std::holds_alternative<download_state::DeviceBusy>(state))
        return std::string("The update is ready, but a device operation is still running. Finish "
                           "it, then check for updates again");
    if (const auto* f = std::get_if<download_state::Failed>(&state))
        return "The update could not be installed. " + f->text;
    return std::nullopt;
}

} // namespace

UpdateDialogContent update_dialog_content(const UpdateDialogState& dialog) {
    UpdateDialogContent c;
    auto running = parse_version(running_version_text);
    // If the running version does not parse, its raw text is shown.
    c.current_version = running ? version_text(*running) : std::string(running_version_text);
    if (std::holds_alternative<check_state::Checking>(dialog.check)) {
        c.latest_version = "pending...";
        return c;
    }
    if (const auto* failed = std::get_if<check_state::CheckFailed>(&dialog.check)) {
        c.latest_version = "Error fetching the latest version:\n" + failed->text;
        return c;
    }
    const auto& checked = std::get<check_state::Checked>(dialog.check);
    c.latest_version = version_text(checked.response.version);
    // The test for an empty running version must come first, because the comparison dereferences
    // it. An equal version also counts as up to date, since only a strictly newer one passes.
    if (!running || !(checked.response.version > *running)) {
        c.note = "You are already up to date.";
        return c;
    }
    c.download_status = status_of(checked.download);
    // Once a download has started, its status replaces the offers below, so the dialog does not
    // offer the update a second time.
    if (!std::holds_alternative<download_state::NotStarted>(checked.download))
        return c;
    if (dialog.self_update) {
        c.offer_update_now = true;
        return c;
    }
    if (auto command = upgrade_command(dialog.install_method)) {
        c.note = "Updates for Merovane arrive through your package manager:";
        c.upgrade_command = std::string(*command);
    } else {
        c.note = "Download the latest version from ";
        c.downloads_url = checked.response.url.text;
    }
    return c;
}

// The caller gets an address only for http and https. Any other scheme, such as file, is logged
// and yields nullopt, so it does not reach whatever opens the page.
std::optional<std::string> downloads_page_to_open(const Url& url) {
    if (is_web_url(url))
        return url.text;
    base::warn("merovane::merovane", "Failed to open browser to show Merovane downloads page",
               base::field("error", "the downloads page is not an http or https address"),
               base::field("url", url.text));
    return std::nullopt;
}

} // namespace merovane::update
