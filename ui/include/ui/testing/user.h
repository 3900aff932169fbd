// A user at the runtime's shown windows: finds an element by its key or by a
// text it shows, and presses, moves, types and scrolls there as real Qt
// events sent to the window (its QWindow), so they pass the runtime's input
// filter and Qt's own routing exactly as a user's do. Whatever lies on top
// at that place (a dialog's backdrop, a toast, a tooltip, a pop-up) gets the
// event, not necessarily the element that was looked up.
//
//   ui::testing::User user = mount.user();     // or harness.user(), app.user()
//   ASSERT_TRUE(user.click(ui::testing::text("Save")));
//   ASSERT_TRUE(user.click(ui::testing::key("output-mute-0")));
//   ASSERT_TRUE(user.type_into(ui::testing::key("name"), "Living room"));
//   user.key(Qt::Key_Escape);
//   ASSERT_TRUE(user.scroll(ui::testing::key("gain"), -5)); // five notches down
//
// Finding: by key, the realised element with that key (its own or that of a
// map around it) whose widget is shown; by text, a shown element whose text
// is exactly that (text, button, check box, text input) or a text painted by
// any widget of the window (a menu bar entry, an open list's item, a
// segment). Where several match, one that nothing covers wins over a covered
// one, then one in a layer stacked higher (an open list, a dialog) over one
// beneath, then the later one. Points are in the window's device-independent
// pixels.
//
// Aim: a target's place measures its whole rectangle (cut only to the
// window); an action aims at the centre of the part of it that shows, its
// rectangle cut by every widget around it (a scroll area's view among them)
// and the window, as a user presses a button half scrolled out of its area
// where it can be seen. An action at a target found but with no part of it
// showing (wholly scrolled out of its area) is a panic naming the target:
// the user could not reach it, and a press at its centre would land on
// whatever lies there instead.
//
// Every action lets the runtime settle afterwards (the settle function the
// owner gave: the mount's, the harness's, or the emulated application's
// step), so what it sent has been handled and drawn when it returns. Actions
// return false, and send nothing, when the target is not found or not shown.
// The pointer stays where the last action left it, as a real one does.
//
// The pointer: every event is what a windowing system sends for a real
// pointer. A press or release somewhere else than the pointer is first moves
// it there (a press held while moving is a drag). The window that took the
// first press of a held button holds the pointer until the last button is
// released: moves and the release go to it, at their place relative to it
// (outside it, when the pointer is over another window), and Qt gives the
// release to the widget that took the press. The pointer entering a window
// is an Enter to it, leaving it a Leave, so widgets know what is under it;
// a window held by a press is left only after the release.
//
// The screen: once settled after every event it sent, each shown window as
// the screen holds it (the backing store as partial repaints left it) must
// equal a full repaint of it pixel for pixel (screen_check.h); a difference
// is a panic naming the widgets that paint the differing pixels, since a
// user would read a stale picture there.
//
// Time: the runtime's click tracker and every delay (tooltips, toasts) run on
// the owner's virtual clock, which no action advances: two clicks at one
// place with no time passed between them are a double click; advance the
// owner's clock (e.g. `mount.advance(500ms)`) to wait for a tooltip or for a
// layer's timer, as a user would wait.
#pragma once

#include "ui/probe/painted_texts.h"
#include "ui/reconciler.h"
#include "ui/runtime.h"

#include <QEvent>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ui::testing {

// What a user looks for on the windows.
struct Target {
    enum class By : std::uint8_t { Key, Text };
    By by = By::Key;
    std::string value;
    std::optional<WindowId> window; // any shown window when none
};
[[nodiscard]] inline Target key(std::string k, std::optional<WindowId> window = {}) {
    return {Target::By::Key, std::move(k), window};
}
[[nodiscard]] inline Target text(std::string t, std::optional<WindowId> window = {}) {
    return {Target::By::Text, std::move(t), window};
}

// Where a target was found: its window and its rectangle there.
struct Place {
    WindowId window;
    QRect rect;  // in the window's pixels: the whole of it inside the window
    QRect shown; // the part of `rect` that shows; empty when it is scrolled out
    [[nodiscard]] QPoint centre() const { return rect.center(); }
    // Where an action at the target lands: the middle of what shows.
    [[nodiscard]] QPoint aim() const { return shown.center(); }
    // A point of the target given from its top left corner.
    [[nodiscard]] QPoint at(QPoint local) const { return rect.topLeft() + local; }
    [[nodiscard]] QPoint at(int x, int y) const { return at(QPoint(x, y)); }
};

