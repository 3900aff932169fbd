// Keeps the widgets' hover true to where the pointer rests. Qt tells enter
// and leave only as the pointer moves, so when the layout moves under a
// still pointer (a relayout, a zoom, a scroll, a layer shown or hidden) the
// widget that slid away keeps its hover look and its tooltip shows, and the
// one that slid under the pointer does not know. Once such a change is done
// (the events queued then have run), the follower sends the pointer's window
// a move of no distance: Qt derives enter and leave from it as from any
// move, and the move itself reaches no widget, so nothing takes it for the
// pointer moving (a list opened from the keyboard keeps its entry).
//
// A widget whose hover moves it from under the pointer and back (a view
// that lays out otherwise while its area is hovered) would have the follow
// go on forever: after a number of follows that each moved the hover,
// the follower waits until the user acts again.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QEvent;
class QMouseEvent;
class QWindow;

namespace ui::detail {

// Must be used on the GUI thread.
class PointerFollower {
public:
    // `context` carries the queued follow; the follower must outlive it or
    // be destroyed with it.
    explicit PointerFollower(QObject* context) : context_(context) {}
    PointerFollower(const PointerFollower&) = delete;
    PointerFollower& operator=(const PointerFollower&) = delete;

    // A pointer event or the pointer leaving, at `window` (a top-level
    // widget), as the platform delivered it to the window.
    void pointer_event(QWidget& window, const QEvent& event);
    // Something may have moved under the pointer: follows once the events
    // queued now have run.
    void layout_changed();
    // Qt told a widget the pointer entered or left it during the follow's
    // move.
    void crossed() { crossed_ = true; }
    // Whether the follower is sending its move: what is delivered now
    // comes from it, not from the pointer.
    [[nodiscard]] bool following() const { return following_; }

private:
    void post();
    void follow();
    void send(QWindow* handle, QEvent& event);

    QObject* context_;
    QPointer<QWidget> window_; // the window the pointer is over, if any
    QPoint at_;                // there, in the window's pixels
    bool held_ = false;        // a button is held: Qt keeps its grab until the release
    bool posted_ = false;
    bool following_ = false;
    bool crossed_ = false;
    // Follows that moved the hover since the user last acted.
    int crossings_ = 0;
};

} // namespace ui::detail
