#include "gui_widget/toast.h"

#include <algorithm>

namespace gui_widget {

namespace {

std::size_t paired_count(const ToastLayerState& state, const ToastLayerRecord& record) {
    return std::min({record.cards.size(), state.cards.size(), state.timers.size()});
}

} // namespace

ToastEntry toast_entry(const ToastId& id, std::string text, std::optional<ui::Duration> timeout,
                       const std::function<std::any(const ToastId&)>& on_close) {
    ToastEntry e;
    e.id = id;
    e.card.text = std::move(text);
    e.card.timeout = effective_toast_timeout(timeout);
    if (on_close)
        e.card.close_message = on_close(id);
    return e;
}

void toast_layer_diff(ToastLayerState& state, const ToastLayerRecord& record, ui::TimePoint now) {
    auto listed = [&](const ToastId& id) {
        return std::any_of(record.cards.begin(), record.cards.end(),
                           [&](const ToastEntry& e) { return e.id == id; });
    };
    std::vector<ToastTimer> timers;
    std::vector<ToastCardState> cards;
    for (std::size_t i = 0; i < state.timers.size(); ++i) {
        const ToastTimer& t = state.timers[i];
        if (!t.started || !listed(t.id))
            continue;
        timers.push_back(t);
        if (i < state.cards.size())
            cards.push_back(std::move(state.cards[i]));
    }
    for (const ToastEntry& e : record.cards) {
        const bool known = std::any_of(timers.begin(), timers.end(),
                                       [&](const ToastTimer& t) { return t.id == e.id; });
        if (known)
            continue;
        timers.push_back({now, e.id, std::max(e.card.timeout, toast_min_timeout)});
        cards.push_back(toast_card_state(e.card, now));
    }
    state.timers = std::move(timers);
    state.cards = std::move(cards);
}

void toast_layer_layout(ToastLayerState& state, const ToastLayerRecord& record, Size window,
                        const ui::TextMeasurer& measurer) {
    const std::size_t n = paired_count(state, record);
    state.layouts.clear();
    double y = window.h - record.bottom_offset;
    for (std::size_t i = 0; i < n; ++i) {
        const ToastCardLayout l =
            toast_card_layout(state.cards[i], record.cards[i].card, window, measurer);
        const double h = l.card.h;
        state.layouts.push_back(l.translated(20, y - h));
        y -= h + 20;
    }
}

Reaction toast_timers_expire(ToastLayerState& state, const ToastLayerRecord& record,
                             ui::TimePoint frame_at, ui::TimePoint now) {
    Reaction r;
    for (ToastTimer& t : state.timers) {
        if (!t.started)
            continue;
        const ui::Duration elapsed = std::max(ui::Duration::zero(), now - *t.started);
        const ui::Duration remaining = std::max(ui::Duration::zero(), t.timeout - elapsed);
        if (remaining == ui::Duration::zero()) {
            t.started.reset();
            if (record.on_close)
                r.publish(record.on_close(t.id));
        } else {
            r.redraw.at_instant(frame_at + remaining);
        }
    }
    return r;
}

Reaction toast_layer_update(ToastLayerState& state, const ToastLayerRecord& record,
                            const CoreEvent& event, const Cursor& cursor, ui::TimePoint now) {
    Reaction r;
    if (const auto* frame = std::get_if<FrameEvent>(&event))
        r = toast_timers_expire(state, record, frame->at, now);
    // A card not laid out yet still sees frames (its clock), but nothing
    // can be over it.
    const std::size_t n = paired_count(state, record);
    for (std::size_t i = 0; i < n; ++i) {
        const ToastCardLayout layout =
            i < state.layouts.size() ? state.layouts[i] : ToastCardLayout{};
        Reaction card =
            toast_card_update(state.cards[i], record.cards[i].card, layout, event, cursor);
        if (!card.published.empty())
            state.timers[i].started.reset();
        r.merge(std::move(card));
    }
    return r;
}

PointerShape toast_layer_pointer(const ToastLayerState& state, const Cursor& cursor) {
    PointerShape best = PointerShape::None;
    for (const ToastCardLayout& l : state.layouts)
        best = std::max(best, toast_card_pointer(l, cursor));
    return best;
}

PaintList toast_layer_paint(const ToastLayerState& state, ui::Color text_color) {
    PaintList out;
    const std::size_t n = std::min(state.cards.size(), state.layouts.size());
    for (std::size_t i = 0; i < n; ++i)
        toast_card_paint(out, state.cards[i], state.layouts[i], text_color);
    return out;
}

} // namespace gui_widget
