/*
 * Lets a background thread ask for a file and wait while the dialog runs on the GUI thread. ask
 * posts the request, then sleeps until the dialog's callback fills in the answer or close is
 * called. It must not be called on the GUI thread, which would then wait for work that only it can
 * run.
 */
#include "gui/app/file_dialog_bridge.h"

#include <condition_variable>
#include <mutex>

namespace merovane::app {
namespace {

std::vector<ui::FileFilter> filters_of(const std::vector<file_ops::FileFilter>& filters) {
    std::vector<ui::FileFilter> out;
    for (const auto& f : filters)
        out.push_back(ui::FileFilter{f.name, f.extensions});
    return out;
}

} // namespace

ui::FileDialogRequest file_dialog_request(const file_ops::SaveDialog& dialog) {
    ui::FileDialogRequest r;
    r.mode = ui::FileDialogMode::Save;
    r.title = dialog.title;
    r.suggested_name = dialog.proposed_name;
    r.filters = filters_of(dialog.filters);
    return r;
}

ui::FileDialogRequest file_dialog_request(const file_ops::OpenDialog& dialog) {
    ui::FileDialogRequest r;
    r.mode = ui::FileDialogMode::Open;
    r.title = dialog.title;
    r.filters = filters_of(dialog.filters);
    return r;
}

// The answers are kept apart from the bridge: a dialog may still answer on
// the GUI thread after the bridge has gone.
struct FileDialogBridge::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    // Guarded by the mutex and never set back to false, so a closed bridge answers every later
    // question with no path.
    bool closed = false;
};

FileDialogBridge::FileDialogBridge(std::shared_ptr<ui::FileDialogs> dialogs, PostToGui post)
    : dialogs_(std::move(dialogs)), post_(std::move(post)), shared_(std::make_shared<Shared>()) {}

FileDialogBridge::~FileDialogBridge() {
    close();
}

std::optional<std::filesystem::path>
FileDialogBridge::save_file(const file_ops::SaveDialog& dialog) {
    return ask(file_dialog_request(dialog));
}

std::optional<std::filesystem::path>
FileDialogBridge::open_file(const file_ops::OpenDialog& dialog) {
    return ask(file_dialog_request(dialog));
}

// The flag is set under the lock so that a thread about to sleep in ask cannot miss the change.
// Calling it twice does no harm, as the destructor may do after an explicit close.
void FileDialogBridge::close() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->answered.notify_all();
}

std::optional<std::filesystem::path> FileDialogBridge::ask(ui::FileDialogRequest request) {
    struct Answer {
        bool given = false;
        std::optional<std::filesystem::path> path;
    };
    // Only these locals are used once the question is out: the bridge may
    // be closed and destroyed while this thread waits.
    const std::shared_ptr<Shared> shared = shared_;
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(shared->mutex);
        if (shared->closed)
            return std::nullopt;
    }
    post_([dialogs = dialogs_, shared, answer, request = std::move(request)] {
        {
            // The bridge may have closed between posting and running; then no dialog is opened.
            std::lock_guard lock(shared->mutex);
            if (shared->closed)
                return;
        }
        // The lock is released before this call because the callback takes the same mutex, and it
        // may run before pick returns.
        dialogs->pick(request, [shared, answer](std::optional<std::filesystem::path> path) {
            {
                std::lock_guard lock(shared->mutex);
                // The first answer counts; a later one must not change a path that the waiting
                // thread may be reading.
                if (answer->given)
                    return;
                answer->given = true;
                answer->path = std::move(path);
            }
            shared->answered.notify_all();
        });
    });
    std::unique_lock lock(shared->mutex);
    // The condition is tested before sleeping and after each wake-up, so an answer that came early
    // is seen and another question's answer does not end this wait.
    shared->answered.wait(lock, [&] { return answer->given || shared->closed; });
    // An answer already given is returned even if the bridge has closed since.
    if (!answer->given)
        return std::nullopt;
    return answer->path;
}

} // namespace merovane::app
