/*
 * Works out what the update dialog shows from the state of the version check and of the download.
 * update_dialog_content returns at the first state that settles the content: check pending, check
 * failed, nothing newer, download begun, and last the ways to get the release. fill_download words
 * a download that has begun. downloads_page_to_open is a separate step that lets only web
 * addresses through.
 */
#include "gui/self_update/update_dialog_content.h"

#include "base/log.h"
#include "gui/self_update/version_check.h"

#include <algorithm>
#include <cmath>

namespace merovane::self_update {

namespace {

// What a download of the offered release shows, and whether the way to get
// the release by hand stays beside it (after a failure).
bool fill_download(UpdateDialogContent& c, const DownloadState& state) {
    if (const auto* d = std::get_if<download_state::Downloading>(&state)) {
        c.download_status = "Downloading the update...";
        // NaN is tested first because std::clamp would hand it back unchanged, its comparisons all
        // being false. Other values are held to 0 to 1, so 1.2 shows as 1.0.
        c.download_fraction =
            std::isnan(d->fraction) ? 0.0 : std::clamp(static_cast<double>(d->fraction), 0.0, 1.0);
    } else if (std::holds_alternative<download_state::Downloaded>(state)) {
        c.download_status =
            "The new version has been downloaded. Restart Merovane for the update to be applied.";
    } else if (std::holds_alternative<download_state::Installing>(state)) {
        c.download_status = "Installing the update...";
        c.installing = true;
    } else if (std::holds_alternative<download_state::DeviceBusy>(state)) {
        c.download_status = "The update is downloaded, but a device operation is still running. "
                            "Finish or stop it and press Restart again.";
    } else if (const auto* f = std::get_if<download_state::Failed>(&state)) {
        c.download_status = "The update could not be installed.\n\n" + f->text;
        return true;
    }
    return false;
}

} // namespace

UpdateDialogContent update_dialog_content(const UpdateDialogState& dialog) {
    UpdateDialogContent c;
    auto running = parse_version(running_version_text);
    // A running version that does not parse is shown as its raw text.
    c.current_version = running ? version_text(*running) : std::string(running_version_text);
    if (std::holds_alternative<check_state::Checking>(dialog.check)) {
        c.latest_version = "pending...";
        return c;
    }
    if (const auto* failed = std::get_if<check_state::CheckFailed>(&dialog.check)) {
        c.latest_version = "n/a";
        // A build without an update service has nothing that failed.
        if (failed->text == self_update::not_configured)
            c.note = failed->text;
        else
            c.note = "Error fetching the latest version:\n" + failed->text;
        return c;
    }
    // std::get throws on any other alternative, so the pending and failed states must have
    // returned before this line.
    const auto& checked = std::get<check_state::Checked>(dialog.check);
    c.latest_version = version_text(checked.response.version);
    // If the running version is unknown, the offered release counts as newer, and the dialog
    // offers it instead of claiming to be up to date. The !running test must come first, as it
    // guards the dereference.
    c.latest_is_newer = !running || checked.response.version > *running;
    if (!c.latest_is_newer) {
        c.note = "You are already up to date.";
        return c;
    }
    const bool not_started = std::holds_alternative<download_state::NotStarted>(checked.download);
    if (!not_started) {
        // Only a failed download leaves the way to get the release by hand.
        if (fill_download(c, checked.download)) {
            c.note = "Download the latest version from ";
            c.downloads_url = checked.response.url.text;
        }
        return c;
    }
    // Order of preference for a release not yet downloaded: the built-in update, then the package
    // manager's command, then the downloads page. Only one of them is filled in.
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

// An empty result means there is nothing to open; the refusal has then been logged with the
// address.
std::optional<std::string> downloads_page_to_open(const Url& url) {
    if (is_web_url(url))
        return url.text;
    base::warn("merovane::merovane", "Failed to open browser to show Merovane downloads page",
               base::field("error", "the downloads page is not an http or https address"),
               base::field("url", url.text));
    return std::nullopt;
}

} // namespace merovane::self_update
