#include "gui_widget/text_input_widget.h"

#include "gui_widget/qt_paint.h"
#include "ui/focus_ring.h"

#include <QPainter>

namespace gui_widget {

TextInputLayout TextInputCore::layout_for(const Record& record, ui::Size size) {
    return layout_text_input(record, tree, shaper ? *shaper : qt_paragraph_shaper(), defaults,
                             size.width, size.height);
}

void TextInputCore::update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell) {
    // Reached by Tab, the field is ready to type over, as a desktop field
    // (a click places the caret right after).
    if (const auto* g = std::get_if<ui::event::FocusGained>(&event);
        g && g->by_user && !tree.state.is_focused() && record.on_input) {
        TextInput working = record;
        if (pending_)
            working.value = *pending_;
        const TextInputLayout layout = layout_for(working, shell.bounds());
        const ui::TimePoint now = shell.now();
        tree.state.focus = FocusRecord{now, now, true};
        tree.state.cursor = TextCursor::selection(0, working.value.len());
        // The input method follows the caret from the first key.
        Shell frame;
        update_text_input(tree, working, layout, event::RedrawRequested{now}, pointer, now,
                          shaper ? *shaper : qt_paragraph_shaper(), defaults, frame);
        Shell requests;
        requests.ime = frame.ime;
        requests.request_redraw();
        requests.request_redraw_at(next_blink_toggle(*tree.state.focus, now));
        forward(requests, shell);
        return;
    }
    const auto e = translate(event, pointer);
    if (!e)
        return;
    TextInput working = record;
    if (pending_)
        working.value = *pending_;
    const TextInputLayout layout = layout_for(working, shell.bounds());
    Shell requests;
    const bool was_focused = tree.state.is_focused();
    // Tab leaves the field and goes on along the focus chain (what was
    // typed is already published).
    const auto* key = std::get_if<event::KeyPressed>(&*e);
    const bool tabbing_out = key && key->named == ui::NamedKey::Tab && was_focused;
    if (tabbing_out) {
        if (working.on_unfocus.has_value())
            requests.publish(working.on_unfocus);
        tree.state.focus.reset();
    } else {
        const Value before = working.value;
        const TextCursor cursor_before = tree.state.cursor;
        update_text_input(tree, working, layout, *e, pointer, shell.now(),
                          shaper ? *shaper : qt_paragraph_shaper(), defaults, requests);
        if (!requests.messages.empty() && !(working.value == before)) {
            if (unanswered_.empty())
                unanswered_.push_back({before, cursor_before});
            unanswered_.push_back({working.value, tree.state.cursor});
        }
    }
    if (!(working.value == record.value) || pending_)
        pending_ = working.value;
    if (tree.state.is_focused() && !was_focused) {
        shell.request_focus();
        // The caret blinks from now on.
        requests.request_redraw_at(next_blink_toggle(*tree.state.focus, shell.now()));
    } else if (!tree.state.is_focused() && was_focused) {
        // Tab moves the focus on itself; releasing it first would restart
        // the chain at the window's first control.
        if (!tabbing_out)
            shell.release_focus();
        shell.set_ime(std::nullopt);
        requests.request_redraw();
    }
    if (tree.state.focus && !std::holds_alternative<event::RedrawRequested>(*e)) {
        // The input method follows the caret at once, not at the next frame.
        Shell frame;
        update_text_input(tree, working, layout, event::RedrawRequested{shell.now()}, pointer,
                          shell.now(), shaper ? *shaper : qt_paragraph_shaper(), defaults, frame);
        requests.ime = frame.ime;
        requests.request_redraw_at(next_blink_toggle(*tree.state.focus, shell.now()));
    }
    shell.set_cursor(text_input_pointer(working, layout, pointer));
    forward(requests, shell);
}

void TextInputCore::draw(QPainter& painter, const Record& record, const ui::DrawState& state) {
    TextInput working = record;
    if (pending_)
        working.value = *pending_;
    const TextInputLayout layout = layout_for(working, state.size);
    if (tree.state.focus)
        tree.state.focus->now = state.now;
    // The status is the one drawn; later events redraw when theirs differs.
    Shell ignored;
    update_text_input(tree, working, layout, event::RedrawRequested{state.now}, pointer, state.now,
                      shaper ? *shaper : qt_paragraph_shaper(), defaults, ignored);
    paint(painter, draw_text_input(tree, working, layout, Theme::dark()));
    if (state.focus_visible)
        ui::paint_focus_ring(painter, QRectF(0, 0, state.size.width, state.size.height), 1.0);
}

ui::SizeHint TextInputCore::size_hint(const Record& record, const ui::MeasureContext& measure) {
    // Called for every record the view brings: the application's text is
    // the truth again. Where it is one the field held since the last
    // answer, the cursor goes back to where it stood with that text (the
    // latest such); a text of the application's own keeps the cursor,
    // clamped at use.
    pending_.reset();
    for (auto it = unanswered_.rbegin(); it != unanswered_.rend(); ++it)
        if (it->value == record.value) {
            tree.state.cursor = it->cursor;
            break;
        }
    unanswered_.clear();
    defaults.size = measure.text_size;
    const double h = text_input_height(record, defaults);
    const double w = record.width.kind == ui::Length::Kind::Fixed ? record.width.value : 120.0;
    return {{w, h}, record.width, ui::Length::shrink()};
}

} // namespace gui_widget
