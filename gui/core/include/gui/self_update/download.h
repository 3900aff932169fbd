// The in-app update path: the download task, which fetches the signed
// manifest and checks it against the offered release, and the staging
// task. On this platform both end in failure: Merovane cannot update
// itself here, and nothing is downloaded, written, staged or run.
#pragma once

#include "gui/self_update/staged_install_lock.h"
#include "gui/self_update/update_error.h"
#include "gui/self_update/update_service.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <variant>

namespace merovane::self_update {

// A stored, verified artefact and its release; never made on this platform.
struct DownloadedUpdate {
    std::filesystem::path path;
    Version version;
    friend bool operator==(const DownloadedUpdate&, const DownloadedUpdate&) = default;
};

namespace download_event {
struct Progress {
    float fraction = 0.0F;
    friend bool operator==(const Progress&, const Progress&) = default;
};
// The display text of the UpdateError that ended the run.
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
struct Finished {
    DownloadedUpdate update;
    friend bool operator==(const Finished&, const Finished&) = default;
};
} // namespace download_event

using DownloadEvent =
    std::variant<download_event::Progress, download_event::Failed, download_event::Finished>;

// One run of the manifest checks for `offered`, in order: manifest, then
// signature (only after the whole manifest arrived), the release key, the
// signature check, UTF-8, the manifest reading, its version; then this
// platform's artefact, which does not exist. Returns the error that ended
// the run. Blocking; `cancel` abandons a request in flight.
[[nodiscard]] UpdateError run_update_download(const Version& offered, const UpdateService& service,
                                              const std::atomic<bool>* cancel = nullptr);

// The download task body: runs the checks, logs the failure under
// `merovane::self_update` ("Failed to download the Merovane update" with its debug
// form) and returns the one event the run sends, its Failed text.
[[nodiscard]] DownloadEvent download_update(const Version& offered, const UpdateService& service,
                                            const std::atomic<bool>* cancel = nullptr);

// The staging task's result: a handle on the staged install, or a failure
// text.
using StageResult = std::variant<StagedInstall, std::string>;

// Stages a downloaded update; on this platform it fails at once with
// "Merovane cannot update itself on this platform" and touches nothing.
[[nodiscard]] StageResult stage_update(const std::filesystem::path& path, const Version& version);

} // namespace merovane::self_update
