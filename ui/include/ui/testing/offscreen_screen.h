// A screen for Qt's offscreen platform as large as a desktop's. Its own is
// 800 x 600, and the windows a test or a picture asks for at 1,280 px would
// be held to it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ui::testing {

struct OffscreenScreen {
    int width = 1920;
    int height = 1080;
    // Whether windows get the platform's made-up frame around them.
    bool frame_margins = true;
};

// While it lives, QT_QPA_PLATFORM names a configuration file giving that one
// screen (96 dpi, no scaling), written to the temporary folder, when it was
// unset or plain "offscreen"; another platform is left as chosen. Keep it
// until the QApplication exists: then the file goes and the variable is as
// it was, so the programs this one starts (a death test's child) choose for
// themselves. Without a file that can be written the platform is plain
// "offscreen".
class OffscreenScreenConfig {
public:
    explicit OffscreenScreenConfig(OffscreenScreen screen = {});
    ~OffscreenScreenConfig();
    OffscreenScreenConfig(const OffscreenScreenConfig&) = delete;
    OffscreenScreenConfig& operator=(const OffscreenScreenConfig&) = delete;

    // The file written, or none.
    [[nodiscard]] const std::optional<std::filesystem::path>& file() const { return file_; }

private:
    std::optional<std::filesystem::path> file_;
    std::optional<std::string> before_; // the variable's value; none when unset
};

} // namespace ui::testing
