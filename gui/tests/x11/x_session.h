// A private X server for one test: Xvfb on a display number it picks itself
// (-displayfd, so parallel runs never collide), openbox as its window
// manager, and the X server's own input (XTest) and window pictures
// (XGetImage of one window, never of the root: a window opened behind a
// large one shows black there on Xvfb).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <chrono>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Xlib's header stays in the sources: its macros (None, Bool, Status) break
// GoogleTest's.
struct _XDisplay;

namespace merovane::x11_testing {

// A child process, ended (SIGTERM, then SIGKILL) when this goes.
class Child {
public:
    Child() = default;
    // Runs `argv` with `env` (name=value entries) added to this process's.
    // `keep_fd` stays open in the child.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          int keep_fd = -1, const std::string& output = "/dev/null");
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    [[nodiscard]] pid_t pid() const { return pid_; }
    // The exit status once it has ended within `wait`, else none (-1 for a
    // signal's end).
    std::optional<int> wait_exit(std::chrono::milliseconds wait);
    // SIGTERM, a wait, then SIGKILL; the exit status.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class XSession {
public:
    // Starts Xvfb (width x height x 24) and openbox; throws when either
    // cannot start within a generous wait. The screen holds the main
    // window at its default place and size, frame included: the server
    // gives no picture of a window that reaches off the screen.
    explicit XSession(QSize screen = {1920, 1080});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] std::string display_name() const { return fmt::format(":{}", number_); }
    // The window that has the keyboard.
    [[nodiscard]] unsigned long focus() const;

    // The pointer, in root (screen) coordinates.
    void move(QPoint at);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint at, int button = 1);
    // Wheel notches at a place: positive away from the user (up).
    void wheel(QPoint at, int notches);
    // A key pressed and released (an X keysym), with Control or Shift held.
    void key(unsigned long keysym, bool control = false, bool shift = false);
    // Each character typed on the US layout Xvfb starts with; the number of
    // keys released (Shift counts).
    int type(std::string_view text);

    // The window as the X server holds it, in its own pixels (none while
    // it is not shown whole on the screen).
    [[nodiscard]] QImage picture(unsigned long window) const;
    // The window's place on the screen (its inside, not its frame).
    [[nodiscard]] std::optional<QRect> geometry(unsigned long window) const;
    // The window manager's frame around a client window, on the screen.
    [[nodiscard]] std::optional<QRect> frame(unsigned long window) const;
    // Asks the window manager to move the window's frame by `by`, as a drag
    // of its title bar does.
    void move_window(unsigned long window, QPoint by);
    // Asks the window manager to close the window, as its close button does.
    void close_window(unsigned long window);

private:
    void flush() const;

    int number_ = -1;
    Child xvfb_;
    Child wm_;
    _XDisplay* display_ = nullptr;
};

} // namespace merovane::x11_testing
