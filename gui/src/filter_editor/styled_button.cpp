/*
 * Paints a push button in several looks and turns pointer events into its message. button_colors
 * maps a look and its state to colours, which draw then uses. The hovered and pressed flags live
 * in StyledButtonCore between events: update sets them, and draw reads the hover state. size_hint
 * also stores the default text size that draw falls back on, so it has to run before draw for a
 * record without a size of its own.
 */
#include "gui/filter_editor/styled_button.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <variant>

namespace merovane::filter_editor {

namespace {

ui::Color white(float alpha) {
    return {1.0F, 1.0F, 1.0F, alpha};
}

// Works on a copy, so the theme's colour stays as it was.
ui::Color with_alpha_scaled(ui::Color c, float factor) {
    c.a *= factor;
    return c;
}

QColor qcolor(const ui::Color& c) {
    QColor q;
    q.setRgbF(c.r, c.g, c.b, c.a);
    return q;
}

constexpr Corners tab_corners{4, 4, 0, 0};
constexpr Corners small_corners{2, 2, 2, 2};

} // namespace

ButtonColors button_colors(ButtonLook look, const gui_widget::Theme& theme, bool hovered,
                           bool disabled) {
    const ui::Color text = theme.base().text;
    switch (look) {
    case ButtonLook::SelectedTab:
        // The selected tab looks the same whether hovered or disabled.
        return {white(0.1F), text, tab_corners};
    case ButtonLook::UnselectedTab:
        // Hovering lifts the background from 0.05 to 0.075, but not on a disabled tab.
        return {white(hovered && !disabled ? 0.075F : 0.05F), with_alpha_scaled(text, 0.8F),
                tab_corners};
    case ButtonLook::Undo:
        return {white(hovered && !disabled ? 0.25F : 0.2F),
                with_alpha_scaled(text, disabled ? 0.45F : 0.9F), small_corners};
    case ButtonLook::Confirm: {
        const ui::Color green{0.192F, 0.620F, 0.439F, 1.0F};
        // Tested before hover, so a disabled button does not light up under the pointer.
        if (disabled)
            return {with_alpha_scaled(green, 0.5F), white(0.5F), small_corners};
        if (hovered)
            return {ui::Color{0.184F, 0.678F, 0.471F, 1.0F}, white(1.0F), small_corners};
        return {green, white(1.0F), small_corners};
    }
    case ButtonLook::Marker:
        break;
    }
    // Marker ends up here and has no background, so draw paints just its label.
    return {std::nullopt, with_alpha_scaled(text, 0.8F), {}};
}

void StyledButtonCore::update(const ui::WidgetEvent& event, const Record& record,
                              ui::Shell& shell) {
    // A marker shows its hover cursor even when it is not enabled.
    const bool interactive = record.enabled() || record.look == ButtonLook::Marker;
    if (std::holds_alternative<ui::event::PointerEntered>(event) ||
        std::holds_alternative<ui::event::PointerMoved>(event)) {
        // Moves arrive often, so a redraw is asked for only when the state changes. Handling moves
        // as well as entry sets the flag even if the button first sees the pointer through a move.
        if (!hovered) {
            hovered = true;
            shell.redraw();
        }
        if (interactive)
            shell.set_cursor(record.hover_cursor);
    } else if (std::holds_alternative<ui::event::PointerLeft>(event)) {
        hovered = false;
        // Leaving cancels the press: coming back with the button still held and releasing sends
        // nothing.
        pressed = false;
        shell.redraw();
    } else if (const auto* p = std::get_if<ui::event::PointerPressed>(&event)) {
        // Pressing sends nothing yet; the message waits for the release.
        if (p->button == ui::PointerButton::Left && record.enabled()) {
            pressed = true;
            shell.capture();
        }
    } else if (const auto* r = std::get_if<ui::event::PointerReleased>(&event)) {
        if (r->button == ui::PointerButton::Left && pressed) {
            pressed = false;
            // enabled is checked again because the record may have changed since the press. The
            // release is captured even when nothing is sent, as it belongs to a press this button
            // took.
            if (hovered && record.enabled())
                shell.publish(record.on_press);
            shell.capture();
        }
    }
}

void StyledButtonCore::draw(QPainter& painter, const Record& record, const ui::DrawState& state) {
    const ButtonColors c =
        button_colors(record.look, gui_widget::Theme::dark(), hovered, !record.enabled());
    const QRectF box(0, 0, state.size.width, state.size.height);
    painter.setRenderHint(QPainter::Antialiasing);
    if (c.background) {
        // Each corner is a quadratic curve with its control point on the box corner. With a width
        // of 100 and a top right radius of 4, the top edge stops at 96 and the curve ends at (100,
        // 4). A radius of 0 leaves a sharp corner.
        const Corners& k = c.corners;
        QPainterPath path;
        path.moveTo(k.top_left, 0);
        path.lineTo(box.width() - k.top_right, 0);
        path.quadTo(box.width(), 0, box.width(), k.top_right);
        path.lineTo(box.width(), box.height() - k.bottom_right);
        path.quadTo(box.width(), box.height(), box.width() - k.bottom_right, box.height());
        path.lineTo(k.bottom_left, box.height());
        path.quadTo(0, box.height(), 0, box.height() - k.bottom_left);
        path.lineTo(0, k.top_left);
        path.quadTo(0, 0, k.top_left, 0);
        painter.fillPath(path, qcolor(*c.background));
    }
    QFont f = painter.font();
    if (!record.font_family.empty())
        f.setFamily(QString::fromStdString(record.font_family));
    // Qt needs a pixel size above zero, hence the lower bound of 1. A size of 12.5 rounds to 13.
    f.setPixelSize(std::max(
        1, static_cast<int>(std::lround(record.text_size > 0 ? record.text_size : default_size_))));
    painter.setFont(f);
    painter.setPen(qcolor(c.text));
    painter.drawText(box, Qt::AlignCenter, QString::fromStdString(record.label));
}

ui::SizeHint StyledButtonCore::size_hint(const Record& record, const ui::MeasureContext& measure) {
    // Kept for draw, which gets no measure context.
    default_size_ = measure.text_size;
    const double size = record.text_size > 0 ? record.text_size : measure.text_size;
    const ui::FontSpec font{record.font_family, size, false};
    // Without a text measurer the label counts as zero wide, leaving just the padding.
    const double text_w = measure.text ? measure.text->width(record.label, font) : 0.0;
    // A given width replaces the padding too. Otherwise a label 40.2 wide with 10 on each side
    // gives 41 + 20 = 61.
    const double w =
        record.width.value_or(std::ceil(text_w) + record.padding.left + record.padding.right);
    const double h = record.height.value_or(std::ceil(size * record.line_height) +
                                            record.padding.top + record.padding.bottom);
    ui::SizeHint hint;
    hint.natural = {w, h};
    // A dimension is pinned only if the record sets it; otherwise the hint keeps its default
    // length for that side.
    if (record.width)
        hint.width = ui::Length::fixed(*record.width);
    if (record.height)
        hint.height = ui::Length::fixed(*record.height);
    return hint;
}

} // namespace merovane::filter_editor
