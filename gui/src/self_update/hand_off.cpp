/*
 * Turns the events of a self-update (a dialog opening, a finished version check, download events,
 * a staging result) into changes to the shared SelfUpdateState and to the dialog, if one is open.
 * The check, the download and the staging are not started here: the returned HandOffEffects ask
 * the caller to do so. A null dialog pointer means no dialog is open, and some outcomes are then
 * returned as toasts instead. install_update raises `staging_update` and on_update_staged lowers
 * it, so every staging run has to be reported back before another install is accepted.
 */
#include "gui/self_update/hand_off.h"

#include "base/log.h"

namespace merovane::self_update {

namespace {

constexpr std::string_view app_log_target = "merovane::merovane";

// Whether `path` lies inside `folder` by its text alone: no "..", and every
// component of the folder first.
bool path_inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // An empty or relative path says nothing about where the file lies, so it counts as outside
    // and is not deleted.
    if (folder.empty() || !path.is_absolute() || !folder.is_absolute())
        return false;
    auto p = path.lexically_normal();
    auto f = folder.lexically_normal();
    for (const auto& part : p)
        if (part == "..")
            return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty())
            continue; // a trailing separator
        // Whole components are compared, not characters: with the folder /d/up, the path
        // /d/upper/f differs at the second name and is refused.
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    // Something must be left after the folder's own components. For the folder /d/up, the path
    // /d/up/f leaves "f" and is inside, while /d/up itself leaves nothing and is not.
    return pi != p.end();
}

// `downloaded_update` must hold a value on entry. The record is dropped even if the file stays on
// disk, so a failed removal is logged and not tried again from this state.
void forget_stale_download(SelfUpdateState& state, const HandOffEnvironment& env) {
    const auto& path = state.downloaded_update->path;
    if (!path_inside_folder(path, env.download_folder)) {
        base::warn(app_log_target,
                   "Not deleting a stale downloaded update outside the download folder",
                   base::field("path", path.string()));
    } else if (auto ec = env.remove_file(path)) {
        base::warn(app_log_target, "Failed to delete a stale downloaded update",
                   base::field("error", ec.message()), base::field("path", path.string()));
    }
    // This comes last because `path` refers into the value that the reset destroys.
    state.downloaded_update.reset();
}

} // namespace

std::pair<UpdateDialogState, HandOffEffects> open_update_dialog(const SelfUpdateState& state,
                                                                const HandOffEnvironment& env) {
    UpdateDialogState dialog;
    // The version is copied into the dialog so that apply_version_check can later tell whether the
    // release it hears of has already been fetched.
    if (state.downloaded_update)
        dialog.downloaded = state.downloaded_update->version;
    dialog.staging = state.staging_update;
    dialog.install_method = env.detect_install_method();
    HandOffEffects effects;
    effects.start_check = true;
    return {dialog, effects};
}

void apply_version_check(UpdateDialogState& dialog, const CheckResult& result) {
    if (const auto* text = std::get_if<std::string>(&result)) {
        dialog.check = check_state::CheckFailed{*text};
        return;
    }
    const auto& response = std::get<VersionResponse>(result);
    DownloadState download = download_state::NotStarted{};
    // Only a download of the very version in the response counts. With 1.4.0 on disk and 1.4.0 in
    // the response the dialog shows Downloaded, or Installing while staging; with 1.5.0 in the
    // response it starts again at NotStarted.
    if (dialog.downloaded == response.version) {
        if (dialog.staging)
            download = download_state::Installing{};
        else
            download = download_state::Downloaded{};
    }
    dialog.check = check_state::Checked{response, download};
}

HandOffEffects on_check_finished(SelfUpdateState& state, UpdateDialogState* dialog,
                                 const CheckResult& result, const HandOffEnvironment& env) {
    const auto* response = std::get_if<VersionResponse>(&result);
    // A download of another release is stale; the file being staged is never
    // deleted under the staging task.
    if (response && state.downloaded_update &&
        state.downloaded_update->version != response->version && !state.staging_update)
        forget_stale_download(state, env);
    // An open dialog shows the result itself, failures included, so no toast is added. Without a
    // dialog a failed check passes silently.
    if (dialog) {
        apply_version_check(*dialog, result);
        return {};
    }
    HandOffEffects effects;
    auto running = self_update::running_version();
    // The toast needs a known running version and a strictly newer release; an equal one raises
    // nothing.
    if (response && running && response->version > *running) {
        bool package_managed = env.detect_install_method() != InstallMethod::SelfManaged;
        effects.toasts.push_back(
            self_update::update_available_text(package_managed, response->version));
    }
    return effects;
}

