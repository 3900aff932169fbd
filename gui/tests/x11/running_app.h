// The real application binary on a private X server, with a scratch home,
// and what it answers through its test probe (ui/probe/window_probe.h):
// each shown window's id, kind and place, its fresh full render, and where
// its elements and texts are.
#pragma once

#include "x_session.h"

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merovane::x11_testing {

struct ShownWindow {
    unsigned long id = 0;
    bool runtime = false; // one of the runtime's windows (not a file dialog)
    std::string class_name;
    QRect geometry; // on the screen
};

struct ShownPlace {
    unsigned long window = 0;
    bool by_key = false; // else by text
    std::string value;
    QRect rect; // in the window's pixels
};

// One answer of the probe.
struct Snapshot {
    std::vector<ShownWindow> windows;
    std::vector<ShownPlace> places;
    std::filesystem::path folder;
    // The pointer presses, releases, wheel turns and key releases and
    // presses the program's windows have had.
    long presses = 0;
    long releases = 0;
    long wheels = 0;
    long key_releases = 0;
    long key_presses = 0;

    // The place's centre on the screen; the last match wins (a layer lies
    // above the content it was opened from).
    [[nodiscard]] std::optional<QPoint> text(const std::string& t) const;
    [[nodiscard]] std::optional<QPoint> key(const std::string& k) const;
    [[nodiscard]] std::optional<ShownPlace> place(bool by_key, const std::string& v) const;
    [[nodiscard]] std::optional<ShownWindow> window(unsigned long id) const;
    // The runtime's windows, and the first shown window of a Qt class
    // (a file dialog, its completer's list).
    [[nodiscard]] std::vector<ShownWindow> runtime_windows() const;
    [[nodiscard]] std::optional<ShownWindow> of_class(const std::string& name) const;
    // The window as its widgets draw it afresh.
    [[nodiscard]] QImage fresh(unsigned long id) const;
};

// Where two pictures of a window differ.
struct Difference {
    long pixels = 0;
    QRect bounds;
    [[nodiscard]] bool none() const { return pixels == 0; }
};
[[nodiscard]] Difference difference(const QImage& a, const QImage& b);

class RunningApp {
public:
    // Starts the program with `home` as its home (the settings file in
    // `home/.config/Merovane/Merovane.toml`).
    RunningApp(XSession& x, std::filesystem::path home);
    ~RunningApp();

    // Asks the probe; throws when no answer comes within a generous wait.
    [[nodiscard]] Snapshot ask();
    // Asks until `fn` holds (or returns a value), or the wait ends.
    std::optional<Snapshot> until(const std::function<bool(const Snapshot&)>& fn,
                                  std::chrono::milliseconds wait = std::chrono::seconds(60));

    // Clicks the shown text or key, once the probe finds it (false when it
    // never shows within the wait).
    [[nodiscard]] bool click_text(const std::string& text);
    [[nodiscard]] bool click_key(const std::string& key);
    // The X server's own input, each returning once the program has had it
    // (false when it never arrives within the wait).
    bool click(QPoint at);
    bool release(); // the left button, pressed before
    bool wheel(QPoint at, int notches);
    // A key (with Control held), once every key it released has arrived,
    // or its press has when the window that had the keyboard went (a
    // Return that answers a dialog: its releases may come after the
    // dialog's window is gone, and are lost).
    bool key(unsigned long keysym, bool control = false);
    bool type(std::string_view text);

    // Whether the window as the X server holds it equals its fresh render,
    // once the screen holds still; else the last difference found.
    [[nodiscard]] Difference screen_against_fresh(unsigned long window);

    // The exit status once the program has ended within the wait.
    std::optional<int> wait_exit(std::chrono::milliseconds wait = std::chrono::seconds(60)) {
        return process_.wait_exit(wait);
    }
    [[nodiscard]] std::filesystem::path log() const { return home_ / "app.log"; }
    [[nodiscard]] std::filesystem::path settings_file() const {
        return home_ / ".config" / "Merovane" / "Merovane.toml";
    }

private:
    // Waits until the program has had this much input.
    bool arrived(const std::function<bool(const Snapshot&)>& had);

    XSession& x_;
    std::filesystem::path home_;
    std::filesystem::path probe_;
    Child process_;
    int asked_ = 0;
};

// The default settings file's text with these changes: the caution notice
// and the update check at start off unless asked for, and the zoom.
[[nodiscard]] std::string settings_text(double zoom = 1.0, bool caution_notice = false);

} // namespace merovane::x11_testing
