/*
 * Points Qt at its offscreen platform for the life of one object, and sets that platform's screen
 * size through a JSON file in the temp folder. The constructor saves the old variable, writes the
 * file and sets the new value; the destructor removes the file and puts the old value back. Qt
 * reads the variable while QApplication is constructed, so the object must be alive then.
 */
#include "ui/testing/offscreen_screen.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace ui::testing {

namespace {

constexpr const char* variable = "QT_QPA_PLATFORM";

// Writes the configuration; none when it cannot be written whole.
std::optional<std::filesystem::path> write_config(const OffscreenScreen& screen) {
    std::error_code no_temp;
    const auto folder = std::filesystem::temp_directory_path(no_temp);
    if (no_temp)
        return std::nullopt;
    // The process id keeps test programs that run side by side from writing over each other's
    // file.
    const std::filesystem::path config =
        folder / fmt::format("merovane-offscreen-screen-{}.json", ::getpid());
    std::FILE* f = std::fopen(config.c_str(), "w");
    if (!f)
        return std::nullopt;
    const std::string text =
        fmt::format("{{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": {}, "
                    "\"screens\": [{{\"name\": \"offscreen\", \"x\": 0, \"y\": 0, \"width\": {}, "
                    "\"height\": {}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}}]}}\n",
                    screen.frame_margins ? "true" : "false", screen.width, screen.height);
    const bool written = std::fputs(text.c_str(), f) >= 0;
    // fclose writes out what is still buffered, so a full disk may show only here. It stands first
    // in the condition so that the file is closed even when fputs failed.
    if (std::fclose(f) != 0 || !written) {
        std::error_code ignored;
        std::filesystem::remove(config, ignored);
        return std::nullopt;
    }
    return config;
}

} // namespace

OffscreenScreenConfig::OffscreenScreenConfig(OffscreenScreen screen) {
    const char* platform = std::getenv(variable);
    if (platform != nullptr)
        before_ = std::string(platform);
    // A value such as "xcb" stays in force and no file is written; unset, empty and plain
    // "offscreen" are replaced.
    if (before_ && !before_->empty() && *before_ != "offscreen")
        return;
    file_ = write_config(screen);
    const std::string value =
        file_ ? "offscreen:configfile=" + file_->string() : std::string("offscreen");
    ::setenv(variable, value.c_str(), 1);
}

OffscreenScreenConfig::~OffscreenScreenConfig() {
    if (file_) {
        std::error_code ignored;
        std::filesystem::remove(*file_, ignored);
    }
    if (before_)
        ::setenv(variable, before_->c_str(), 1);
    else
        ::unsetenv(variable);
}

} // namespace ui::testing
