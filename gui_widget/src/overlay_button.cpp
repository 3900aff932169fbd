/*
 * Lays out, positions, updates and paints a button that opens a pop-up, free of widget toolkit
 * calls. Layout measures label and chevron into slots relative to the button's top left, and
 * painting moves those slots to where the button stands. Events go through the two pop-up
 * functions first and reach the button's own update only if not captured there. These steps share
 * one OverlayButtonState, whose is_open decides the status, the chevron and what a release does.
 */
#include "gui_widget/overlay_button.h"

#include "non_negative.h"

namespace gui_widget {

namespace {

// Gives the three-byte UTF-8 form, which is right only for code points from U+0800 to U+FFFF.
// U+2603 becomes E2 98 83: the top 4 bits, then two groups of 6.
std::string utf8_3(char32_t c) {
    std::string s;
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

// Fits a leading and a trailing padding into `available`, leading first.
std::pair<double, double> fit(double lead, double trail, double available) {
    // With 10 available, paddings of 8 and 8 become 8 and 2. A negative space counts as 0, so both
    // vanish.
    const double a = non_negative(available);
    const double l = std::min(lead, a);
    return {l, std::min(trail, a - l)};
}

} // namespace

OverlayButtonStyle overlay_button_default_style(const Theme& theme, OverlayButtonStatus status) {
    const ExtendedPalette& p = theme.extended();
    OverlayButtonStyle s;
    const PaletteSlot& slot =
        status == OverlayButtonStatus::Active ? p.shade(Shade::S10) : p.shade(Shade::S20);
    s.background = slot.color;
    s.text_color = slot.text;
    s.border = {p.shade(Shade::S20).color, 1, Radii::all(2)};
    return s;
}

void overlay_button_layout(OverlayButtonState& s, const OverlayButtonRecord& r,
                           const Limits& limits, const ui::TextMeasurer& measurer) {
    const ui::FontSpec font = r.font();
    s.label.refresh(r.label, font, r.text_line_height, measurer);
    double slot_w = s.label.width();
    // The slot also has room for these texts, so a label that changes among them does not alter
    // the width. Each is capped at the maximum width; the label itself is not.
    for (const std::string& t : r.width_labels)
        slot_w = std::max(slot_w, std::min(measurer.width(t, font), limits.max.w));
    const double slot_h = s.label.height();

    Size content{slot_w, slot_h};
    s.label_slot = {0, 0, slot_w, slot_h};
    s.chevron = {};
    if (r.show_chevron) {
        const ui::FontSpec icons{"icons", default_text_size, false};
        s.open_chevron.refresh(utf8_3(chevron_up_code_point), icons, LineHeightSpec::relative(1.3),
                               measurer);
        s.closed_chevron.refresh(utf8_3(chevron_down_code_point), icons,
                                 LineHeightSpec::relative(1.3), measurer);
        // The open chevron's size serves for both, so opening the pop-up leaves the layout as it
        // is.
        const double cw = s.open_chevron.width();
        const double ch = s.open_chevron.height();
        content = {slot_w + r.spacing + cw, std::max(slot_h, ch)};
        // The shorter of the two is centred on the taller: a label 16 high beside a chevron 20
        // high starts at 2, the chevron at 0.
        const double label_y = slot_h >= ch ? 0 : (ch - slot_h) * 0.5;
        const double chevron_y = ch >= slot_h ? 0 : (slot_h - ch) * 0.5;
        s.label_slot.y = label_y;
        s.chevron = {slot_w + r.spacing, chevron_y, cw, ch};
    }
    const auto [left, right] = fit(r.padding.left, r.padding.right, limits.max.w - content.w);
    const auto [top, bottom] = fit(r.padding.top, r.padding.bottom, limits.max.h - content.h);
    auto axis = [](double c, double min, double max, double pad) {
        // Content of 50 with padding 16, minimum 80 and maximum 100 gives max(min(50, 84), 64) +
        // 16 = 80. The minimum is applied last and so wins over a smaller maximum.
        return std::max(std::min(c, max - pad), non_negative(min - pad)) + pad;
    };
    s.size = {axis(content.w, limits.min.w, limits.max.w, left + right),
              axis(content.h, limits.min.h, limits.max.h, top + bottom)};
    s.label_slot = s.label_slot.translated(left, top);
    s.chevron = s.chevron.translated(left, top);
}

Point overlay_button_popup_position(const OverlayButtonRecord& r, const Box& b, Size c,
                                    Size window) {
    const double g = r.popup_gap;
    Point p;
    // For a button at 100 that is 40 wide and a pop-up 60 wide, Start gives 100, Center 90 and End
    // 80.
    auto along = [&](double start, double extent, double size) {
        switch (r.popup_align) {
        case PopupAlign::Start:
            return start;
        case PopupAlign::Center:
            return start - (size - extent) * 0.5;
        case PopupAlign::End:
            return start - (size - extent);
        }
        return start;
    };
    switch (r.popup_side) {
    case PopupSide::Above:
        p = {along(b.x, b.w, c.w), b.y - c.h - g};
        break;
    case PopupSide::Below:
        p = {along(b.x, b.w, c.w), b.y + b.h + g};
        break;
    case PopupSide::Right:
        p = {b.x + b.w + g, along(b.y, b.h, c.h)};
        break;
    }
    // The lower bound is applied last, so a pop-up wider than the window starts at 0 and runs over
    // the right edge instead of the left.
    p.x = std::max(std::min(p.x, window.w - c.w), 0.0);
    // Kept inside vertically too, so that every item of a tall pop-up (the
    // device selector with many units) can be reached.
    p.y = std::max(std::min(p.y, window.h - c.h), 0.0);
    return p;
}

OverlayButtonStatus overlay_button_status(const OverlayButtonState& s, const Cursor& cursor,
                                          const Box& button) {
    if (s.is_open)
        return OverlayButtonStatus::Opened;
    return is_over(cursor, button) ? OverlayButtonStatus::Hovered : OverlayButtonStatus::Active;
}

// Acts on the left release, not the press. After a press in the pop-up it only clears that mark;
// otherwise it closes an open pop-up wherever it falls, and opens a closed one only over the
// button.
Reaction overlay_button_update(OverlayButtonState& s, const OverlayButtonRecord&,
                               const CoreEvent& event, const Cursor& cursor, const Box& button) {
    Reaction out;
    const bool over = is_over(cursor, button);
    if (const auto* key = std::get_if<ui::KeyPress>(&event)) {
        if (key->named == ui::NamedKey::Escape && s.is_open) {
            s.is_open = false;
            out.capture();
        }
    } else if (is_left_release(event)) {
        if (s.press_in_popup) {
            s.press_in_popup = false;
        } else if (s.is_open) {
            s.is_open = false;
        } else if (over) {
            s.is_open = true;
            out.capture();
        }
    } else if (std::holds_alternative<FocusLostEvent>(event)) {
        s.is_open = false;
    }
    const OverlayButtonStatus status = overlay_button_status(s, cursor, button);
    // Frames record the status last shown; other events compare with it and ask for a frame when
    // it differs. Before the first frame there is nothing to compare, so none is asked for.
    if (is_frame(event))
        s.last_status = status;
    else if (s.last_status && *s.last_status != status)
        out.redraw.next_frame();
    return out;
}

void overlay_button_popup_before(OverlayButtonState& s, const CoreEvent& event,
                                 const Cursor& cursor, const Box& popup) {
    // Each left press sets the mark anew, so one outside the pop-up also clears a mark whose
    // release never came.
    if (is_left_press(event))
        s.press_in_popup = is_over(cursor, popup);
}

Reaction overlay_button_popup_after(OverlayButtonState& s, const OverlayButtonRecord& r,
                                    const CoreEvent& event, bool content_captured,
                                    const Cursor& cursor, const Box& popup) {
    Reaction out;
    if (!is_left_release(event))
        return out;
    if (content_captured) {
        out.capture(); // the content took it: the button beneath must not
        if (r.close_on_content_click)
            s.is_open = false;
        // A captured release does not go on to overlay_button_update, so the mark has to be
        // cleared here or it would swallow the next release.
        s.press_in_popup = false;
    } else if (is_over(cursor, popup)) {
        out.capture();
        s.press_in_popup = false;
    }
    return out;
}

PaintList overlay_button_paint(const OverlayButtonState& s, const OverlayButtonRecord& r,
                               const Theme& theme, const Box& button, const Box& viewport) {
    PaintList out;
    // The place comes from the caller's box but the size from the last layout, so layout has to
    // run before painting.
    const Box bounds{button.x, button.y, s.size.w, s.size.h};
    if (!bounds.intersects(viewport))
        return out;
    const OverlayButtonStatus status = s.last_status.value_or(OverlayButtonStatus::Active);
    const OverlayButtonStyle style =
        r.style ? r.style(theme, status) : overlay_button_default_style(theme, status);
    FillOp box;
    box.rect = bounds;
    if (style.background)
        box.background = *style.background;
    box.border_color = style.border.color;
    box.border_width = style.border.width;
    box.radii = style.border.radius;
    out.emplace_back(box);
    out.emplace_back(TextOp{s.label.text(), s.label.font(),
                            s.label_slot.translated(bounds.x, bounds.y), ui::Align::Start,
                            ui::Align::Start, style.text_color, viewport});
    if (r.show_chevron) {
        const CachedText& c = s.is_open ? s.open_chevron : s.closed_chevron;
        out.emplace_back(TextOp{c.text(), c.font(), s.chevron.translated(bounds.x, bounds.y),
                                ui::Align::Start, ui::Align::Start, style.text_color, viewport});
    }
    return out;
}

} // namespace gui_widget
