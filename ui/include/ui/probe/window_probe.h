// The window probe: a part of the program, not of the test library, that
// lets a test in another process see what the running program's windows
// should show. Its user is the X server tests (gui/tests/x11), which run the
// real program, press through the X server, and compare what the server
// holds with the probe's answers. It is installed only when the program is
// started with a probe folder (ui::RunOptions::probe_folder; the application
// takes it from MEROVANE_TEST_PROBE); a user's run never has one, and then
// it costs nothing.
//
// The test asks by writing `<folder>/request` (a number N, written
// elsewhere and renamed into place); the program answers between events, so
// everything handled before the request was seen is in the answer, in the
// folder `<folder>/answer-N/` (made under another name and renamed, so it
// appears whole):
//   windows.tsv   one line per shown top-level window:
//                 id (the window system's, hex)  kind (runtime | other)
//                 class name  x y width height (global, device pixels)
//   <id>.png      the window drawn afresh by every widget (QWidget::grab)
//   places.tsv    for the runtime's windows, every shown element's key and
//                 text and every text a widget paints:
//                 id  key | text  value  x y width height (window pixels)
//   input.tsv     how many pointer presses, releases, wheel turns, key
//                 releases and key presses the windows have had from the
//                 window system
#pragma once

#include "ui/runtime.h"

#include <filesystem>
#include <memory>

namespace ui::probe {

class WindowProbe {
public:
    // Watches `folder` (made when missing) while alive; GUI thread only.
    WindowProbe(RuntimeCore& core, std::filesystem::path folder);
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ui::probe