// Every text the window's shown widgets paint (ui/probe/painted_texts.h).
using probe::painted_texts;
using probe::PaintedText;

class User {
public:
    // `settle` runs after every event sent, until the runtime has handled
    // what it queued.
    User(RuntimeCore& core, std::function<void()> settle);

    // Where the target is shown, or none. A key naming a text with a link
    // (Elements::text_with_link) finds the link's words, as they show on
    // their first line: clicking such a text means clicking its link.
    [[nodiscard]] std::optional<Place> find(const Target& target) const;
    [[nodiscard]] bool shown(const Target& target) const { return find(target).has_value(); }

    // Moves the pointer onto the target, then presses and releases there.
    [[nodiscard]] bool click(const Target& target, Qt::MouseButton button = Qt::LeftButton,
                             Qt::KeyboardModifiers modifiers = {});
    // Two clicks in a row at one place.
    [[nodiscard]] bool double_click(const Target& target);
    // Moves the pointer onto the target.
    [[nodiscard]] bool hover(const Target& target);
    // Wheel notches over the target: positive away from the user (up).
    [[nodiscard]] bool scroll(const Target& target, int notches);
    // Clicks the target (which takes the focus), selects all it holds
    // (Ctrl+A) and types `text`.
    [[nodiscard]] bool type_into(const Target& target, std::string_view text);

    // At a point of a window, in its pixels.
    void move_to(WindowId window, QPoint at);
    void press_at(WindowId window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {});
    void release_at(WindowId window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {});
    void click_at(WindowId window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = {});
    void scroll_at(WindowId window, QPoint at, int notches);
    // One wheel event of this angle (Qt's eighths of a degree; 120 is a
    // notch), as a high-resolution or sideways wheel sends them.
    void wheel_at(WindowId window, QPoint at, QPoint angle);

    // A key pressed and released, or each character of `text` typed, in the
    // active window (the last one acted on, else the first shown) where its
    // focus is.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void type(std::string_view text);
    // An input method at the focus: a composition shown but not yet
    // chosen, then the text it commits.
    void compose(std::string_view preedit);
    void commit(std::string_view text);

    // Whether each action ends with the screen check (on unless turned
    // off). Benchmarks turn it off: they time the program, not the check's
    // two renders of every window.
    void check_screen(bool on) { check_screen_ = on; }

private:
    void settle_and_check_screen(const char* action, std::optional<WindowId> acted_on, QPoint at);
    [[nodiscard]] QWidget* window_widget(WindowId window) const;
    [[nodiscard]] std::optional<WindowId> key_window() const;
    // Where the target is, for an action on it: none when it is not found;
    // a panic when it is found with nothing of it showing.
    [[nodiscard]] std::optional<Place> reach(const Target& target, const char* action) const;
    void activate(WindowId window);
    void send_wheel(WindowId window, QPoint at, QPoint angle);
    // Moves the pointer to `at` of `window` (crossing into it unless a press
    // holds it in another), sending the move to the window that has it.
    void point_at(WindowId window, QPoint at);
    // Leave to the window the pointer was in, Enter to `window` at `at`.
    void cross_to(std::optional<WindowId> window, QPoint at);
    void send_button(QEvent::Type type, WindowId window, QPoint at, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers);
    void release(WindowId window, QPoint at, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers, bool pressed_again_at_once);
    // Where `at` of `from` is in `to`'s pixels.
    [[nodiscard]] QPoint mapped(WindowId from, QPoint at, WindowId to) const;
    // Forgets windows that are no longer shown: their grab ended with them.
    void forget_gone_windows();

    // The pointer as the windowing system keeps it.
    struct Pointer {
        std::optional<WindowId> over; // the window it is over, at `at`
        QPoint at;
        std::optional<WindowId> entered; // the window last told it entered
        Qt::MouseButtons held;
        std::optional<WindowId> grab; // the window holding it while pressed
    };

    RuntimeCore& core_;
    std::function<void()> settle_;
    std::optional<WindowId> last_window_;
    bool check_screen_ = true;
    Pointer pointer_;
};

} // namespace ui::testing
