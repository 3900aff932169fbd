// The Qt implementations of the platform services. Need a QApplication.
#pragma once

#include "ui/dialog_folders.h"
#include "ui/services.h"
#include "ui/window.h"

#include <QFileDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class QtClock final : public Clock {
public:
    [[nodiscard]] TimePoint now() const override;
    [[nodiscard]] std::unique_ptr<TimerHandle> call_at(TimePoint deadline,
                                                       std::function<void()> fn) override;
};

class QtTextMeasurer final : public TextMeasurer {
public:
    [[nodiscard]] double width(const std::string& text, const FontSpec& font) const override;
    [[nodiscard]] double line_height(const FontSpec& font) const override;
};

class QtClipboard final : public Clipboard {
public:
    [[nodiscard]] base::Result<void, std::string> write(const std::string& text) override;
    [[nodiscard]] std::optional<std::string> read() const override;
};

class QtUrlOpener final : public UrlOpener {
public:
    [[nodiscard]] bool open(const std::string& url) override;
};

// Non-modal QFileDialog windows (never a nested event loop).
// Each opens where the user last chose a file of its kind, else in the home
// folder.
class QtFileDialogs final : public FileDialogs {
public:
    QtFileDialogs();
    void pick(const FileDialogRequest& request,
              std::function<void(std::optional<std::filesystem::path>)> done) override;
    void close_all() override;

private:
    std::vector<QPointer<QFileDialog>> open_;
    std::shared_ptr<DialogFolders> folders_;
};

class QtSystemInfo final : public SystemInfoSource {
public:
    [[nodiscard]] SystemInfo query() const override;
};

// What the running platform plugin does with window positions: none are
// given under Wayland. Needs a QGuiApplication.
[[nodiscard]] WindowPositions platform_window_positions();

// All of the above.
[[nodiscard]] Services qt_services();

// Runs `fn` later on the GUI thread's event loop; callable from any thread.
// Dropped when no QCoreApplication exists.
void post_to_gui_thread(std::function<void()> fn);

} // namespace ui
