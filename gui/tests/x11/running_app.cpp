/*
 * Runs the application as a child process and talks to it through files in a probe folder. `ask`
 * writes a numbered request, waits for the matching answer folder and parses it into a `Snapshot`;
 * `until` repeats that until a condition holds. The input methods read a counter from one
 * snapshot, send input through the X session, then poll until the counter has risen enough.
 * `screen_against_fresh` compares the X server's picture of a window with the image in the answer
 * folder.
 */
#include "running_app.h"

#include <QColor>
#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace merovane::x11_testing {

namespace {

using Clock = std::chrono::steady_clock;

// Empty fields are kept, so positions stay fixed: "a\t\tb" gives "a", "" and "b", and an empty
// line gives one empty field.
std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    while (true) {
        const auto at = line.find('\t', from);
        out.push_back(line.substr(from, at - from));
        if (at == std::string::npos)
            return out;
        from = at + 1;
    }
}

// Reads x, y, width and height from four fields starting at `i`. The caller must have checked that
// they exist; `std::stoi` throws on a field that is not a number.
QRect rect_at(const std::vector<std::string>& f, size_t i) {
    return QRect(std::stoi(f[i]), std::stoi(f[i + 1]), std::stoi(f[i + 2]), std::stoi(f[i + 3]));
}

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::optional<ShownPlace> Snapshot::place(bool by_key, const std::string& v) const {
    std::optional<ShownPlace> found;
    // Runs through the whole list without stopping, so a later match replaces an earlier one.
    // Places with an empty rectangle are skipped because they offer nothing to click.
    for (const ShownPlace& p : places)
        if (p.by_key == by_key && p.value == v && p.rect.width() > 0 && p.rect.height() > 0)
            found = p;
    return found;
}

std::optional<ShownWindow> Snapshot::window(unsigned long id) const {
    for (const ShownWindow& w : windows)
        if (w.id == id)
            return w;
    return std::nullopt;
}

std::vector<ShownWindow> Snapshot::runtime_windows() const {
    std::vector<ShownWindow> out;
    for (const ShownWindow& w : windows)
        if (w.runtime)
            out.push_back(w);
    return out;
}

std::optional<ShownWindow> Snapshot::of_class(const std::string& name) const {
    for (const ShownWindow& w : windows)
        if (!w.runtime && w.class_name == name)
            return w;
    return std::nullopt;
}

namespace {
// Place rectangles are relative to their window, so the window's position from the same snapshot
// is added: a window at (100, 50) and a place centred on (30, 10) give (130, 60). A place whose
// window is not listed gives nothing.
std::optional<QPoint> on_screen(const Snapshot& s, const std::optional<ShownPlace>& p) {
    if (!p)
        return std::nullopt;
    const auto w = s.window(p->window);
    if (!w)
        return std::nullopt;
    return w->geometry.topLeft() + p->rect.center();
}
} // namespace

std::optional<QPoint> Snapshot::text(const std::string& t) const {
    return on_screen(*this, place(false, t));
}

std::optional<QPoint> Snapshot::key(const std::string& k) const {
    return on_screen(*this, place(true, k));
}

// The image is named by the window id in lower-case hex, so id 42 reads "2a.png". A file that
// can't be loaded gives a null image, which `difference` reports as -1 rather than as equal. The
// 32-bit format is what `difference` needs to read rows as `QRgb`.
QImage Snapshot::fresh(unsigned long id) const {
    QImage image(QString::fromStdString((folder / fmt::format("{:x}.png", id)).string()));
    return image.convertToFormat(QImage::Format_RGB32);
}

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    // Pictures that can't be compared get -1, so `none()` is false for them, two null images
    // included. The bounds then cover the larger width and height of the two.
    if (a.size() != b.size() || a.isNull()) {
        d.pixels = -1;
        d.bounds = QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
        return d;
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // The mask drops the top byte, alpha, so only red, green and blue count.
        for (int x = 0; x < a.width(); ++x)
            if ((la[x] & 0xFFFFFF) != (lb[x] & 0xFFFFFF)) {
                ++d.pixels;
                d.bounds = d.bounds.united(QRect(x, y, 1, 1));
            }
    }
    return d;
}

