// The self-update's background work as effects the runtime carries out on
// its background executor: the version check, the download task and the
// staging task. Their outputs come back as the application's messages.
#pragma once

#include "gui/self_update/download.h"
#include "gui/self_update/update_service.h"
#include "gui/self_update/version_check.h"
#include "ui/executor.h"

#include <filesystem>
#include <string_view>

namespace merovane::app {

// check_for_updates against the build's update service; the result is the
// UpdateCheckFinished message's payload.
struct CheckForUpdates {
    using Output = self_update::CheckResult;
    static constexpr std::string_view name = "check for updates";
    friend bool operator==(const CheckForUpdates&, const CheckForUpdates&) = default;
};

// The download task for the offered release; its one event is the
// UpdateDownload message's payload.
struct DownloadUpdate {
    using Output = self_update::DownloadEvent;
    static constexpr std::string_view name = "download update";
    self_update::Version offered;
    friend bool operator==(const DownloadUpdate&, const DownloadUpdate&) = default;
};

// The staging task; its result is the UpdateStaged message's payload.
struct StageUpdate {
    using Output = self_update::StageResult;
    static constexpr std::string_view name = "stage update";
    std::filesystem::path path;
    self_update::Version version;
    friend bool operator==(const StageUpdate&, const StageUpdate&) = default;
};

// Registers the three performers, all on the background executor, against
// `service` (the build's own in the application, a loopback one in tests).
void register_self_update_effects(
    ui::EffectRegistry& registry,
    self_update::UpdateService service = self_update::built_in_update_service());

} // namespace merovane::app
