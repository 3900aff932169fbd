/*
 * Runs a virtual X server and a window manager as child processes and drives them over a single
 * Xlib connection. XSession starts Xvfb, learns its display number through a pipe, connects, and
 * only then starts openbox, which needs that number. Input goes in as XTest events and window
 * management as client messages to the root window; both end in a round trip, so the server has
 * handled the request when the call returns. Windows are read back through queries that yield an
 * empty result on failure.
 */
#include "x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace merovane::x11_testing {

namespace {

using Clock = std::chrono::steady_clock;

// A request on a window that went meanwhile (or reaches off the screen)
// fails, and the caller sees no result; Xlib's default handler would end
// the test program.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

// Ends the X server's requests and waits for them to be done.
void sync(Display* d) {
    XSync(d, False);
}

} // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keep_fd,
             const std::string& output) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
    for (const std::string& add : env) {
        // The name keeps its '=', so "DISPLAY=:5" replaces an inherited "DISPLAY=:0" but leaves a
        // variable whose name merely begins with DISPLAY.
        const std::string name = add.substr(0, add.find('=') + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
        entries.push_back(add);
    }
    // These arrays borrow the strings of `argv` and `entries`, which must stay unchanged until
    // execve. They are built before the fork so that the child need not allocate memory.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : entries)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Close-on-exec applies to this descriptor only: the copies dup2 makes on 1 and 2 stay open in
    // the new program. If the open fails, the child keeps this process's output.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in >= 0)
            ::dup2(null_in, 0);
        // Descriptors do not leak into the child, which could otherwise hold a pipe or connection
        // of the test open. If execve then fails, _exit ends the child with 127 without running
        // this process's exit handlers.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keep_fd)
                ::close(fd);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    if (out >= 0)
        ::close(out);
}

Child::Child(Child&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    // A pid of -1 means no process is owned, so the moved-from object's destructor signals
    // nothing.
    other.pid_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The process held so far is ended before its pid is overwritten; this can block for the
        // whole grace period.
        stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

Child::~Child() {
    stop();
}

std::optional<int> Child::wait_exit(std::chrono::milliseconds wait) {
    // Once the child is reaped its pid may be reused by the system, so later calls answer from the
    // stored status.
    if (pid_ < 0)
        return status_;
    const auto end = Clock::now() + wait;
    while (true) {
        int status = 0;
        // WNOHANG gives 0 while the child still runs, so this polls every 10 ms. A `wait` of zero
        // still checks once.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return status_;
        }
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return status_;
        }
        if (Clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::optional<int> Child::stop(std::chrono::milliseconds grace) {
    if (pid_ < 0)
        return status_;
    ::kill(pid_, SIGTERM);
    if (auto s = wait_exit(grace))
        return s;
    ::kill(pid_, SIGKILL);
    return wait_exit(std::chrono::seconds(10));
}

XSession::XSession(QSize screen) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string size =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    // Xvfb inherits the pipe's write end under the same number it is told in -displayfd. This
    // process closes its own copy afterwards, so if Xvfb dies early the read sees end of file
    // instead of waiting out the minute.
    xvfb_ = Child({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size,
                   "-nolisten", "tcp", "-noreset"},
                  {}, fds[1]);
    ::close(fds[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(60);
    // The number may arrive in pieces, so it counts as complete only at its newline: "99\n"
    // becomes display ":99". The short poll lets the deadline be checked even when nothing
    // arrives.
    while (number.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start");
    number_ = std::stoi(number);
    // The handler is global to the process, not tied to this connection.
    XSetErrorHandler(ignore_error);
    display_ = XOpenDisplay(display_name().c_str());
    if (!display_)
        throw std::runtime_error("cannot open " + display_name());
    wm_ = Child({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + display_name()});
    // The window manager is in charge once it owns the screen's selection.
    const Atom wm_selection = XInternAtom(display_, "WM_S0", False);
    const auto wm_end = Clock::now() + std::chrono::seconds(60);
    while (XGetSelectionOwner(display_, wm_selection) == None) {
        if (Clock::now() >= wm_end)
            throw std::runtime_error("openbox did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XSession::~XSession() {
    // The connection closes while the server still runs; Xlib ends the whole process when it finds
    // its server gone. The window manager stops before the server for the same order.
    if (display_)
        XCloseDisplay(display_);
    wm_.stop(std::chrono::seconds(5));
    xvfb_.stop(std::chrono::seconds(5));
}

void XSession::flush() const {
    sync(display_);
}

void XSession::move(QPoint at) {
    XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
    flush();
}

void XSession::press(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    flush();
}

void XSession::release(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    flush();
}

void XSession::click(QPoint at, int button) {
    move(at);
    press(button);
    release(button);
}

void XSession::wheel(QPoint at, int notches) {
    move(at);
    // X reports a wheel notch as a click of button 4 (up) or 5 (down).
    const int button = notches > 0 ? 4 : 5;
    // -3 notches click button 5 three times; 0 only moves the pointer.
    for (int i = 0; i < std::abs(notches); ++i) {
        press(button);
        release(button);
    }
}

void XSession::key(unsigned long keysym, bool control, bool shift) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode shift_code = XKeysymToKeycode(display_, XK_Shift_L);
    // Modifiers go down before the key and come up after it, in reverse order, so none stays held
    // for the next call.
    if (control)
        XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
    if (control)
        XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
    flush();
}

int XSession::type(std::string_view text) {
    int released = 0;
    for (const char c : text) {
        // Printable ASCII keysyms are the characters themselves.
        const unsigned long keysym = c == '\n' ? XK_Return : static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        // Shift is needed when the key's unshifted symbol differs: 'A' sits on the key that gives
        // 'a', so it counts 2 releases, while 'a' counts 1.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym;
        key(keysym, false, shifted);
        released += shifted ? 2 : 1;
    }
    return released;
}

QImage XSession::picture(unsigned long window) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable)
        return {};
    // The server refuses a window that reaches off the screen; with ignore_error installed that
    // comes back as null here.
    XImage* im = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                           static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!im)
        return {};
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(im, x, y);
            // The shifts expect red in bits 16-23, green in 8-15 and blue in 0-7: 0x336699 gives
            // 51, 102, 153.
            line[x] = qRgb(static_cast<int>((p & im->red_mask) >> 16),
                           static_cast<int>((p & im->green_mask) >> 8),
                           static_cast<int>(p & im->blue_mask));
        }
    }
    XDestroyImage(im);
    return out;
}