// `probe_` is built from `home_`, not from the moved-from parameter, which relies on `home_` being
// declared first. The process starts last, once its folders exist. The session is held by
// reference and must outlive this object.
RunningApp::RunningApp(XSession& x, std::filesystem::path home)
    : x_(x), home_(std::move(home)), probe_(home_ / "probe") {
    std::filesystem::create_directories(home_ / ".config" / "Merovane");
    std::filesystem::create_directories(home_ / "run");
    // The runtime directory must be accessible to its owner alone, as the XDG rules require.
    std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(probe_);
    process_ = Child({MEROVANE_APP_BINARY},
                     {fmt::format("DISPLAY={}", x.display_name()), "QT_QPA_PLATFORM=xcb",
                      fmt::format("HOME={}", home_.string()),
                      fmt::format("XDG_CONFIG_HOME={}", (home_ / ".config").string()),
                      fmt::format("XDG_DATA_HOME={}", (home_ / ".local/share").string()),
                      fmt::format("XDG_CACHE_HOME={}", (home_ / ".cache").string()),
                      fmt::format("XDG_RUNTIME_DIR={}", (home_ / "run").string()), "NO_AT_BRIDGE=1",
                      "QT_ACCESSIBILITY=0", fmt::format("MEROVANE_TEST_PROBE={}", probe_.string())},
                     -1, log().string());
}

RunningApp::~RunningApp() {
    process_.stop();
}

