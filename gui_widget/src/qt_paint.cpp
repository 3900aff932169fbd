/*
 * Connects the widget code to Qt and to the ui layer. Text is shaped into paragraphs with cluster
 * positions, and a finished DrawList is replayed on a QPainter. Incoming ui events pass through
 * translate, which also keeps the caller's pointer position up to date, and the requests a widget
 * gathers in its Shell go back out through forward. Shaping and painting take their font from the
 * same qfont, so the measured positions fit the glyphs drawn.
 */
#include "gui_widget/qt_paint.h"

#include "gui_widget/text_input.h"
#include "qt_conversions.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace gui_widget {
namespace {

// The application font supplies whatever the format leaves open. When a family is named, the
// application's family stays behind it as a fallback for Qt.
QFont qfont(const TextFormat& format) {
    QFont f = QApplication::font();
    if (!format.family.empty())
        f.setFamilies({QString::fromStdString(format.family), QApplication::font().family()});
    // Qt refuses pixel sizes of 0 or less, hence the lower limit: 0.3 rounds to 0 and becomes 1,
    // while 14.5 becomes 15.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(format.size))));
    return f;
}

// Lays the text out as one line and reads the x position at each cluster edge, so n clusters give
// n + 1 boundaries, the first for offset 0.
class QtShaper final : public ParagraphShaper {
public:
    [[nodiscard]] Paragraph shape(const Value& text, const TextFormat& format) const override {
        QString joined;
        // Qt counts in UTF-16 units and the widgets count in clusters. These offsets map one to
        // the other: a one-unit letter followed by a two-unit emoji gives 0, 1, 3.
        std::vector<qsizetype> offsets;
        offsets.reserve(text.len() + 1);
        offsets.push_back(0);
        for (const auto& cluster : text.clusters()) {
            joined += QString::fromStdString(cluster);
            offsets.push_back(joined.size());
        }
        QTextLayout layout(joined, qfont(format));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A width this large keeps Qt from breaking the text, as no second line is ever created to
        // take the rest.
        if (line.isValid())
            line.setLineWidth(1e9);
        layout.endLayout();
        std::vector<double> boundaries;
        boundaries.reserve(offsets.size());
        double last = 0;
        for (const qsizetype at : offsets) {
            // Without a valid line every boundary is 0, so the paragraph still has one boundary
            // more than it has clusters.
            const double x = line.isValid() ? line.cursorToX(static_cast<int>(at)) : 0;
            last = std::max(last, x); // never decreasing, also for right-to-left runs
            boundaries.push_back(last);
        }
        return Paragraph(text.to_string(), format, std::move(boundaries), format.line_height);
    }
};

void paint_fill(QPainter& p, const draw::Fill& f) {
    // An empty rectangle gets no border either.
    if (f.rect.width <= 0 || f.rect.height <= 0)
        return;
    const bool round = f.border.radius.top_left > 0 || f.border.radius.top_right > 0 ||
                       f.border.radius.bottom_right > 0 || f.border.radius.bottom_left > 0;
    QBrush brush(qcolor(f.color));
    if (f.gradient) {
        // Both end points have y = 0, so the gradient runs purely from the left edge to the right
        // edge.
        QLinearGradient g(f.rect.x, 0, f.rect.x + f.rect.width, 0);
        // QGradient ignores stops outside 0 to 1, so the offsets are clamped rather than lost.
        for (const auto& stop : *f.gradient)
            g.setColorAt(std::clamp(static_cast<double>(stop.offset), 0.0, 1.0),
                         qcolor(stop.color));
        brush = QBrush(g);
    }
    const QRectF rect(f.rect.x, f.rect.y, f.rect.width, f.rect.height);
    if (!round) {
        // fillRect uses neither the painter's pen nor its brush, so a square fill needs no painter
        // setup.
        p.fillRect(rect, brush);
    } else {
        // Without this the path would also be outlined with whatever pen an earlier operation left
        // set.
        p.setPen(Qt::NoPen);
        p.setBrush(brush);
        p.drawPath(rounded_rect_path(rect, f.border.radius));
    }
    if (f.border.width > 0 && f.border.color.a > 0) {
        // The border lies inside the bounds.
        const double h = f.border.width / 2.0;
        // Qt centres a stroke on its path, so the path moves inwards by half the width: with x =
        // 10 and a width of 2 the path lies at 11 and the stroke covers 10 to 12.
        const QRectF inner(f.rect.x + h, f.rect.y + h, f.rect.width - 2 * h, f.rect.height - 2 * h);
        QPen pen(qcolor(f.border.color));
        pen.setWidthF(f.border.width);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded_rect_path(inner, f.border.radius));
    }
}

} // namespace

