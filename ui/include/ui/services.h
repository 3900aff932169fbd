// The platform services the runtime and the widgets are given instead of
// reaching for globals: time, text measurement, the clipboard, the URL
// opener, file dialogs and system information. Qt implementations live in
// qt_services.h, fakes for tests in testing/fakes.h.
#pragma once

#include "base/result.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

using TimePoint = std::chrono::steady_clock::time_point;
using Duration = std::chrono::steady_clock::duration;

// A scheduled call; destroying the handle cancels it if it has not run.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

// Monotonic time and one-shot timers. Callbacks run on the GUI thread.
// Must be used on the GUI thread.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual TimePoint now() const = 0;
    // Calls `fn` once at `deadline` or soon after (at once if it has passed).
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> call_at(TimePoint deadline,
                                                               std::function<void()> fn) = 0;
};

struct FontSpec {
    std::string family; // empty: the application's default family
    double pixel_size = 15.0;
    bool bold = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Measures single-line text in logical pixels.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    [[nodiscard]] virtual double width(const std::string& text, const FontSpec& font) const = 0;
    [[nodiscard]] virtual double line_height(const FontSpec& font) const = 0;
};

// The system clipboard. Must be used on the GUI thread.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    [[nodiscard]] virtual base::Result<void, std::string> write(const std::string& text) = 0;
    [[nodiscard]] virtual std::optional<std::string> read() const = 0;
};

// Opens a web address or a folder with the desktop's default handler.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no handler accepted it.
    [[nodiscard]] virtual bool open(const std::string& url) = 0;
};

enum class FileDialogMode : std::uint8_t { Open, Save, Folder };

struct FileFilter {
    std::string name;                    // "Profiles"
    std::vector<std::string> extensions; // {"dat"}
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileDialogRequest {
    FileDialogMode mode = FileDialogMode::Open;
    std::string title;
    std::filesystem::path directory;
    std::string suggested_name;
    std::vector<FileFilter> filters;
    friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

// Asks the user for a path without blocking: the answer (none when the user
// cancelled) arrives later through `done`, on the GUI thread.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual void pick(const FileDialogRequest& request,
                      std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    // Closes every dialog still open; each answers none, as if cancelled.
    virtual void close_all() = 0;
};

struct SystemInfo {
    std::string os;     // the whole product name, "Debian GNU/Linux 12 (bookworm)"
    std::string kernel; // the kernel's release alone, "6.1.0-18-amd64"
    std::string cpu;
    std::uint64_t memory_bytes = 0;
    std::string graphics_backend;
    std::string graphics_adapter;
    // The name and version apart ("Debian GNU/Linux", "12 (bookworm)"), the
    // processor's cores and this program's resident memory, where known.
    std::string os_name;
    std::string os_version;
    std::optional<std::uint64_t> cpu_cores;
    std::optional<std::uint64_t> used_memory_bytes;
    friend bool operator==(const SystemInfo&, const SystemInfo&) = default;
};

// Collects system information; may block (reads /proc), so the runtime calls
// it on the background executor. Thread-safe.
class SystemInfoSource {
public:
    virtual ~SystemInfoSource() = default;
    [[nodiscard]] virtual SystemInfo query() const = 0;
};

// The set the runtime is built with; every member must be present.
struct Services {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<TextMeasurer> text;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<UrlOpener> urls;
    std::shared_ptr<FileDialogs> file_dialogs;
    std::shared_ptr<SystemInfoSource> system_info;
};

} // namespace ui
