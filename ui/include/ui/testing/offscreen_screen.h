// A screen for Qt's offscreen platform as large as a desktop's. Its own is
// 800 x 600, and the windows a test or a picture asks for at 1,280 px would
// be held to it.
#pragma once

#include <filesystem>
#include <optional>

namespace ui::testing {

struct OffscreenScreen {
    int width = 1920;
    int height = 1080;
    // Whether windows get the platform's made-up frame around them.
    bool frame_margins = true;
};

// When QT_QPA_PLATFORM is unset or plain "offscreen", points it at a
// configuration file giving that one screen (96 dpi, no scaling), written to
// the temporary folder; the caller removes the file once its QApplication
// exists. Another platform is left as chosen. Returns the file, or none when
// nothing was written (the platform is then plain "offscreen" if it was
// unset).
[[nodiscard]] std::optional<std::filesystem::path>
use_offscreen_screen(OffscreenScreen screen = {});

} // namespace ui::testing