HandOffEffects set_update_download_state(UpdateDialogState* dialog, DownloadState state) {
    if (dialog) {
        // Only the Checked state has a place for the download state. While the dialog is in
        // another state, the new value is dropped.
        if (auto* checked = std::get_if<check_state::Checked>(&dialog->check))
            checked->download = std::move(state);
        return {};
    }
    // With no dialog, only the two outcomes the user has to act on become toasts; progress,
    // Downloaded and Installing yield empty effects.
    HandOffEffects effects;
    if (std::holds_alternative<download_state::DeviceBusy>(state))
        effects.toasts.emplace_back("The update is ready, but a device operation is still running. "
                                    "Finish it, then check for updates again");
    else if (const auto* failed = std::get_if<download_state::Failed>(&state))
        effects.toasts.push_back("The update could not be installed. " + failed->text);
    return effects;
}

HandOffEffects start_download(UpdateDialogState* dialog, const Version& offered) {
    auto running = self_update::running_version();
    // The offer must be strictly newer, which rules out fetching the same release again or an
    // older one: running 1.4.0 refuses both 1.4.0 and 1.3.9. An unknown running version refuses
    // every offer.
    if (!running || !(offered > *running)) {
        base::warn(app_log_target,
                   "Not downloading an update that is not newer than the running version",
                   base::field("offered", self_update::version_log_form(offered)));
        return {};
    }
    HandOffEffects effects = set_update_download_state(dialog, download_state::Downloading{0.0F});
    effects.start_download = offered;
    return effects;
}

HandOffEffects on_download_event(SelfUpdateState& state, UpdateDialogState* dialog,
                                 DownloadEvent event) {
    if (auto* progress = std::get_if<download_event::Progress>(&event))
        return set_update_download_state(dialog, download_state::Downloading{progress->fraction});
    if (auto* failed = std::get_if<download_event::Failed>(&event))
        return set_update_download_state(dialog, download_state::Failed{std::move(failed->text)});
    // Progress and Failed have returned by now, so the event must be Finished; std::get would
    // throw on anything else. The download is recorded in the state, not just in the dialog, so
    // install_update finds it even if no dialog is open.
    state.downloaded_update = std::move(std::get<download_event::Finished>(event).update);
    return set_update_download_state(dialog, download_state::Downloaded{});
}

HandOffEffects install_update(SelfUpdateState& state, UpdateDialogState* dialog) {
    if (state.staging_update) {
        base::warn(app_log_target,
                   "The update is already being staged; ignoring the second request to install it");
        return {};
    }
    if (!state.downloaded_update) {
        base::warn(app_log_target, "Asked to install an update that has not been downloaded");
        return {};
    }
    // Raised before the effects are returned, so a second request made before staging has ended
    // stops at the first check above.
    state.staging_update = true;
    HandOffEffects effects = set_update_download_state(dialog, download_state::Installing{});
    // The download is copied, not moved: the state keeps it, and the install can be asked for
    // again after a failed staging.
    effects.start_staging = *state.downloaded_update;
    return effects;
}

HandOffEffects on_update_staged(SelfUpdateState& state, UpdateDialogState* dialog,
                                const StageResult& result) {
    // Cleared on success and failure alike, otherwise install_update would go on refusing.
    state.staging_update = false;
    if (const auto* staged = std::get_if<StagedInstall>(&result)) {
        // An empty StagedInstall is still a success; there is just nothing to wait for.
        if (*staged)
            await_staged_install(**staged);
        return {};
    }
    const auto& text = std::get<std::string>(result);
    base::warn(app_log_target, "Failed to stage the Merovane update", base::field("error", text));
    return set_update_download_state(dialog, download_state::Failed{text});
}

} // namespace merovane::self_update
