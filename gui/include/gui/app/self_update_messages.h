// The application messages that carry the self-update's outcomes, and the
// tasks a hand-off step asks for, for any message type that holds them.
#pragma once

#include "gui/app/self_update_dialog_view.h"
#include "gui/app/self_update_effects.h"
#include "gui/self_update/hand_off.h"
#include "ui/task.h"

#include <vector>

namespace merovane::app {

// The result of one check_for_updates run.
struct UpdateCheckFinished {
    self_update::CheckResult result;
    friend bool operator==(const UpdateCheckFinished&, const UpdateCheckFinished&) = default;
};

// One event of the download task.
struct UpdateDownload {
    self_update::DownloadEvent event;
    friend bool operator==(const UpdateDownload&, const UpdateDownload&) = default;
};

// The end of staging a downloaded update.
struct UpdateStaged {
    self_update::StageResult result;
    friend bool operator==(const UpdateStaged&, const UpdateStaged&) = default;
};

// What the update dialog's content sent.
struct UpdateDialogInput {
    SelfUpdateDialogMessage message;
    friend bool operator==(const UpdateDialogInput&, const UpdateDialogInput&) = default;
};

// The check, download and staging tasks that `effects` asks for, their
// outputs arriving as the three messages above. The toasts are the
// caller's to push.
template <class Msg>
[[nodiscard]] ui::Task<Msg> self_update_tasks(const self_update::HandOffEffects& effects) {
    std::vector<ui::Task<Msg>> tasks;
    if (effects.start_check)
        tasks.push_back(ui::Task<Msg>::perform(CheckForUpdates{}, [](auto result) {
            return Msg(UpdateCheckFinished{std::move(result)});
        }));
    if (effects.start_download)
        tasks.push_back(
            ui::Task<Msg>::perform(DownloadUpdate{*effects.start_download}, [](auto event) {
                return Msg(UpdateDownload{std::move(event)});
            }));
    if (effects.start_staging) {
        // g++ 12 at -O3 takes the pointer a staging result may hold for one
        // left uninitialised as the result moves into its message, though
        // std::variant moves only the alternative it holds.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
        tasks.push_back(ui::Task<Msg>::perform(
            StageUpdate{effects.start_staging->path, effects.start_staging->version},
            [](auto result) { return Msg(UpdateStaged{std::move(result)}); }));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    }
    return ui::Task<Msg>::batch(std::move(tasks));
}

} // namespace merovane::app
