// The application's side of the self-update: the update dialog's state, the
// downloaded update and staging flag the application keeps, and what each
// check, download and staging outcome does to them. Qt-free; every step
// returns the effects the application carries out (toasts, tasks to start).
#pragma once

#include "gui/self_update/download.h"
#include "gui/self_update/install_method.h"
#include "gui/self_update/version_check.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace merovane::self_update {

// What the application keeps between messages.
struct SelfUpdateState {
    // Set only by a Finished download; never on this platform.
    std::optional<DownloadedUpdate> downloaded_update;
    // From install_update until the staging's outcome arrives.
    bool staging_update = false;
};

namespace download_state {
struct NotStarted {
    friend bool operator==(const NotStarted&, const NotStarted&) = default;
};
struct Downloading {
    float fraction = 0.0F;
    friend bool operator==(const Downloading&, const Downloading&) = default;
};
struct Downloaded {
    friend bool operator==(const Downloaded&, const Downloaded&) = default;
};
struct Installing {
    friend bool operator==(const Installing&, const Installing&) = default;
};
struct DeviceBusy {
    friend bool operator==(const DeviceBusy&, const DeviceBusy&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
} // namespace download_state

using DownloadState = std::variant<download_state::NotStarted, download_state::Downloading,
                                   download_state::Downloaded, download_state::Installing,
                                   download_state::DeviceBusy, download_state::Failed>;

namespace check_state {
struct Checking {
    friend bool operator==(const Checking&, const Checking&) = default;
};
struct CheckFailed {
    std::string text;
    friend bool operator==(const CheckFailed&, const CheckFailed&) = default;
};
struct Checked {
    VersionResponse response;
    DownloadState download;
    friend bool operator==(const Checked&, const Checked&) = default;
};
} // namespace check_state

using UpdateCheckState =
    std::variant<check_state::Checking, check_state::CheckFailed, check_state::Checked>;

// The update dialog's record.
struct UpdateDialogState {
    UpdateCheckState check = check_state::Checking{};
    // The version of the downloaded update held when the dialog opened.
    std::optional<Version> downloaded;
    bool staging = false;
    // Looked up when the dialog opens and kept for its lifetime.
    InstallMethod install_method = InstallMethod::SelfManaged;
    // Whether "Update now" may be offered: never on this platform.
    bool self_update = false;
    friend bool operator==(const UpdateDialogState&, const UpdateDialogState&) = default;
};

// What the application must do after a step, in this order.
struct HandOffEffects {
    // Ordinary (kind 0) toasts to push.
    std::vector<std::string> toasts;
    // Start check_for_updates; its result comes back to on_check_finished.
    bool start_check = false;
    // Start the download task for this version.
    std::optional<Version> start_download;
    // Start the staging task with this path and version.
    std::optional<DownloadedUpdate> start_staging;
    friend bool operator==(const HandOffEffects&, const HandOffEffects&) = default;
};

// What the steps read of the outside world.
struct HandOffEnvironment {
    std::function<InstallMethod()> detect_install_method = [] {
        return self_update::detect_install_method();
    };
    // The only folder whose files a stale download may be deleted from.
    std::filesystem::path download_folder;
    std::function<std::error_code(const std::filesystem::path&)> remove_file =
        [](const std::filesystem::path& path) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return ec;
        };
};

// "Check for Updates": the dialog in its waiting state (which replaces any
// open application dialog) and the check to start.
[[nodiscard]] std::pair<UpdateDialogState, HandOffEffects>
open_update_dialog(const SelfUpdateState& state, const HandOffEnvironment& env);

// The result of one check. `dialog` is the open update dialog, or nullptr.
// Forgets (and deletes, unless staging runs) a downloaded update of another
// version; fills the dialog; without a dialog, a newer release raises the
// new-version notice and a failure is dropped.
[[nodiscard]] HandOffEffects on_check_finished(SelfUpdateState& state, UpdateDialogState* dialog,
                                               const CheckResult& result,
                                               const HandOffEnvironment& env);

// Makes `result` the dialog's check state.
void apply_version_check(UpdateDialogState& dialog, const CheckResult& result);

// A new download state: into the dialog while it shows a checked release;
// dropped while it checks; without a dialog, DeviceBusy and Failed become
// toasts and the rest is dropped.
[[nodiscard]] HandOffEffects set_update_download_state(UpdateDialogState* dialog,
                                                       DownloadState state);

// The dialog's "Update now" for `offered`. Refused (with a warning) unless
// the release is newer than the running one, so an old signed manifest can
// never bring back an older release.
[[nodiscard]] HandOffEffects start_download(UpdateDialogState* dialog, const Version& offered);

[[nodiscard]] HandOffEffects on_download_event(SelfUpdateState& state, UpdateDialogState* dialog,
                                               DownloadEvent event);

// The dialog's install action: refused while staging runs or without a
// download; otherwise starts staging.
[[nodiscard]] HandOffEffects install_update(SelfUpdateState& state, UpdateDialogState* dialog);

// The staging's outcome. On success waits for the staged-install lock once
// (blocking the calling thread while another holder has it).
[[nodiscard]] HandOffEffects on_update_staged(SelfUpdateState& state, UpdateDialogState* dialog,
                                              const StageResult& result);

} // namespace merovane::self_update