Snapshot RunningApp::ask() {
    const int n = ++asked_;
    {
        std::ofstream out(probe_ / "request.tmp");
        out << n << '\n';
    }
    // The request is written and closed under another name, then renamed, so the probe can't read
    // a half-written number.
    std::filesystem::rename(probe_ / "request.tmp", probe_ / "request");
    const std::filesystem::path answer = probe_ / fmt::format("answer-{}", n);
    // A sanitizer build on a loaded two-core machine starts slowly.
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (!std::filesystem::exists(answer)) {
        // A zero wait only polls, so a crash is reported at once with the log instead of after the
        // full timeout.
        if (process_.wait_exit(std::chrono::milliseconds(0)))
            throw std::runtime_error("the application ended; its log: " + read_text(log()));
        if (Clock::now() >= end)
            throw std::runtime_error("the application's probe did not answer");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Snapshot s;
    s.folder = answer;
    std::ifstream windows(answer / "windows.tsv");
    for (std::string line; std::getline(windows, line);) {
        const auto f = split_tabs(line);
        // A row needs an id, a kind, a value and four rectangle numbers; shorter rows are dropped.
        // The id is hexadecimal.
        if (f.size() < 7)
            continue;
        s.windows.push_back(
            {std::stoul(f[0], nullptr, 16), f[1] == "runtime", f[2], rect_at(f, 3)});
    }
    std::ifstream input(answer / "input.tsv");
    // The order matters: key releases come before key presses in the file.
    input >> s.presses >> s.releases >> s.wheels >> s.key_releases >> s.key_presses;
    std::ifstream places(answer / "places.tsv");
    for (std::string line; std::getline(places, line);) {
        const auto f = split_tabs(line);
        if (f.size() < 7)
            continue;
        s.places.push_back({std::stoul(f[0], nullptr, 16), f[1] == "key", f[2], rect_at(f, 3)});
    }
    return s;
}

std::optional<Snapshot> RunningApp::until(const std::function<bool(const Snapshot&)>& fn,
                                          std::chrono::milliseconds wait) {
    const auto end = Clock::now() + wait;
    // The condition is tested before the deadline, so it gets at least one try even with a zero
    // wait. A slow `ask` can overrun `wait`, and its exceptions pass through.
    while (true) {
        Snapshot s = ask();
        if (fn(s))
            return s;
        if (Clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool RunningApp::click_text(const std::string& text) {
    const auto s = until([&](const Snapshot& s) { return s.text(text).has_value(); });
    // The position comes from the very snapshot that satisfied the wait, so the optional is known
    // to hold a value.
    return s && click(*s->text(text));
}

bool RunningApp::click_key(const std::string& key) {
    const auto s = until([&](const Snapshot& s) { return s.key(key).has_value(); });
    return s && click(*s->key(key));
}

bool RunningApp::arrived(const std::function<bool(const Snapshot&)>& had) {
    return until(had).has_value();
}

bool RunningApp::click(QPoint at) {
    // The count is taken before the click is sent; read afterwards, it might already include this
    // release and the wait would never end well.
    const long before = ask().releases;
    x_.click(at);
    return arrived([&](const Snapshot& s) { return s.releases > before; });
}

bool RunningApp::release() {
    const long before = ask().releases;
    x_.release();
    return arrived([&](const Snapshot& s) { return s.releases > before; });
}

bool RunningApp::wheel(QPoint at, int notches) {
    const long before = ask().wheels;
    x_.wheel(at, notches);
    // Notches may be negative for the other direction, but each counts as one turn: from 5, -3
    // waits for 8.
    return arrived([&](const Snapshot& s) { return s.wheels >= before + std::abs(notches); });
}

bool RunningApp::key(unsigned long keysym, bool control) {
    const Snapshot before = ask();
    // The focused window is noted before the key goes out, since the key itself may close it. With
    // Control two keys go down and up, so both counters are expected to rise by 2.
    const unsigned long had_keyboard = x_.focus();
    const long keys = control ? 2 : 1;
    x_.key(keysym, control);
    return arrived([&](const Snapshot& s) {
        return s.key_releases >= before.key_releases + keys ||
               (s.key_presses >= before.key_presses + keys && !s.window(had_keyboard));
    });
}

bool RunningApp::type(std::string_view text) {
    const long before = ask().key_releases;
    // The session reports how many keys it released, which need not equal the length of the text.
    const int released = x_.type(text);
    return arrived([&](const Snapshot& s) { return s.key_releases >= before + released; });
}

Difference RunningApp::screen_against_fresh(unsigned long window) {
    Difference last;
    // Stays -1 if no still picture is ever obtained, so the caller sees a failure, not a match.
    last.pixels = -1;
    // The screen may still be moving (a card sliding away, a caret): only
    // a picture that held still while the probe answered is compared.
    const auto end = Clock::now() + std::chrono::seconds(30);
    int compared = 0;
    // A mismatch is retried on up to five still pictures, as the window may have changed between
    // the probe's render and the screen; the last difference is returned.
    while (Clock::now() < end && compared < 5) {
        const QImage before = x_.picture(window);
        const Snapshot s = ask();
        const QImage after = x_.picture(window);
        if (!before.isNull() && difference(before, after).none()) {
            ++compared;
            last = difference(after, s.fresh(window));
            if (last.none())
                return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
}

std::string settings_text(double zoom, bool caution_notice) {
    std::string text = read_text(MEROVANE_GUI_FIXTURES "/config/default_v5.toml");
    // Replaces the first occurrence and throws when there is none, so a changed fixture fails
    // loudly instead of leaving a setting at its default.
    const auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("the default settings have no " + from);
        text.replace(at, from.size(), to);
    };
    if (!caution_notice)
        replace("show_safety_message_on_startup = true", "show_safety_message_on_startup = false");
    replace("check_for_updates_on_startup = true", "check_for_updates_on_startup = false");
    replace("scale_factor = 1.0", fmt::format("scale_factor = {:.2f}", zoom));
    return text;
}

} // namespace merovane::x11_testing
