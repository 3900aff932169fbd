/*
 * Drives the program's windows with pointer, wheel, key and input-method events as a person would.
 * find looks a Target up, reach insists that some of it shows, and the resulting aim point goes to
 * the pointer methods. These share pointer_: where the pointer is, the window it entered, the
 * buttons held and the window that has the grab. An event can close a window, so windows are kept
 * by id and looked up again between steps. After an action the runtime settles and, if asked for,
 * the screen is checked.
 */
#include "ui/testing/user.h"

#include "base/panic.h"
#include "ui/testing/screen_check.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>

namespace ui::testing {

namespace {

QColor widgets_color(const Color& c) {
    return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

// Qt's own unit of a wheel notch.
constexpr int notch = 120;

// Not clipped: the result may lie partly or wholly outside the window.
QRect rect_in_window(const QWidget& widget, const QWidget& window) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// What of `widget` shows: every widget around it clips it to its own
// rectangle (a scroll area's view among them), and the window to its own.
QRect shown_part(const QWidget& widget, const QWidget& window) {
    // A row at y 190 with a height of 20, in a view that ends at y 200, keeps 10 pixels of height.
    // Scrolled down to y 220, it leaves an empty rectangle.
    QRect r = rect_in_window(widget, window);
    for (const QWidget* p = widget.parentWidget(); p && p != &window; p = p->parentWidget())
        r &= rect_in_window(*p, window);
    return r & window.rect();
}

// Shown, with some of it inside the window.
bool shown_in(const QWidget& widget, const QWidget& window) {
    // Clipping by the widgets in between is left out here. A row scrolled out of its view still
    // counts, so that reach can tell a target out of view from one that does not exist.
    return widget.isVisible() && widget.width() > 0 && widget.height() > 0 &&
           rect_in_window(widget, window).intersects(window.rect());
}

// Where a text's link shows: the first line of pixels drawn in the link's
// colour, as the user sees the link's words (its rectangle in the widget).
std::optional<QRect> link_place(QWidget& widget, const Color& color) {
    const QImage shot = widget.grab().toImage();
    const QColor want = widgets_color(color);
    // Smoothed letter edges blend into the background, so each channel may be off by up to 23: a
    // wanted 200 takes 177 to 223.
    const auto near = [&](QRgb p) {
        return std::abs(qRed(p) - want.red()) < 24 && std::abs(qGreen(p) - want.green()) < 24 &&
               std::abs(qBlue(p) - want.blue()) < 24;
    };
    const double dpr = shot.devicePixelRatio() > 0 ? shot.devicePixelRatio() : 1.0;
    int top = -1;
    int bottom = -1;
    // Starts one past the last column so that the first hit lowers it, just as -1 lets the first
    // hit raise right.
    int left = shot.width();
    int right = -1;
    for (int y = 0; y < shot.height(); ++y) {
        bool any = false;
        for (int x = 0; x < shot.width(); ++x)
            if (near(shot.pixel(x, y))) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (any && top < 0)
            top = y;
        if (any)
            bottom = y;
        else if (top >= 0)
            break; // the end of the link's first line
    }
    if (top < 0)
        return std::nullopt;
    // Both corners belong to the rectangle. At a ratio of 2, image columns 20 to 59 become 10 to
    // 29 in the widget.
    return QRect(QPoint(static_cast<int>(left / dpr), static_cast<int>(top / dpr)),
                 QPoint(static_cast<int>(right / dpr), static_cast<int>(bottom / dpr)));
}

} // namespace

// Lets the runtime settle, then holds every shown window on the screen to a
// full repaint of it (screen_check.h): a user would read a stale picture
// where they differ, so a difference is a panic naming the widgets.
void User::settle_and_check_screen(const char* action, std::optional<WindowId> acted_on,
                                   QPoint at) {
    // Settling comes first and also happens with the check turned off, as later steps rely on it.
    settle_();
    if (!check_screen_)
        return;
    // An action in one window can change what another shows, so all of them are checked, not just
    // the one acted on.
    for (WindowId id : core_.windows()) {
        QWidget* w = core_.window(id);
        if (!w || !w->isVisible())
            continue;
        if (const auto d = screen_difference(*w, core_.reconciler(id))) {
            std::string where;
            // Key actions pass an empty point, so their message says 0,0; input-method actions
            // pass no window and get no place.
            if (acted_on)
                where = " at " + std::to_string(at.x()) + "," + std::to_string(at.y()) +
                        " of window " + std::to_string(acted_on->value);
            base::panic("After " + std::string(action) + where + ", window " +
                        std::to_string(id.value) +
                        " on the screen is not what it draws: " + describe(*d));
        }
    }
}

User::User(RuntimeCore& core, std::function<void()> settle)
    : core_(core), settle_(std::move(settle)) {}

// Null for a hidden window as well as for a closed one, so callers treat both as gone.
QWidget* User::window_widget(WindowId window) const {
    QWidget* w = core_.window(window);
    return w && w->isVisible() ? w : nullptr;
}

namespace {

// One match within a window: rect is cut to the window only, shown also to the widgets around it.
// The widget pointer is used only while find runs.
struct Candidate {
    QRect rect;
    QRect shown;
    const QWidget* widget;
};

// Whether the pointer where an action at the candidate aims would be over
// its own widget (or one inside it), not over something laid above it.
bool uncovered(const QWidget& window, const Candidate& c) {
    if (c.shown.isEmpty())
        return false;
    // childAt gives null over the bare window and passes over widgets that take no pointer, so a
    // match in such a widget counts as covered.
    const QWidget* top = window.childAt(c.shown.center());
    return top && (top == c.widget || c.widget->isAncestorOf(top));
}

std::string described(const Target& target) {
    return (target.by == Target::By::Key ? "key \"" : "text \"") + target.value + "\"";
}

// The stacking rank of the window's child that holds `w`: layers are the
// window's later children, stacked above its content.
int stack_rank(const QWidget& window, const QWidget* w) {
    // Climbs to the direct child of the window. The window itself, or a widget outside it, ends at
    // null and ranks -1, below every child.
    while (w && w->parentWidget() != &window)
        w = w->parentWidget();
    if (!w)
        return -1;
    const QObjectList& kids = window.children();
    return static_cast<int>(kids.indexOf(const_cast<QWidget*>(w)));
}

} // namespace

// The first window with a match wins, in the order core_ lists them; matches are ranked only
// within one window. By key, the first shown element is taken at once. By text, elements and
// painted pieces are gathered first and then compared.
std::optional<Place> User::find(const Target& target) const {
    for (WindowId id : core_.windows()) {
        if (target.window && *target.window != id)
            continue;
        QWidget* window = window_widget(id);
        const Reconciler* reconciler = core_.reconciler(id);
        if (!window || !reconciler)
            continue;
        std::vector<Candidate> found;
        for (const ElementRef& e : reconciler->elements()) {
            // An element without text is no match, even for an empty target text.
            const bool match = target.by == Target::By::Key ? e.key == target.value
                                                            : e.node && !e.node->text.empty() &&
                                                                  e.node->text == target.value;
            if (match && e.widget && shown_in(*e.widget, *window)) {
                const QRect r = rect_in_window(*e.widget, *window).intersected(window->rect());
                const QRect part = shown_part(*e.widget, *window);
                // The middle of a long text may lie beside its link, so a key that names a text
                // with a link yields the place of the link's words. If no pixel has the link's
                // colour, the whole widget is used.
                if (target.by == Target::By::Key && e.node && e.node->link_size > 0 &&
                    e.node->link_color)
                    if (const auto link = link_place(*e.widget, *e.node->link_color)) {
                        // link_place answers in the widget's own coordinates; the place must be in
                        // the window's.
                        const QRect words = link->translated(e.widget->mapTo(window, QPoint(0, 0)));
                        return Place{id, words, words & part};
                    }
                if (target.by == Target::By::Key)
                    return Place{id, r, part};
                found.push_back({r, part, e.widget});
            }
        }
        if (target.by == Target::By::Text)
            for (const PaintedText& t : painted_texts(*window))
                if (t.text == target.value && t.rect.intersects(window->rect())) {
                    // A painted text's place is what shows of it already.
                    const QRect r = t.rect.intersected(window->rect());
                    found.push_back({r, r, t.widget});
                }
        if (found.empty())
            continue;
        // A match the pointer can reach beats a covered one; between equals, the one in the higher
        // layer wins.
        const auto better = [&](const Candidate& a, const Candidate& b) {
            const bool ua = uncovered(*window, a);
            const bool ub = uncovered(*window, b);
            if (ua != ub)
                return ua;
            return stack_rank(*window, a.widget) > stack_rank(*window, b.widget);
        };
        const Candidate* best = &found.front();
        // Ties go to the later candidate. Painted pieces come after elements in found, so on a tie
        // the painted text, with its closer rectangle, is preferred to the element.
        for (const Candidate& c : found)
            if (!better(*best, c))
                best = &c;
        return Place{id, best->rect, best->shown};
    }
    return std::nullopt;
}

std::optional<Place> User::reach(const Target& target, const char* action) const {
    // A target not found is handed back as nullopt, for the caller to answer with false. One that
    // exists but is clipped away is a panic, since an event sent there would land on something
    // else.
    auto place = find(target);
    if (place && place->shown.isEmpty()) {
        const QRect& r = place->rect;
        base::panic(fmt::format(
            "A user cannot {} {}: it lies at {},{} {}x{} in window {}, but nothing of it "
            "shows (scrolled or clipped out of view); bring it into view first",
            action, described(target), r.x(), r.y(), r.width(), r.height(), place->window.value));
    }
    return place;
}

void User::activate(WindowId window) {
    // Remembered even if the window is already active: key_window falls back to it when no window
    // of the program has Qt's focus.
    last_window_ = window;
    QWidget* w = window_widget(window);
    if (!w || QGuiApplication::focusWindow() == w->windowHandle())
        return;
    // A click into a window makes it the active one, as a window manager does.
    w->activateWindow();
    // Lets the activation arrive before the press goes out. Handlers run here and may close the
    // window, so press_at looks it up again.
    QCoreApplication::processEvents();
}

// Called before pointer_ is relied on, since the methods that follow look up the grab's window
// without testing for null.
void User::forget_gone_windows() {
    if (pointer_.over && !window_widget(*pointer_.over))
        pointer_.over.reset();
    if (pointer_.entered && !window_widget(*pointer_.entered))
        pointer_.entered.reset();
    if (pointer_.grab && !window_widget(*pointer_.grab)) {
        pointer_.grab.reset();
        // Buttons held by a closed window go with its grab, in QTest's record too; otherwise later
        // moves would still look like drags.
        pointer_.held = Qt::NoButton;
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }
}

QPoint User::mapped(WindowId from, QPoint at, WindowId to) const {
    if (from == to)
        return at;
    QWidget* a = window_widget(from);
    QWidget* b = window_widget(to);
    // Goes through screen coordinates, and the result may lie outside the target window, as in a
    // drag beyond its edge. With windows at 100,0 and 300,0, the point 10,5 of the first is -190,5
    // in the second.
    return a && b ? b->mapFromGlobal(a->mapToGlobal(at)) : at;
}

void User::cross_to(std::optional<WindowId> window, QPoint at) {
    // Staying in the same window sends nothing; a change sends Leave to the old window before
    // Enter to the new one.
    if (pointer_.entered == window)
        return;
    if (pointer_.entered)
        if (QWidget* w = window_widget(*pointer_.entered)) {
            QEvent leave(QEvent::Leave);
            QSpontaneKeyEvent::setSpontaneous(&leave);
            QCoreApplication::instance()->notify(w->windowHandle(), &leave);
        }
    pointer_.entered = window;
    if (!window)
        return;
    // Looked up only now, after the Leave, whose handlers may have closed the window.
    if (QWidget* w = window_widget(*window)) {
        QWindow* handle = w->windowHandle();
        const QPointF local(at);
        QEnterEvent enter(local, local, handle->mapToGlobal(local));
        QSpontaneKeyEvent::setSpontaneous(&enter);
        QCoreApplication::instance()->notify(handle, &enter);
    }
}

void User::point_at(WindowId window, QPoint at) {
    // The window must be shown, which move_to has tested.
    forget_gone_windows();
    // While a button is held, the window with the grab keeps the pointer and gets the moves,
    // mapped to its own coordinates. Leave and Enter wait for the release.
    if (!pointer_.grab)
        cross_to(window, at);
    pointer_.over = window;
    pointer_.at = at;
    const WindowId to = pointer_.grab.value_or(window);
    QWindow* handle = window_widget(to)->windowHandle();
    const QPoint local = mapped(window, at, to);
    // A move changes no button, so only the held ones are passed. The timestamp has to rise with
    // each event, as Qt measures double clicks by it.
    qt_handleMouseEvent(handle, QPointF(local), handle->mapToGlobal(QPointF(local)), pointer_.held,
                        Qt::NoButton, QEvent::MouseMove, QGuiApplication::keyboardModifiers(),
                        ++QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

void User::send_button(QEvent::Type type, WindowId window, QPoint at, Qt::MouseButton button,
                       Qt::KeyboardModifiers modifiers) {
    QWindow* handle = window_widget(window)->windowHandle();
    // held must be up to date before the call: with the button in it for a press, without it for a
    // release.
    QTestPrivate::qtestMouseButtons = pointer_.held;
    qt_handleMouseEvent(handle, QPointF(at), handle->mapToGlobal(QPointF(at)), pointer_.held,
                        button, type, modifiers, ++QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

void User::move_to(WindowId window, QPoint at) {
    QWidget* w = window_widget(window);
    if (!w)
        return;
    last_window_ = window;
    point_at(window, at);
    settle_and_check_screen("a move", window, at);
}

void User::press_at(WindowId window, QPoint at, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
    forget_gone_windows();
    if (!window_widget(window))
        return;
    // A pointer presses where it is: it gets there first.
    if (pointer_.over != window || pointer_.at != at)
        move_to(window, at);
    // The move has let the program run and settle, which may have closed the window.
    if (!window_widget(window))
        return;
    // A second button pressed during a drag goes to the window that has the grab, not to the one
    // under the pointer.
    const WindowId to = pointer_.grab.value_or(window);
    activate(to);
    if (!window_widget(to))
        return;
    // Set only once the window is known to have outlived its activation, so a press that is never
    // sent leaves no button held.
    pointer_.grab = to;
    pointer_.held |= button;
    send_button(QEvent::MouseButtonPress, to, mapped(window, at, to), button, modifiers);
    settle_and_check_screen("a press", window, at);
}

void User::release(WindowId window, QPoint at, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers, bool pressed_again_at_once) {
    forget_gone_windows();
    if (!window_widget(window))
        return;
    if (pointer_.over != window || pointer_.at != at)
        move_to(window, at);
    if (!window_widget(window))
        return;
    // If the move closed the window with the grab, the grab is dropped here and the release goes
    // to the window under the pointer.
    forget_gone_windows();
    const WindowId to = pointer_.grab.value_or(window);
    // The receiver is chosen above, before the grab can end, so the window that took the press
    // also gets the release. With left and right held, releasing left keeps the grab until right
    // is released too.
    pointer_.held &= ~Qt::MouseButtons(button);
    if (pointer_.held == Qt::NoButton)
        pointer_.grab.reset();
    send_button(QEvent::MouseButtonRelease, to, mapped(window, at, to), button, modifiers);
    // As QTest does: a later press is no double click, unless it follows at
    // once.
    if (!pressed_again_at_once)
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    // The grab ended over another window: the pointer leaves the one that
    // held it and enters the one it is over.
    forget_gone_windows();
    if (!pointer_.grab && pointer_.over && window_widget(*pointer_.over))
        cross_to(pointer_.over, pointer_.at);
    settle_and_check_screen("a release", window, at);
}

void User::release_at(WindowId window, QPoint at, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers) {
    release(window, at, button, modifiers, false);
}

void User::click_at(WindowId window, QPoint at, Qt::MouseButton button,
                    Qt::KeyboardModifiers modifiers) {
    // Sent even if the pointer is already there, whereas press_at moves only when it has to.
    move_to(window, at);
    press_at(window, at, button, modifiers);
    // The press may have closed the window.
    release_at(window, at, button, modifiers);
}

void User::scroll_at(WindowId window, QPoint at, int notches) {
    if (!window_widget(window))
        return;
    move_to(window, at);
    // One event per notch, as a mouse wheel sends them.
    const int sign = notches < 0 ? -1 : 1;
    // With -3, three events of -120 are sent; with 0, only the move. The window is looked up
    // before each one, since a notch may close it.
    for (int i = 0; i < std::abs(notches); ++i) {
        if (!window_widget(window))
            return;
        send_wheel(window, at, QPoint(0, sign * notch));
    }
}

// Sends the whole angle in one event, so sideways turns and parts of a notch are possible. The
// unit is an eighth of a degree: 120 is 15 degrees.
void User::wheel_at(WindowId window, QPoint at, QPoint angle) {
    if (!window_widget(window))
        return;
    move_to(window, at);
    if (window_widget(window))
        send_wheel(window, at, angle);
}

void User::send_wheel(WindowId window, QPoint at, QPoint angle) {
    // A wheel turned while a button is held goes to the window holding it.
    forget_gone_windows();
    const WindowId to = pointer_.grab.value_or(window);
    QWindow* handle = window_widget(to)->windowHandle();
    const QPoint local = mapped(window, at, to);
    // The empty pixel delta and the missing scroll phase mark a plain mouse wheel rather than a
    // touchpad.
    QWheelEvent e(QPointF(local), handle->mapToGlobal(QPointF(local)), QPoint(), angle,
                  pointer_.held, QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
    // As the platform's own: only a spontaneous wheel that a widget
    // ignores goes on to its parents (the page scrolls). notify keeps
    // the flag, which sendEvent clears, and passes the filters as well.
    QSpontaneKeyEvent::setSpontaneous(&e);
    QCoreApplication::instance()->notify(handle, &e);
    settle_and_check_screen("a wheel notch", window, at);
}

// False means that no such target is shown. True says only that the events were sent, not that
// anything reacted.
bool User::click(const Target& target, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    const auto place = reach(target, "press");
    if (!place)
        return false;
    click_at(place->window, place->aim(), button, modifiers);
    return true;
}

bool User::double_click(const Target& target) {
    const auto place = reach(target, "double-click");
    if (!place)
        return false;
    // The place is looked up once, so both clicks land on the same point even if the first one
    // changes the layout.
    const QPoint at = place->aim();
    move_to(place->window, at);
    press_at(place->window, at);
    // The second press follows at once: Qt takes it as a double click.
    release(place->window, at, Qt::LeftButton, {}, true);
    press_at(place->window, at);
    release_at(place->window, at);
    return true;
}

bool User::hover(const Target& target) {
    const auto place = reach(target, "point at");
    if (!place)
        return false;
    move_to(place->window, place->aim());
    return true;
}

// Positive notches turn the wheel away from the user, negative ones toward the user.
bool User::scroll(const Target& target, int notches) {
    const auto place = reach(target, "turn the wheel over");
    if (!place)
        return false;
    scroll_at(place->window, place->aim(), notches);
    return true;
}

bool User::type_into(const Target& target, std::string_view text) {
    if (!click(target))
        return false;
    // In a text field this selects the present content, so the first typed character replaces it.
    // With an empty text nothing is typed and the content stays selected.
    key(Qt::Key_A, Qt::ControlModifier);
    type(text);
    return true;
}

std::optional<WindowId> User::key_window() const {
    QWindow* focus = QGuiApplication::focusWindow();
    for (WindowId id : core_.windows())
        if (QWidget* w = window_widget(id); w && focus == w->windowHandle())
            return id;
    // Without a focused window of the program, keys go to the window last pointed at or pressed,
    // and failing that to the first one shown.
    if (last_window_ && window_widget(*last_window_))
        return last_window_;
    for (WindowId id : core_.windows())
        if (window_widget(id))
            return id;
    return std::nullopt;
}

void User::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const auto window = key_window();
    if (!window)
        return;
    // Press and release both go to the window handle, from where Qt passes them to the widget with
    // the focus.
    QTest::keyClick(window_widget(*window)->windowHandle(), key, modifiers);
    settle_and_check_screen("a key", *window, {});
}

void User::type(std::string_view text) {
    const QString chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const QChar c : chars) {
        // Asked again for each character, since one may move the focus or close the window. The
        // rest goes to the new window, or is dropped if none is left.
        const auto window = key_window();
        if (!window)
            return;
        const char ascii = c.toLatin1();
        // Only ASCII has a key to look up. An "é" fits Latin-1 but not this test, so it goes out
        // as Key_unknown and carries its text alone.
        const Qt::Key k =
            c.unicode() < 128 && ascii != 0 ? QTest::asciiToKey(ascii) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window_widget(*window)->windowHandle(), k, QString(c),
                            Qt::NoModifier);
        settle_and_check_screen("a typed character", *window, {});
    }
}

namespace {
// Where an input method sends its events: the object holding the focus.
void send_to_focus(QInputMethodEvent& e) {
    // Without a focus object the event is dropped, yet compose and commit still settle and check.
    if (QObject* focus = QGuiApplication::focusObject())
        QCoreApplication::sendEvent(focus, &e);
}
QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

void User::compose(std::string_view preedit) {
    // The text is only shown as being composed, not entered. Each call replaces the last
    // composition, and an empty one ends it.
    QInputMethodEvent e(qstring(preedit), {});
    send_to_focus(e);
    settle_and_check_screen("a composition", std::nullopt, {});
}

void User::commit(std::string_view text) {
    // The event's own preedit is empty, so a commit also clears the composition shown so far.
    QInputMethodEvent e;
    e.setCommitString(qstring(text));
    send_to_focus(e);
    settle_and_check_screen("a committed text", std::nullopt, {});
}

} // namespace ui::testing
