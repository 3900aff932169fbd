#include "gui_widget/spin_box_widget.h"

#include "gui_widget/qt_paint.h"

#include <QPainter>

namespace gui_widget {

SpinBoxLayout SpinBoxCore::layout_for(const Record& record, ui::Size size) {
    return layout_spin_box(record, tree, shaper ? *shaper : qt_paragraph_shaper(), defaults,
                           size.width, size.height);
}

void SpinBoxCore::update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell) {
    const auto e = translate(event, pointer);
    if (!e)
        return;
    reset_spin_box_state(tree.state, record.model.fraction_digits());
    ManagedSpinBox working = record;
    if (pending_)
        working.model = *pending_;
    const SpinBoxLayout layout = layout_for(working, shell.bounds());
    Shell requests;
    const bool was_focused = tree.state.is_focused();
    if (const auto* k = std::get_if<event::KeyPressed>(&*e);
        k && k->named == ui::NamedKey::Tab && was_focused)
        requests.capture();
    update_spin_box(tree, working, layout, *e, pointer, shell.now(),
                    shaper ? *shaper : qt_paragraph_shaper(), defaults, requests);
    if (!requests.messages.empty() || pending_)
        pending_ = working.model;
    if (tree.state.is_focused() && !was_focused) {
        shell.request_focus();
        shell.set_ime(std::nullopt); // numbers take no composition
    }
    else if (!tree.state.is_focused() && was_focused)
        shell.release_focus();
    if (tree.state.focus && !std::holds_alternative<event::RedrawRequested>(*e))
        requests.request_redraw_at(next_blink_toggle(*tree.state.focus, shell.now()));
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
    update_spin_box(tree, working, layout, event::RedrawRequested{state.now}, pointer, state.now,
                    shaper ? *shaper : qt_paragraph_shaper(), defaults, ignored);
    paint(painter, draw_spin_box(tree, working, layout, Theme::dark(), state.scale.factor()));
}

ui::SizeHint SpinBoxCore::size_hint(const Record& record, const ui::MeasureContext& measure) {
    pending_.reset();
    // A state made for another precision is not inherited.
    reset_spin_box_state(tree.state, record.model.fraction_digits());
    defaults.size = measure.text_size;
    return {{60, spin_box_height(defaults)}, ui::Length::fill(), ui::Length::shrink()};
}

} // namespace gui_widget
