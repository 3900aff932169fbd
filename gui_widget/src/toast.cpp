#include "gui_widget/toast.h"

#include <algorithm>

namespace gui_widget {

bool toast_layer_draws_same(const ToastLayerRecord& a, const ToastLayerRecord& b) {
    // Only an empty layer: cards take their time from the frame each record
    // brings (a card waiting for room starts afresh at it).
    return a.cards.empty() && b.cards.empty() && a.bottom_offset == b.bottom_offset &&
           a.top_offset == b.top_offset && a.foot_height == b.foot_height;
}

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

namespace {

// The space between cards, and between a card and a window edge or a dialog.
constexpr double toast_gap = 20;

struct Span {
    double top = 0;
    double bottom = 0;
};

// The heights the dialogs take in the cards' column, with the gap around
// them, merged and top first.
std::vector<Span> blocked_spans(const std::vector<Box>& dialogs) {
    const double left = toast_gap;
    const double right = toast_gap + toast_card_width;
    std::vector<Span> spans;
    for (const Box& d : dialogs)
        if (d.w > 0 && d.h > 0 && d.x < right + toast_gap && d.right() > left - toast_gap)
            spans.push_back({d.y - toast_gap, d.bottom() + toast_gap});
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.top < b.top; });
    std::vector<Span> merged;
    for (const Span& s : spans) {
        if (!merged.empty() && s.top <= merged.back().bottom)
            merged.back().bottom = std::max(merged.back().bottom, s.bottom);
        else
            merged.push_back(s);
    }
    return merged;
}

} // namespace

std::vector<std::optional<double>> toast_card_tops(const std::vector<double>& heights, Size window,
                                                   double bottom_offset,
                                                   const std::vector<Box>& dialogs,
                                                   double top_offset, double foot_height) {
    const std::vector<Span> blocked = blocked_spans(dialogs);
    std::vector<std::optional<double>> tops(heights.size());
    const double lowest = window.h - bottom_offset;
    // Upwards from the usual place, stepping over the dialogs. Once a card
    // has stepped over one, it and every card above it keep clear of the
    // window's head.
    double bottom = lowest;
    bool moved = false;
    std::size_t i = 0;
    for (; i < heights.size(); ++i) {
        double top = bottom - heights[i];
        for (auto s = blocked.rbegin(); s != blocked.rend(); ++s)
            if (s->top < bottom && s->bottom > top) {
                bottom = std::min(bottom, s->top);
                top = bottom - heights[i];
                moved = true;
            }
        if (top < (moved ? top_offset : 0))
            break;
        tops[i] = top;
        bottom = top - toast_gap;
    }
    if (i == heights.size() || blocked.empty())
        return tops;
    // Downwards from under the lowest dialog and the cards already there.
    double top = std::max(blocked.back().bottom, top_offset);
    for (std::size_t k = 0; k < i; ++k)
        if (tops[k] && *tops[k] >= blocked.back().bottom)
            top = std::max(top, *tops[k] + heights[k] + toast_gap);
    for (; i < heights.size(); ++i) {
        if (top + heights[i] > window.h - foot_height)
            break;
        tops[i] = top;
        top += heights[i] + toast_gap;
    }
    return tops;
}

void toast_layer_layout(ToastLayerState& state, const ToastLayerRecord& record, Size window,
                        const ui::TextMeasurer& measurer, const std::vector<Box>& dialogs) {
    const std::size_t n = paired_count(state, record);
    state.layouts.clear();
    state.waiting.clear();
    std::vector<ToastCardLayout> cards;
    std::vector<double> heights;
    // A card's content keeps a gap from the window's right edge as the card
    // does from its left: a window narrower than a card still shows its
    // whole text and its close glyph.
    const Size room{std::max(0.0, window.w - 2 * toast_gap), window.h};
    for (std::size_t i = 0; i < n; ++i) {
        cards.push_back(toast_card_layout(state.cards[i], record.cards[i].card, room, measurer));
        heights.push_back(cards.back().card.h);
    }
    const auto tops = toast_card_tops(heights, window, record.bottom_offset, dialogs,
                                      record.top_offset, record.foot_height);
    for (std::size_t i = 0; i < n; ++i) {
        state.layouts.push_back(cards[i].translated(toast_gap, tops[i].value_or(0)));
        state.waiting.push_back(!tops[i]);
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
    // A waiting card starts afresh, and its time with it, once it is shown;
    // the layer looks for room again a little later.
    bool any_waiting = false;
    for (std::size_t i = 0; i < state.waiting.size() && i < paired_count(state, record); ++i)
        if (state.waiting[i] && state.timers[i].started) {
            state.timers[i].started = now;
            state.cards[i] = toast_card_state(record.cards[i].card, now);
            any_waiting = true;
        }
    if (const auto* frame = std::get_if<FrameEvent>(&event)) {
        r = toast_timers_expire(state, record, frame->at, now);
        if (any_waiting)
            r.redraw.at_instant(frame->at + std::chrono::milliseconds(100));
    }
    // A card not laid out yet still sees frames (its clock), but nothing
    // can be over it.
    const std::size_t n = paired_count(state, record);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < state.waiting.size() && state.waiting[i])
            continue;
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

bool toast_card_shown(const ToastLayerState& state, std::size_t i) {
    return i < state.layouts.size() && !(i < state.waiting.size() && state.waiting[i]);
}

PointerShape toast_layer_pointer(const ToastLayerState& state, const Cursor& cursor) {
    PointerShape best = PointerShape::None;
    for (std::size_t i = 0; i < state.layouts.size(); ++i)
        if (toast_card_shown(state, i))
            best = std::max(best, toast_card_pointer(state.layouts[i], cursor));
    return best;
}

PaintList toast_layer_paint(const ToastLayerState& state, ui::Color text_color) {
    PaintList out;
    const std::size_t n = std::min(state.cards.size(), state.layouts.size());
    for (std::size_t i = 0; i < n; ++i)
        if (toast_card_shown(state, i))
            toast_card_paint(out, state.cards[i], state.layouts[i], text_color);
    return out;
}

} // namespace gui_widget
