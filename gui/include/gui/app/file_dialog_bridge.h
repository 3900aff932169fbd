// The profile files' dialogs on the desktop's: the export and import tasks
// run on the background pool and ask as if a dialog blocked; the question
// is posted to the GUI thread, where the runtime's file dialogs (QFileDialog
// in the application, a fake in tests) show it without a nested event loop,
// and the task waits for the answer.
#pragma once

#include "gui/file_ops/file_dialogs.h"
#include "ui/services.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace merovane::app {

// The runtime's request for a profile file dialog.
[[nodiscard]] ui::FileDialogRequest file_dialog_request(const file_ops::SaveDialog& dialog);
[[nodiscard]] ui::FileDialogRequest file_dialog_request(const file_ops::OpenDialog& dialog);

class FileDialogBridge final : public file_ops::FileDialogs {
public:
    // Runs a call on the GUI thread later; callable from any thread.
    using PostToGui = std::function<void(std::function<void()>)>;

    FileDialogBridge(std::shared_ptr<ui::FileDialogs> dialogs, PostToGui post);
    ~FileDialogBridge() override;
    FileDialogBridge(const FileDialogBridge&) = delete;
    FileDialogBridge& operator=(const FileDialogBridge&) = delete;

    // Block the calling thread, which must not be the GUI thread, until the
    // user answers or the bridge is closed; none for a dialog closed
    // without a choice.
    [[nodiscard]] std::optional<std::filesystem::path>
    save_file(const file_ops::SaveDialog& dialog) override;
    [[nodiscard]] std::optional<std::filesystem::path>
    open_file(const file_ops::OpenDialog& dialog) override;

    // Answers every waiting question, and every later one, with no file:
    // called as the run ends, so that no task waits for a dialog nobody
    // will answer and the pool can wind down.
    void close();

private:
    struct Shared;
    [[nodiscard]] std::optional<std::filesystem::path> ask(ui::FileDialogRequest request);

    std::shared_ptr<ui::FileDialogs> dialogs_;
    PostToGui post_;
    std::shared_ptr<Shared> shared_;
};

} // namespace merovane::app
