/*
 * Connects the chart to the widget shell. Window events are turned into chart events, chart_update
 * applies them to the store using the latest layout, and lay_out then recomputes the geometry and
 * works out which areas need repainting. Changes that the application has to carry out are
 * announced through on_view_change, with size_reported_ remembering a new plot size until that
 * message has been considered. Drawing uses the layout computed last, so an arrangement has to
 * come before events and painting.
 */
#include "gui/widget/chart/chart_widget.h"

#include "base/overloaded.h"

#include <QPainter>
#include <algorithm>
#include <variant>

namespace merovane::chart {

namespace {

PlotPoint plot_point(ui::Point p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

} // namespace

ui::SizeHint ChartCore::size_hint(const Record& record, const ui::MeasureContext& measure) const {
    // The plot keeps 100 px of height below the control however little room
    // there is; the width may shrink to the margins.
    const float ch = record.options_control ? static_cast<float>(measure.nested.height) : 0.0F;
    // Zero available space makes chart_layout return its minimum, which still includes the height
    // of the options control.
    const ChartLayout smallest = chart_layout(0.0F, 0.0F, record.padding, false, 0.0F, ch);
    return {{smallest.width, smallest.height}, ui::Length::fill(), ui::Length::fill()};
}

ui::Arranged ChartCore::arrange(const Record& record, const ui::Arrangement& arrangement) {
    arrangement_ = arrangement;
    ui::Arranged out;
    // Has to run before layout_ is read below, as it computes the control's rectangle and may set
    // size_reported_.
    out.damage = lay_out(record);
    const LayoutRect& c = layout_.options_control;
    out.nested = {c.x, c.y, c.width, c.height};
    // A new plot size is the application's to apply (the grid's density and
    // the paths follow it): the update that follows this message does.
    if (size_reported_ && record.on_view_change)
        out.messages.push_back(record.on_view_change());
    size_reported_ = false;
    return out;
}

// Recomputes layout_ from the stored arrangement and returns the damage. Without a store it leaves
// layout_ as it was and asks for a full repaint. Both arrange and the event paths use it, so it
// relies on arrangement_ holding the latest sizes.
ui::Damage ChartCore::lay_out(const Record& record) {
    if (!record.store)
        return ui::Damage::all();
    const auto max_w = static_cast<float>(arrangement_.size.width);
    const auto max_h = static_cast<float>(arrangement_.size.height);
    bool show_phase = false;
    {
        // Only the flag is copied out, so that this borrow has ended before the store is handed to
        // the calls further down.
        auto state = record.store->state.borrow();
        show_phase = state->show_phase;
    }
    float cw = 0.0F;
    float ch = 0.0F;
    if (record.options_control) {
        // The control gets its wanted width at most, and less when the chart is too narrow for it.
        // Without a control both sizes stay 0.
        cw = std::min(static_cast<float>(arrangement_.nested.width),
                      options_control_max_width(max_w, record.padding, show_phase));
        ch = static_cast<float>(arrangement_.nested.height);
    }
    layout_ = chart_layout(max_w, max_h, record.padding, show_phase, cw, ch);
    {
        auto pointer = record.store->pointer.borrow_mut();
        const std::pair<float, float> size{layout_.plot_area.width, layout_.plot_area.height};
        // An empty plot_size also differs from the size, so the first layout counts as a change.
        // The size is only recorded here; apply_chart_requests puts it into the state.
        if (pointer->plot_size != size) {
            pointer->plot_size = size;
            size_reported_ = true;
        }
    }
    (void)follow_chart_view(*record.store, layout_);
    return chart_damage(*record.store, cache_, layout_, record.text, arrangement_.scale);
}
// Whole damage takes precedence over the list of areas, which is then not looked at.
void ChartCore::report(const ui::Damage& damage, ui::Shell& shell) const {
    if (damage.whole) {
        shell.redraw();
        return;
    }
    for (const ui::Rect& area : damage.areas)
        shell.redraw_area(area);
}

void ChartCore::handle(const ChartEvent& event, const Record& record, ui::Shell& shell) {
    if (!record.store)
        return;
    // Positions are interpreted against the layout from before this event, which is the one
    // lay_out last produced.
    const ChartReaction reaction =
        chart_update(*record.store, layout_, event, shell.nested_layer_open());
    if (reaction.captured)
        shell.capture();
    {
        // The cursor is read back after chart_update, so a press that starts a drag changes it at
        // once and a release restores it. The scope ends the borrow before lay_out borrows the
        // pointer record for writing.
        auto pointer = record.store->pointer.borrow();
        shell.set_cursor(pointer->interaction == ChartInteraction::Dragging
                             ? ui::CursorShape::Grabbing
                             : ui::CursorShape::None);
    }
    if (reaction.redraw)
        report(lay_out(record), shell);
    // What the widget asked for (a view, an emphasis) is shown by the trace
    // refresh after the update this message brings, which evaluates the
    // rows on the new view's grid and builds their paths once.
    if ((reaction.asked || size_reported_) && record.on_view_change)
        shell.publish(record.on_view_change());
    // Cleared even when no callback is set, so an old size change is not announced later. A
    // request and a new size in the same event share one message.
    size_reported_ = false;
}

void ChartCore::update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell) {
    // Read once, so the event carries a single time whichever branch handles it.
    const auto now = shell.now();
    std::visit(
        base::Overloaded{
            [&](const ui::event::PointerPressed& e) {
                if (e.button == ui::PointerButton::Left)
                    handle({ChartEventKind::LeftPressed, plot_point(e.position), 0.0, true, now},
                           record, shell);
            },
            [&](const ui::event::PointerReleased& e) {
                if (e.button == ui::PointerButton::Left)
                    handle({ChartEventKind::LeftReleased, plot_point(e.position), 0.0, true, now},
                           record, shell);
            },
            [&](const ui::event::PointerMoved& e) {
                handle({ChartEventKind::PointerMoved, plot_point(e.position), 0.0, true, now},
                       record, shell);
            },
            [&](const ui::event::PointerLeft&) {
                // Leaving is passed on as a move without a position.
                handle({ChartEventKind::PointerMoved, std::nullopt, 0.0, true, now}, record, shell);
            },
            [&](const ui::event::WheelScrolled& e) {
                ChartEvent wheel{ChartEventKind::Wheel, plot_point(e.position), 0.0, true, now};
                if (e.in_lines) {
                    wheel.wheel_dy = e.dy;
                } else {
                    // Scrolling that is not counted in lines is converted through the shell's
                    // scale before it reaches the chart.
                    wheel.wheel_in_lines = false;
                    wheel.wheel_dy = shell.scale().view(e.dy);
                }
                handle(wheel, record, shell);
            },
            [&](const ui::event::WindowUnfocused&) {
                handle({ChartEventKind::WindowUnfocused, std::nullopt, 0.0, true, now}, record,
                       shell);
            },
            [](const auto&) {},
        },
        event);
}

void ChartCore::nested_message(std::any message, const Record& record, ui::Shell& shell) {
    // The pointer form of any_cast gives null for a message of another type, which is then ignored
    // instead of throwing.
    const auto* event = std::any_cast<ChartOptionsEvent>(&message);
    if (!event || !record.store)
        return;
    if (event->kind == ChartOptionsEventKind::ResetView) {
        // A view reset is handled here and not forwarded through on_options_event. When
        // reset_chart_view returns false, nothing is repainted or published.
        if (reset_chart_view(*record.store)) {
            report(lay_out(record), shell);
            if (record.on_view_change)
                shell.publish(record.on_view_change());
            size_reported_ = false;
        }
        return;
    }
    if (record.on_options_event)
        shell.publish(record.on_options_event(*event));
}

void ChartCore::draw(QPainter& p, const Record& record, const ui::DrawState& state) {
    if (!record.store)
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    if (state.uncached) {
        // A reference picture: drawn from nothing, keeping the layers the
        // screen was painted from as they are.
        ChartPaintCache fresh;
        paint_chart(p, *record.store, fresh, layout_, record.text, state.scale);
        return;
    }
    paint_chart(p, *record.store, cache_, layout_, record.text, state.scale);
}

} // namespace merovane::chart