std::optional<QRect> XSession::geometry(unsigned long window) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes' own x and y are relative to the parent, which may be the frame, so the
    // window's corner is translated to root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

std::optional<QRect> XSession::frame(unsigned long window) const {
    const Window root = DefaultRootWindow(display_);
    Window at = window;
    // Climbs until the parent is the root; the window reached is the outermost one. A window
    // without a frame yields its own geometry.
    while (true) {
        Window r = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display_, at, &r, &parent, &children, &n))
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        at = parent;
    }
    return geometry(at);
}

unsigned long XSession::focus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

void XSession::move_window(unsigned long window, QPoint by) {
    const auto f = frame(window);
    if (!f)
        return;
    // _NET_MOVERESIZE_WINDOW with x and y given, north-west gravity (the
    // frame's corner), from a direct user action.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "_NET_MOVERESIZE_WINDOW", False);
    e.xclient.format = 32;
    // The flags add up to 1 + 256 + 512 + 8192 = 8961. The width and height bits stay clear, so
    // the size is kept.
    e.xclient.data.l[0] = NorthWestGravity | (1L << 8) | (1L << 9) | (2L << 12);
    // The message carries an absolute position: a frame at x 100 moved by 30 sends 130.
    e.xclient.data.l[1] = f->x() + by.x();
    e.xclient.data.l[2] = f->y() + by.y();
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // This waits for the server, not for openbox to act, so the new place may show in geometry()
    // only later.
    flush();
}

void XSession::close_window(unsigned long window) {
    // _NET_CLOSE_WINDOW: the window manager sends the window its
    // WM_DELETE_WINDOW, as it does for a click on the frame's close button.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; // from a pager or other direct user action
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // The window may still exist on return, as closing is left to the window manager and the
    // client.
    flush();
}

} // namespace merovane::x11_testing
