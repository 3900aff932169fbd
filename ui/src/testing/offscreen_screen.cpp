#include "ui/testing/offscreen_screen.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace ui::testing {

std::optional<std::filesystem::path> use_offscreen_screen(OffscreenScreen screen) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool unset = platform == nullptr || *platform == '\0';
    if (!unset && std::string_view(platform) != "offscreen")
        return std::nullopt;
    std::error_code no_temp;
    const auto folder = std::filesystem::temp_directory_path(no_temp);
    const std::filesystem::path config =
        folder / fmt::format("merovane-offscreen-screen-{}.json", ::getpid());
    std::FILE* f = no_temp ? nullptr : std::fopen(config.c_str(), "w");
    if (!f) {
        if (unset)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return std::nullopt;
    }
    const std::string text =
        fmt::format("{{\"synchronousWindowSystemEvents\": false, \"windowFrameMargins\": {}, "
                    "\"screens\": [{{\"name\": \"offscreen\", \"x\": 0, \"y\": 0, \"width\": {}, "
                    "\"height\": {}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}}]}}\n",
                    screen.frame_margins ? "true" : "false", screen.width, screen.height);
    const bool written = std::fputs(text.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) {
        std::error_code ignored;
        std::filesystem::remove(config, ignored);
        if (unset)
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return std::nullopt;
    }
    const std::string value = "offscreen:configfile=" + config.string();
    ::setenv("QT_QPA_PLATFORM", value.c_str(), 1);
    return config;
}

} // namespace ui::testing
