/*
 * Fits the spin box logic into the ui framework. update translates an event, runs update_spin_box
 * on a copy of the record and forwards the requests; draw does the same with a redraw event and
 * then paints. Because the record changes only when a new view is built, the edited model waits in
 * pending_ and takes precedence over the record until size_hint drops it.
 */
#include "gui_widget/spin_box_widget.h"

#include "gui_widget/qt_paint.h"
#include "ui/focus_ring.h"

#include <QPainter>

namespace gui_widget {

SpinBoxLayout SpinBoxCore::layout_for(const Record& record, ui::Size size) {
    return layout_spin_box(record, tree, shaper ? *shaper : qt_paragraph_shaper(), defaults,
                           size.width, size.height);
}

void SpinBoxCore::update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell) {
    reset_spin_box_state(tree.state, record.model.fraction_digits());
    // Reached by Tab, the field is ready to type over, as a desktop field.
    if (const auto* g = std::get_if<ui::event::FocusGained>(&event);
        g && g->by_user && !tree.state.is_focused()) {
        const ui::TimePoint now = shell.now();
        // Focus gained by the user selects the whole text, taking a pending edit before the
        // record, and starts the blink at the current time. The branch returns before any
        // translation, so no message is published.
        tree.state.focus = FocusRecord{now, now, true};
        const std::size_t len = (pending_ ? *pending_ : record.model).text().len();
        tree.state.cursor = TextCursor::selection(0, len);
        shell.redraw();
        shell.redraw_at(next_blink_toggle(*tree.state.focus, now));
        return;
    }
    const auto e = translate(event, pointer);
    if (!e)
        return;
    // The record is const, so the logic edits a copy. Starting from pending_ lets a second event
    // build on the first before a new record arrives.
    ManagedSpinBox working = record;
    if (pending_)
        working.model = *pending_;
    const SpinBoxLayout layout = layout_for(working, shell.bounds());
    Shell requests;
    const bool was_focused = tree.state.is_focused();
    // Tab leaves a focused field as Enter does (the number typed is
    // committed) and goes on along the focus chain.
    const auto* key = std::get_if<event::KeyPressed>(&*e);
    const bool tabbing_out = key && key->named == ui::NamedKey::Tab && was_focused;
    if (tabbing_out) {
        // The text is cleared as well, so the key can act only through its name and types nothing
        // into the field.
        event::KeyPressed enter = *key;
        enter.named = ui::NamedKey::Enter;
        enter.text.clear();
        update_spin_box(tree, working, layout, enter, pointer, shell.now(),
                        shaper ? *shaper : qt_paragraph_shaper(), defaults, requests);
        // Handling Enter may have captured the event; the Tab must not be reported as used, or it
        // could not move the focus on.
        requests.captured = false;
    } else {
        update_spin_box(tree, working, layout, *e, pointer, shell.now(),
                        shaper ? *shaper : qt_paragraph_shaper(), defaults, requests);
    }
    // The first published message starts the pending model, and from then on it follows the result
    // of every event.
    if (!requests.messages.empty() || pending_)
        pending_ = working.model;
    // The logic changes the focus only in its own state, so the framework is told here by
    // comparing before and after.
    if (tree.state.is_focused() && !was_focused) {
        shell.request_focus();
        shell.set_ime(std::nullopt); // numbers take no composition
    } else if (!tree.state.is_focused() && was_focused && !tabbing_out) {
        // Tab moves the focus on itself; releasing it first would restart
        // the chain at the window's first control.
        shell.release_focus();
    }
    if (tree.state.focus && !std::holds_alternative<event::RedrawRequested>(*e))
        requests.request_redraw_at(next_blink_toggle(*tree.state.focus, shell.now()));
    // A captured event or a message may have changed what is shown.
    if (requests.captured || !requests.messages.empty())
        requests.request_redraw();
    shell.set_cursor(spin_box_pointer(working, layout, pointer));
    forward(requests, shell);
}

void SpinBoxCore::draw(QPainter& painter, const Record& record, const ui::DrawState& state) {
    reset_spin_box_state(tree.state, record.model.fraction_digits());
    ManagedSpinBox working = record;
    if (pending_)
        working.model = *pending_;
    const SpinBoxLayout layout = layout_for(working, state.size);
    Shell ignored;
    // Brings blink time and status up to this frame before painting. Requests raised here go into
    // a Shell that is thrown away, so drawing publishes nothing.
    update_spin_box(tree, working, layout, event::RedrawRequested{state.now}, pointer, state.now,
                    shaper ? *shaper : qt_paragraph_shaper(), defaults, ignored);
    paint(painter, draw_spin_box(tree, working, layout, Theme::dark(), state.scale));
    if (state.focus_visible)
        ui::paint_focus_ring(painter, QRectF(0, 0, state.size.width, state.size.height), 1.0);
}

ui::SizeHint SpinBoxCore::size_hint(const Record& record, const ui::MeasureContext& measure) {
    // A new record has arrived, so it takes over from the pending model.
    pending_.reset();
    // A state made for another precision is not inherited.
    reset_spin_box_state(tree.state, record.model.fraction_digits());
    // The measured text size is stored because later layouts in update and draw read it from
    // defaults.
    defaults.size = measure.text_size;
    return {{60, spin_box_height(defaults)}, ui::Length::fill(), ui::Length::shrink()};
}

} // namespace gui_widget
