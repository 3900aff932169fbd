/*
 * Times, lays out and paints a single toast card and answers frame and pointer events for it.
 * toast_card_state sets up three time spans from one start time; frame events then move the clock
 * kept in the state, and the layout reads that clock for the sideways slide and the length of the
 * strip. Layout has to run before painting and hit testing, because it refreshes the glyph and
 * wrapped lines held in the state and yields the boxes that both use.
 */
#include "gui_widget/toast_card.h"

#include "non_negative.h"

#include <cmath>

namespace gui_widget {

namespace {

constexpr ui::Duration one_second = std::chrono::seconds(1);
constexpr double message_size = 14;
constexpr double glyph_size = 15;
constexpr double line_factor = 1.3;
constexpr double strip_height = 5;
const ui::Color card_fill = ui::Color::rgb8(68, 68, 68);
const ui::Color card_border = ui::Color::rgb8(153, 153, 153);

} // namespace

ui::Duration effective_toast_timeout(std::optional<ui::Duration> timeout) {
    return std::max(timeout.value_or(toast_default_timeout), toast_min_timeout);
}

// A time before start counts as zero elapsed, so an animation whose start lies ahead already
// reports running, with a progress of 0. toast_card_offset and toast_card_update both meet this
// case with slide_out.
bool CardAnimation::running(ui::TimePoint t) const {
    const ui::Duration elapsed = std::max(ui::Duration::zero(), t - start);
    return elapsed < duration;
}

double CardAnimation::progress(ui::TimePoint t) const {
    const ui::Duration elapsed = std::max(ui::Duration::zero(), t - start);
    // Returning here also keeps a zero duration out of the division below.
    if (elapsed >= duration)
        return 1.0;
    return std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(duration);
}

// Rises fast and then levels off: 0 gives 0, 0.1 gives 0.5 and 0.5 gives about 0.97. The formula
// alone stays just short of 1 at the end, so that value is pinned.
double ease_out_expo(double p) {
    return p >= 1.0 ? 1.0 : 1.0 - std::exp2(-10.0 * p);
}

ui::FontSpec toast_message_font() {
    return {"", message_size, false};
}
ui::FontSpec toast_glyph_font() {
    return {"", glyph_size, false};
}

ToastCardState toast_card_state(const ToastCardRecord& record, ui::TimePoint now) {
    // The minimum is applied here too, so a record not filled through effective_toast_timeout
    // still gets it. With a timeout of 5 s the card slides in from 0 to 1 s, the strip fills from
    // 0 to 4 s, and the card slides out from 4 to 5 s.
    const ui::Duration timeout = std::max(record.timeout, toast_min_timeout);
    ToastCardState s;
    s.progress = {now, timeout - one_second};
    s.slide_in = {now, one_second};
    s.slide_out = {now + timeout - one_second, one_second};
    s.now = now;
    return s;
}

double toast_card_offset(const ToastCardState& s) {
    // slide_in must be tested first, as slide_out counts as running before its start. Between the
    // two slides the second branch is taken with progress 0, which leaves the card in place.
    if (s.slide_in.running(s.now))
        return -toast_slide_distance * (1.0 - ease_out_expo(s.slide_in.progress(s.now)));
    if (s.slide_out.running(s.now))
        return -toast_slide_distance * ease_out_expo(s.slide_out.progress(s.now));
    return 0.0;
}

double toast_card_strip_fraction(const ToastCardState& s) {
    return s.progress.progress(s.now);
}

ToastCardLayout ToastCardLayout::translated(double dx, double dy) const {
    ToastCardLayout l = *this;
    for (Box* r : {&l.card, &l.message_box, &l.close_box, &l.glyph, &l.strip})
        *r = r->translated(dx, dy);
    return l;
}

ToastCardLayout toast_card_layout(ToastCardState& state, const ToastCardRecord& record, Size window,
                                  const ui::TextMeasurer& measurer) {
    // The content follows the window when it is narrower than the card; the
    // card itself keeps its width.
    const double a = std::min(window.w, toast_card_width);
    const double inner_w = non_negative(a - 20);
    const double inner_h = non_negative(window.h - 40);

    state.glyph.refresh("x", toast_glyph_font(), LineHeightSpec::relative(line_factor), measurer);
    // When room is short the glyph shrinks before its padding does: an inner_w of 20 and a glyph
    // 30 wide give gw 14 and bw 20.
    const double gw = std::min(state.glyph.width(), non_negative(inner_w - 6));
    const double gh = std::min(state.glyph.height(), non_negative(inner_h - 6));
    const double bw = gw + std::min(6.0, non_negative(inner_w - gw));
    const double bh = gh + std::min(6.0, non_negative(inner_h - gh));

    // The message gets what the close box and a gap of 10 leave over: with a at 200 and bw at 14,
    // inner_w is 180 and msg_w 156.
    const double msg_w = non_negative(inner_w - bw - 10);
    const double msg_max_h = non_negative(inner_h - bh);
    // Wrapping depends on the text and width, so the lines are kept until one of them changes; a
    // layout made only for a new slide position reuses them.
    if (state.wrapped_text != record.text || state.wrapped_width != msg_w) {
        state.lines = wrap_text(record.text, toast_message_font(), msg_w, measurer);
        state.wrapped_text = record.text;
        state.wrapped_width = msg_w;
    }
    const double line_h = line_factor * message_size;
    const double msg_h = std::min(static_cast<double>(state.lines.size()) * line_h, msg_max_h);

    // The row is as tall as the taller of message and close box, and the other one is centred in
    // it.
    const double row_h = std::max(msg_h, bh);
    const double top = std::min(20.0, inner_h);
    const double left = std::min(10.0, a);
    const double content_h = row_h + 40;

    ToastCardLayout l;
    l.message_line_height = line_h;
    l.message_box = {left, top + (row_h - msg_h) / 2, msg_w, msg_h};
    l.close_box = {left + non_negative(inner_w - bw), top + (row_h - bh) / 2, bw, bh};
    l.glyph = {l.close_box.x + (bw - gw) / 2, l.close_box.y + (bh - gh) / 2, gw, gh};
    const double strip_h = std::min(strip_height, window.h);
    l.strip = {0, content_h, a * toast_card_strip_fraction(state), strip_h};
    l.card = {0, 0, toast_card_width, content_h + strip_h};
    // The slide moves the close box along with the card, so hit testing follows what is painted.
    return l.translated(toast_card_offset(state), 0);
}

Reaction toast_card_update(ToastCardState& state, const ToastCardRecord& record,
                           const ToastCardLayout& layout, const CoreEvent& event,
                           const Cursor& cursor) {
    Reaction r;
    if (const auto* frame = std::get_if<FrameEvent>(&event)) {
        state.now = frame->at;
        // Because slide_out counts as running from the outset, frames are requested without a
        // break until the timeout has passed.
        if (state.progress.running(state.now) || state.slide_in.running(state.now) ||
            state.slide_out.running(state.now))
            r.redraw.next_frame();
        return r;
    }
    if (is_left_press(event) && is_over(cursor, layout.close_box)) {
        r.publish(record.close_message);
        r.capture();
    }
    return r;
}

PointerShape toast_card_pointer(const ToastCardLayout& layout, const Cursor& cursor) {
    if (!is_over(cursor, layout.card))
        return PointerShape::None;
    return is_over(cursor, layout.close_box) ? PointerShape::Hand : PointerShape::Idle;
}

void toast_card_paint(PaintList& out, const ToastCardState& state, const ToastCardLayout& layout,
                      ui::Color text_color) {
    FillOp card;
    card.rect = layout.card;
    card.background = card_fill;
    card.border_color = card_border;
    card.border_width = 1;
    card.radii = Radii::all(3);
    out.emplace_back(card);

    double y = layout.message_box.y;
    for (const std::string& line : state.lines) {
        // The layout may have capped the message box, so a line that would not fit whole is
        // dropped with those after it. The 0.01 absorbs rounding from adding up line heights.
        if (y + layout.message_line_height > layout.message_box.bottom() + 0.01)
            break;
        out.emplace_back(
            TextOp{line,
                   toast_message_font(),
                   {layout.message_box.x, y, layout.message_box.w, layout.message_line_height},
                   ui::Align::Start,
                   ui::Align::Center,
                   text_color,
                   std::nullopt});
        y += layout.message_line_height;
    }
    out.emplace_back(TextOp{"x", toast_glyph_font(), layout.close_box, ui::Align::Center,
                            ui::Align::Center, text_color, std::nullopt});

    if (layout.strip.w > 0) {
        FillOp strip;
        strip.rect = layout.strip;
        strip.background = card_border;
        // The strip is full once its progress ends, and then takes the card's corner radius of 3
        // on two corners.
        if (!state.progress.running(state.now))
            strip.radii = {0, 0, 3, 3};
        out.emplace_back(strip);
    }
}

} // namespace gui_widget