// The shaper is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ParagraphShaper& qt_paragraph_shaper() {
    static const QtShaper shaper;
    return shaper;
}

// Replays the operations in list order, so later ones cover earlier ones. Clips nest on the
// painter's save and restore stack, which means every PushClip in the list needs its PopClip.
void paint(QPainter& p, const DrawList& list) {
    for (const DrawOp& op : list.ops) {
        if (const auto* f = std::get_if<draw::Fill>(&op)) {
            paint_fill(p, *f);
        } else if (const auto* t = std::get_if<draw::Text>(&op)) {
            p.save();
            // IntersectClip narrows the clip already in force; replacing it would let text escape
            // an enclosing PushClip.
            p.setClipRect(QRectF(t->clip.x, t->clip.y, t->clip.width, t->clip.height),
                          Qt::IntersectClip);
            p.setFont(qfont(t->format));
            p.setPen(qcolor(t->color));
            // The box is far wider than any text so that the clip alone decides where the text is
            // cut. Its height is the line height, in which Qt centres the glyphs.
            p.drawText(QRectF(t->origin.x, t->origin.y, 1e6, t->format.line_height),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(t->text));
            p.restore();
        } else if (const auto* c = std::get_if<draw::PushClip>(&op)) {
            p.save();
            p.setClipRect(QRectF(c->rect.x, c->rect.y, c->rect.width, c->rect.height),
                          Qt::IntersectClip);
        } else if (std::holds_alternative<draw::PopClip>(op)) {
            p.restore();
        }
    }
}

namespace {

// The key's Latin letter as the shortcuts read it: the runtime reports the
// key's own character in lower case; Shift makes it upper case.
char32_t latin_of(const ui::KeyPress& k) {
    // Empty text and multi-byte UTF-8 characters give 0, which matches no shortcut.
    if (k.text.size() != 1)
        return 0;
    // Going through unsigned char keeps a byte above 0x7F from turning into a huge value where
    // char is signed.
    char32_t c = static_cast<unsigned char>(k.text[0]);
    if (c >= U'a' && c <= U'z' && k.modifiers.shift)
        c = c - U'a' + U'A';
    return c;
}

Point point(const ui::Point& p) {
    return {p.x, p.y};
}

} // namespace

// Gives the widget form of an event, or nothing for events the widgets don't handle. The pointer
// is updated before the return, so the caller can pass event and position on together; an empty
// pointer means it is outside.
std::optional<Event> translate(const ui::WidgetEvent& e, std::optional<Point>& pointer) {
    namespace ue = ui::event;
    if (const auto* k = std::get_if<ue::KeyPressed>(&e)) {
        // The shortcut letter is taken from the key before the text is replaced below, so Ctrl+V
        // still arrives with the letter v.
        event::KeyPressed out{k->key.named, k->key.text, latin_of(k->key), k->key.modifiers,
                              k->key.repeat};
        // With Ctrl (and no Alt, which AltGr may add) a key types nothing,
        // as its control-character text on X11 says.
        if (k->key.modifiers.ctrl && !k->key.modifiers.alt && !out.text.empty())
            out.text.assign(1, '\x01');
        return out;
    }
    if (const auto* k = std::get_if<ue::KeyReleased>(&e))
        return event::KeyReleased{k->key.named, latin_of(k->key)};
    if (const auto* m = std::get_if<ue::ModifiersChanged>(&e))
        return event::ModifiersChanged{m->modifiers};
    if (const auto* p = std::get_if<ue::PointerPressed>(&e)) {
        pointer = point(p->position);
        return event::ButtonPressed{p->button};
    }
    if (const auto* p = std::get_if<ue::PointerPressedOutside>(&e)) {
        // With no position the widget's bounds test fails, and the press counts as a click
        // elsewhere, which drops the focus.
        pointer = std::nullopt;
        return event::ButtonPressed{p->button};
    }
    if (const auto* r = std::get_if<ue::PointerReleased>(&e)) {
        pointer = point(r->position);
        return event::ButtonReleased{r->button};
    }
    if (const auto* r = std::get_if<ue::PointerReleasedOutside>(&e)) {
        pointer = std::nullopt;
        return event::ButtonReleased{r->button};
    }
    if (const auto* m = std::get_if<ue::PointerMoved>(&e)) {
        pointer = point(m->position);
        return event::PointerMoved{};
    }
    // Entering counts as a move to the entry point, and leaving as a move to no position, so hover
    // needs no events of its own.
    if (const auto* m = std::get_if<ue::PointerEntered>(&e)) {
        pointer = point(m->position);
        return event::PointerMoved{};
    }
    if (std::holds_alternative<ue::PointerLeft>(e)) {
        pointer = std::nullopt;
        return event::PointerMoved{};
    }
    if (const auto* w = std::get_if<ue::WheelScrolled>(&e)) {
        pointer = point(w->position);
        return event::WheelScrolled{w->dx, w->dy, w->in_lines};
    }
    if (const auto* f = std::get_if<ue::Frame>(&e))
        return event::RedrawRequested{f->now};
    if (std::holds_alternative<ue::WindowFocused>(e))
        return event::WindowFocused{};
    if (std::holds_alternative<ue::WindowUnfocused>(e))
        return event::WindowUnfocused{};
    if (const auto* p = std::get_if<ue::ImePreedit>(&e)) {
        // An empty preedit is how the end of a composition arrives here.
        if (p->text.empty())
            return event::ImeClosed{};
        // The cursor becomes an empty range with both ends equal, 3 giving (3, 3). A missing or
        // negative cursor leaves the range unset.
        std::optional<std::pair<std::size_t, std::size_t>> sel;
        if (p->cursor && *p->cursor >= 0)
            sel = std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(*p->cursor),
                                                      static_cast<std::size_t>(*p->cursor));
        return event::ImePreedit{p->text, sel};
    }
    if (const auto* c = std::get_if<ue::ImeCommit>(&e))
        return event::ImeCommit{c->text};
    if (const auto* c = std::get_if<ue::ClipboardText>(&e))
        return event::ClipboardAnswer{c->text};
    return std::nullopt;
}

// Passes on what one widget update collected. Messages are moved out, so the requests are used up
// afterwards; every other request is passed on only if it was set.
void forward(Shell& requests, ui::Shell& shell) {
    for (auto& m : requests.messages)
        shell.publish(std::move(m));
    if (requests.captured)
        shell.capture();
    if (requests.redraw)
        shell.redraw();
    if (requests.redraw_at)
        shell.redraw_at(*requests.redraw_at);
    if (requests.read_clipboard)
        shell.read_clipboard();
    if (requests.write_clipboard)
        shell.write_clipboard(*requests.write_clipboard);
    if (requests.ime) {
        const auto& r = *requests.ime;
        shell.set_ime(ui::ImeRequest{ui::Rect{r.caret.x, r.caret.y, r.caret.width, r.caret.height},
                                     r.secure ? ui::ImePurpose::Secure : ui::ImePurpose::Normal,
                                     r.preedit.value_or("")});
    }
}

} // namespace gui_widget
