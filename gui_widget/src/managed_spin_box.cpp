/*
 * Runs a number field with an up and a down arrow: layout, event handling, drawing and pointer
 * shape. layout_spin_box comes first, since it shapes the paragraphs that cursor placement and
 * drawing measure. update_spin_box then wraps its arguments in a SpinBoxContext and hands the
 * event to a key, press, release or wheel handler. Changes of the number go through
 * SpinBoxContext::publish, which sends the application's message and updates the record's own
 * model. Status and hovered part are stored in the tree on a redraw event, and draw_spin_box reads
 * them from there.
 */
#include "gui_widget/managed_spin_box.h"

#include "gui_widget/text_input/text_input_state.h"
#include "whole_text.h"

#include <algorithm>
#include <cmath>

namespace gui_widget {
namespace {

const char* const up_glyph = "\u25B4";
const char* const down_glyph = "\u25BE";

TextFormat arrow_format(const TextDefaults& defaults) {
    return {"icons", 14.0, spin_box_text_format(defaults).line_height};
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// pass for a control byte.
bool is_control_byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Typing and pasting admit ASCII digits, "." and, below a negative
// minimum, "-" (other scripts' digits would not convert).
bool admitted(char c, const SpinBoxValue& model) {
    return (c >= '0' && c <= '9') || c == '.' || (c == '-' && model.min() < 0);
}

// Alt counts only together with Shift or Ctrl: Shift gives ten steps, Shift+Alt a hundred, Alt
// alone a single one.
StepSize step_size(const ui::Modifiers& m) {
    if (m.shift || m.ctrl)
        return m.alt ? StepSize::HundredSteps : StepSize::TenSteps;
    return StepSize::Step;
}

// The arrows lie inside the bounds, so they are tested first; otherwise they would report as
// Field.
std::optional<SpinBoxPart> part_at(const SpinBoxLayout& layout, std::optional<Point> cursor) {
    if (layout.up.contains(cursor))
        return SpinBoxPart::UpArrow;
    if (layout.down.contains(cursor))
        return SpinBoxPart::DownArrow;
    if (layout.bounds.contains(cursor))
        return SpinBoxPart::Field;
    return std::nullopt;
}

// What the handlers need for one event, borrowed by reference for the length of a single
// update_spin_box call.
struct SpinBoxContext {
    SpinBoxTree& tree;
    ManagedSpinBox& record;
    const SpinBoxLayout& layout;
    std::optional<Point> cursor;
    ui::TimePoint now;
    const ParagraphShaper& shaper;
    const TextDefaults& defaults;
    Shell& shell;

    SpinBoxState& state() { return tree.state; }
    const SpinBoxValue& model() const { return record.model; }
    void restart_blink() {
        if (state().focus)
            state().focus->updated_at = now;
    }
    // Reshapes only when the text differs from the one shaped last. A change of format is left to
    // layout_spin_box, which compares that too.
    void refresh_paragraph() {
        const Value& text = record.model.text();
        if (state().value_paragraph.text() != text.to_string() ||
            state().value_paragraph.clusters() != text.len())
            state().value_paragraph = shaper.shape(text, spin_box_text_format(defaults));
    }
    // Publishes the change and applies it to the record's copy at once.
    void publish(SpinBoxChange change) {
        // The callback reads the change before it is moved into the model below. Without a
        // callback the model still changes; only the message is missing.
        if (record.on_change)
            shell.publish(record.on_change(change));
        record.model.apply(std::move(change));
        refresh_paragraph();
    }
    void publish_text(const Value& edited) {
        publish(SpinBoxChange::text(edited.to_string()));
        shell.capture();
        restart_blink();
    }
    // Takes x from the left edge of the text box, not of the field, and gives position 0 where the
    // lookup finds none.
    std::size_t position_under(double x) {
        return find_cursor_position(state().value_paragraph, state().cursor, state().is_focused(),
                                    layout.text.width, x)
            .value_or(0);
    }
    // Captures even if the cursor stayed put, so that Left at the start of the text is still taken
    // by the field; blink and redraw follow only a real move.
    void motion_done(const TextCursor& before) {
        if (!(state().cursor == before)) {
            restart_blink();
            shell.request_redraw();
        }
        shell.capture();
    }
    void unfocus() { state().focus.reset(); }

    // The paste rule: only admitted characters, only a result the model
    // accepts; otherwise nothing changes.
    void paste(const Value& content) {
        const std::string pasted = content.to_string();
        if (!std::all_of(pasted.begin(), pasted.end(),
                         [this](char c) { return admitted(c, model()); }))
            return;
        // The edit runs on copies of text and cursor, so a refusal below leaves both as they were.
        Value edited = model().text();
        TextCursor cur = state().cursor;
        edited.paste(cur, content);
        if (!model().accepts_text(edited.to_string()))
            return;
        state().cursor = cur;
        publish_text(edited);
    }
};

// Returns true when the event ends without the status step.
bool on_spin_box_key(SpinBoxContext& c, const event::KeyPressed& k) {
    SpinBoxState& s = c.state();
    if (!s.is_focused())
        return false;
    const Value& text = c.model().text();
    const auto span = s.cursor.span(text.len());

    if (k.modifiers.ctrl) {
        if (k.latin == U'a') {
            const TextCursor before = s.cursor;
            s.cursor = whole_text(text);
            c.motion_done(before);
            return true;
        }
        if (k.latin == U'c') {
            if (span.is_selection())
                c.shell.write_clipboard = text.select(span.left(), span.right()).to_string();
            c.shell.capture();
            return true;
        }
        // Reading the clipboard takes a round trip: the first press asks for it and waits as
        // Pending, and the ClipboardAnswer branch of update_spin_box pastes the answer and moves
        // to Held. Key repeats then paste the held text again, while repeats during the wait do
        // nothing.
        if (k.latin == U'v' && !k.modifiers.alt) {
            if (s.paste.kind == PasteState::Kind::None) {
                c.shell.read_clipboard = true;
                s.paste.kind = PasteState::Kind::Pending;
            } else if (s.paste.kind == PasteState::Kind::Held) {
                const Value held = s.paste.held;
                c.paste(held);
            }
            return true;
        }
    }

    if (!k.text.empty()) {
        s.paste = {};
        std::string chars;
        for (const char ch : k.text)
            if (!is_control_byte(ch))
                chars += ch;
        // Keys such as Enter or Backspace can carry a control character as their text; the test of
        // the first byte sends them on to the named keys below. A single character that is not
        // admitted keeps the whole input out.
        const bool typed = !chars.empty() && !is_control_byte(k.text.front()) &&
                           std::all_of(chars.begin(), chars.end(),
                                       [&](char ch) { return admitted(ch, c.model()); });
        if (typed) {
            Value edited = text;
            TextCursor cur = s.cursor;
            edited.insert(cur, chars);
            if (!c.model().accepts_text(edited.to_string()))
                return true; // refused: nothing changes, not captured
            s.cursor = cur;
            c.publish_text(edited);
            return true;
        }
    }

    const TextCursor before = s.cursor;
    const bool shift = k.modifiers.shift;
    const bool ctrl = k.modifiers.ctrl;
    switch (k.named) {
    case ui::NamedKey::Enter:
        c.publish(SpinBoxChange::value(c.model().parse_text()));
        c.unfocus();
        c.shell.capture();
        break;
    // Escape publishes the value the model already holds instead of parsing the text, then ends a
    // drag or paste in progress.
    case ui::NamedKey::Escape:
        c.publish(SpinBoxChange::value(c.model().value()));
        c.unfocus();
        s.is_dragging = false;
        s.paste = {};
        s.keyboard_modifiers = {};
        c.shell.capture();
        break;
    case ui::NamedKey::Up:
    case ui::NamedKey::Down: {
        // The modifiers come from the last ModifiersChanged event, not from this key press.
        const StepSize size = step_size(s.keyboard_modifiers);
        c.publish(SpinBoxChange::value(k.named == ui::NamedKey::Up ? c.model().step_up(size)
                                                                   : c.model().step_down(size)));
        // A step can change the length of the text, as from 9 to 10, so the cursor goes to the end
        // instead of keeping an old index.
        s.cursor = TextCursor::index(end_position);
        c.shell.capture();
        break;
    }
    case ui::NamedKey::Left:
        if (ctrl && shift)
            s.cursor.select_left_by_words(text);
        else if (ctrl)
            s.cursor.move_left_by_words(text);
        else if (shift)
            s.cursor.select_left(text);
        else
            s.cursor.move_left(text);
        c.motion_done(before);
        break;
    case ui::NamedKey::Right:
        if (ctrl && shift)
            s.cursor.select_right_by_words(text);
        else if (ctrl)
            s.cursor.move_right_by_words(text);
        else if (shift)
            s.cursor.select_right(text);
        else
            s.cursor.move_right(text);
        c.motion_done(before);
        break;
    case ui::NamedKey::Home:
        // With Shift the start of the span stays as the anchor and only the end moves: from a
        // start of 2, Shift+Home selects from 2 back to 0.
        s.cursor = shift ? TextCursor::from(span.start, 0) : TextCursor::index(0);
        c.motion_done(before);
        break;
    case ui::NamedKey::End:
        s.cursor = shift ? TextCursor::from(span.start, text.len()) : TextCursor::index(text.len());
        c.motion_done(before);
        break;
    case ui::NamedKey::Backspace:
    case ui::NamedKey::Delete: {
        const bool back = k.named == ui::NamedKey::Backspace;
        // Ctrl first selects the word, so that the deletion below removes it like any other
        // selection. An existing selection is deleted as it is.
        if (!span.is_selection() && ctrl) {
            if (back)
                s.cursor.select_left_by_words(text);
            else
                s.cursor.select_right_by_words(text);
        }
        Value edited = text;
        if (back)
            edited.backspace(s.cursor);
        else
            edited.delete_forward(s.cursor);
        // Published even when nothing was removed; deletions keep the form.
        c.publish_text(edited);
        break;
    }
    default:
        break;
    }
    return false;
}

void on_spin_box_press(SpinBoxContext& c) {
    SpinBoxState& s = c.state();
    const SpinBoxValue& m = c.model();
    // A press on an arrow only arms it; the step follows in on_release. An arrow at its limit is
    // neither armed nor captured, and the focus stays as it was in both cases.
    if (c.layout.up.contains(c.cursor)) {
        if (m.value() < m.max()) {
            s.pressed_arrow = ArrowPress::Up;
            c.shell.request_redraw();
            c.shell.capture();
        }
        return;
    }
    if (c.layout.down.contains(c.cursor)) {
        if (m.value() > m.min()) {
            s.pressed_arrow = ArrowPress::Down;
            c.shell.request_redraw();
            c.shell.capture();
        }
        return;
    }
    // A press elsewhere commits the text of a focused field, as Enter does, but is left
    // uncaptured.
    if (!c.layout.bounds.contains(c.cursor)) {
        if (s.is_focused())
            c.publish(SpinBoxChange::value(m.parse_text()));
        c.unfocus();
        return;
    }
    const TextCursor before = s.cursor;
    s.focus = FocusRecord{c.now, c.now, true};
    const Click click =
        classify_click(s.last_click, c.cursor->x, c.cursor->y, ui::PointerButton::Left, c.now);
    if (click.kind == ClickKind::Single) {
        // A press at x 8 with the text starting at 5 looks up 3; one in the left margin goes to
        // position 0.
        const double x = c.cursor->x - c.layout.text.x;
        const std::size_t p = x > 0 ? c.position_under(x) : 0;
        if (s.keyboard_modifiers.shift)
            s.cursor = TextCursor::from(s.cursor.span(m.text().len()).start, p);
        else
            s.cursor = TextCursor::index(p);
        s.is_dragging = true;
    } else {
        // A repeated click selects the whole number, and moving the pointer afterwards must not
        // shrink that selection, so no drag begins.
        s.cursor = whole_text(m.text());
        s.is_dragging = false;
    }
    s.last_click = click;
    if (!(s.cursor == before))
        c.shell.request_redraw();
    c.shell.capture();
}

void on_release(SpinBoxContext& c) {
    SpinBoxState& s = c.state();
    s.is_dragging = false;
    if (s.pressed_arrow == ArrowPress::None)
        return;
    const ArrowPress pressed = s.pressed_arrow;
    // Disarmed before the checks below, so that a release away from the arrow cancels the press.
    s.pressed_arrow = ArrowPress::None;
    c.shell.capture();
    const SpinBoxValue& m = c.model();
    const bool up = pressed == ArrowPress::Up;
    const bool over = up ? c.layout.up.contains(c.cursor) : c.layout.down.contains(c.cursor);
    // Checked again because the value may have changed since the press.
    const bool can = up ? m.value() < m.max() : m.value() > m.min();
    if (!over || !can)
        return;
    // The arrows step by StepSize::Unit whatever modifiers are held; the keys and the wheel take
    // their size from step_size().
    c.publish(SpinBoxChange::value(up ? m.step_up(StepSize::Unit) : m.step_down(StepSize::Unit)));
    c.unfocus();
    // Forgetting the last click lets a following click in the field start a new sequence instead
    // of selecting everything.
    s.last_click.reset();
}

void on_wheel(SpinBoxContext& c, const event::WheelScrolled& w) {
    SpinBoxState& s = c.state();
    // With Alt held, X11 turns a vertical wheel into a horizontal one; the
    // wheel still steps (by 100 steps with Shift or Ctrl).
    const double dy = w.dy == 0 && s.keyboard_modifiers.alt ? w.dx : w.dy;
    // A wheel meant to scroll the page often passes over a field: only a
    // field the user chose (focused) takes it, else the page scrolls.
    if (!s.focus || !c.layout.bounds.contains(c.cursor) || dy == 0 || std::isnan(dy))
        return; // a purely horizontal scroll steps nothing
    // Touchpads send many fractions of a notch: one step per whole notch
    // in one direction (Qt's 120 angle units, or 120 pixels).
    const double notches = w.in_lines ? dy : dy / 120.0;
    // A turn of direction counts from zero: after 0.8 one way, 0.3 the other way leaves -0.3 and
    // not 0.5.
    if ((notches > 0) != (s.wheel_notches > 0))
        s.wheel_notches = 0;
    s.wheel_notches += notches;
    c.shell.capture();
    // Two events of 0.4 leave 0.8 and no step; another 0.3 makes 1.1 and steps once, and the
    // excess 0.1 is dropped. The tolerance is for rounding: adding 0.1 ten times gives slightly
    // less than 1.
    if (std::fabs(s.wheel_notches) < 1.0 - 1e-9)
        return;
    const bool down = s.wheel_notches < 0;
    s.wheel_notches = 0;
    const StepSize size = step_size(s.keyboard_modifiers);
    c.publish(SpinBoxChange::value(down ? c.model().step_down(size) : c.model().step_up(size)));
    // As the Up and Down keys: the field keeps the focus, so the next notch
    // steps again instead of scrolling the page under the pointer.
    s.cursor = TextCursor::index(end_position);
}

} // namespace

SpinBoxState fresh_spin_box_state(FractionDigits n) {
    SpinBoxState s;
    s.fraction_digits = n;
    return s;
}

// A new number of fraction digits discards the whole state, focus, cursor and paragraphs included;
// the same number leaves it untouched.
void reset_spin_box_state(SpinBoxState& state, FractionDigits n) {
    if (state.fraction_digits != n)
        state = fresh_spin_box_state(n);
}

TextFormat spin_box_text_format(const TextDefaults& defaults) {
    return {defaults.family, defaults.size, 1.3 * defaults.size};
}

double spin_box_height(const TextDefaults& defaults) {
    const double h0 = std::floor(10 + spin_box_text_format(defaults).line_height);
    return h0 + (h0 / 2 != 0 ? 1 : 0);
}

SpinBoxLayout layout_spin_box(const ManagedSpinBox& record, SpinBoxTree& tree,
                              const ParagraphShaper& shaper, const TextDefaults& defaults,
                              double width, double height) {
    SpinBoxState& s = tree.state;
    const TextFormat format = spin_box_text_format(defaults);
    const Value& text = record.model.text();
    if (s.value_paragraph.text() != text.to_string() || !(s.value_paragraph.format() == format) ||
        s.value_paragraph.clusters() != text.len())
        s.value_paragraph = shaper.shape(text, format);
    const TextFormat arrows = arrow_format(defaults);
    // Both arrows share one format and are shaped together, so checking the up arrow is enough.
    if (!(s.up_arrow_paragraph.format() == arrows) || s.up_arrow_paragraph.text() != up_glyph) {
        s.up_arrow_paragraph = shaper.shape(Value(up_glyph), arrows);
        s.down_arrow_paragraph = shaper.shape(Value(down_glyph), arrows);
    }
    const double g = spin_box_height(defaults);
    const double a = g / 2;
    const double d = s.up_arrow_paragraph.width() + 6;
    // At least as wide as the arrow column, which keeps the text width w - d from going negative.
    const double w = std::max(width, d);
    const double h = std::max(height, 0.0);
    // The arrows are each half the standard height and hold to the top and bottom edges: with g =
    // 30 and h = 40 they cover 0 to 15 and 25 to 40, with a gap between. At h = g they meet.
    return {Rect{0, 0, w, h}, Rect{5, 5, w - d, format.line_height}, Rect{w - d, 0, d, a},
            Rect{w - d, h - a, d, a}};
}

void update_spin_box(SpinBoxTree& tree, ManagedSpinBox& record, const SpinBoxLayout& layout,
                     const Event& event, std::optional<Point> cursor, ui::TimePoint now,
                     const ParagraphShaper& shaper, const TextDefaults& defaults, Shell& shell) {
    SpinBoxContext c{tree, record, layout, cursor, now, shaper, defaults, shell};
    SpinBoxState& s = tree.state;
    bool redraw_event = false;

    if (const auto* k = std::get_if<event::KeyPressed>(&event)) {
        if (on_spin_box_key(c, *k))
            return;
    } else if (const auto* k = std::get_if<event::KeyReleased>(&event)) {
        if (s.is_focused() && (k->latin == U'v' || k->latin == U'V'))
            shell.capture();
        // Any key release ends the paste cycle, so the next Ctrl+V reads the clipboard afresh, and
        // an answer still on its way is ignored when it comes.
        s.paste = {};
    } else if (const auto* m = std::get_if<event::ModifiersChanged>(&event)) {
        s.keyboard_modifiers = m->modifiers;
    } else if (const auto* b = std::get_if<event::ButtonPressed>(&event)) {
        if (b->button == ui::PointerButton::Left)
            on_spin_box_press(c);
    } else if (const auto* b = std::get_if<event::ButtonReleased>(&event)) {
        if (b->button == ui::PointerButton::Left)
            on_release(c);
    } else if (std::holds_alternative<event::PointerMoved>(event)) {
        if (s.is_dragging && cursor) {
            const TextCursor before = s.cursor;
            const std::size_t len = record.model.text().len();
            s.cursor = TextCursor::from(s.cursor.span(len).start,
                                        c.position_under(cursor->x - layout.text.x));
            c.restart_blink();
            const auto a = before.span(len);
            const auto b = s.cursor.span(len);
            // The start is fixed during a drag, so with no selection before or after, the caret
            // has not moved and nothing needs drawing.
            if (a.is_selection() != b.is_selection() ||
                (b.is_selection() && (a.left() != b.left() || a.right() != b.right())))
                shell.request_redraw();
            shell.capture();
        }
    } else if (const auto* w = std::get_if<event::WheelScrolled>(&event)) {
        on_wheel(c, *w);
    } else if (const auto* r = std::get_if<event::RedrawRequested>(&event)) {
        redraw_event = true;
        if (s.focus && s.focus->is_window_focused) {
            s.focus->now = r->now;
            // With a selection no caret is drawn, so there is no blink to schedule.
            if (!s.cursor.span(record.model.text().len()).is_selection())
                shell.request_redraw_at(next_blink_toggle(*s.focus, r->now));
        }
    } else if (std::holds_alternative<event::WindowFocused>(event)) {
        if (s.focus) {
            s.focus->is_window_focused = true;
            c.restart_blink();
            shell.request_redraw();
        }
    } else if (std::holds_alternative<event::WindowUnfocused>(event)) {
        if (s.focus)
            s.focus->is_window_focused = false;
    } else if (const auto* answer = std::get_if<event::ClipboardAnswer>(&event)) {
        if (answer->text && s.is_focused() && s.paste.kind == PasteState::Kind::Pending) {
            s.paste = {PasteState::Kind::Held, Value(*answer->text)};
            const Value held = s.paste.held;
            c.paste(held);
            return;
        }
    }
    // Input-method events are ignored: the field takes no composition.

    const SpinBoxStatus status = s.is_focused()                   ? SpinBoxStatus::Focused
                                 : layout.bounds.contains(cursor) ? SpinBoxStatus::Hovered
                                                                  : SpinBoxStatus::Active;
    const std::optional<SpinBoxPart> part = part_at(layout, cursor);
    // Only a redraw event stores status and part, so they describe what was last drawn. Other
    // events compare with them, and before the first redraw there is nothing to compare.
    if (redraw_event) {
        tree.last_status = status;
        tree.last_hovered_part = part;
    } else if (tree.last_status) {
        if (*tree.last_status != status ||
            (status != SpinBoxStatus::Active && tree.last_hovered_part != part))
            shell.request_redraw();
    }
}

DrawList draw_spin_box(const SpinBoxTree& tree, const ManagedSpinBox& record,
                       const SpinBoxLayout& layout, const Theme& theme, ui::Scale scale) {
    DrawList out;
    const SpinBoxState& s = tree.state;
    const SpinBoxValue& m = record.model;
    const ExtendedPalette& p = theme.extended();
    const SpinBoxStatus status = tree.last_status.value_or(SpinBoxStatus::Active);
    const SpinBoxStyle style = spin_box_default_style(theme, status, tree.last_hovered_part);
    out.fill(layout.bounds, style.background, style.border);

    const auto arrow = [&](const Rect& cell, const Paragraph& glyph, bool enabled, bool hovered,
                           bool pressed, Radii radii) {
        Color fill = p.primary.color;
        if (!enabled)
            fill = deviate(p.primary_strong.color, 0.1F);
        else if (hovered && !pressed)
            fill = p.primary_strong.color;
        out.fill(cell, fill, Border{{}, 0, radii});
        Color text = style.value;
        if (!enabled)
            text.a /= 2;
        out.text(glyph,
                 {cell.x + (cell.width - glyph.width()) / 2,
                  cell.y + (cell.height - glyph.height()) / 2},
                 text, cell);
    };
    arrow(layout.up, s.up_arrow_paragraph, m.value() < m.max(),
          tree.last_hovered_part == SpinBoxPart::UpArrow, s.pressed_arrow == ArrowPress::Up,
          Radii{0, style.border.radius.top_right, 0, 0});
    arrow(layout.down, s.down_arrow_paragraph, m.value() > m.min(),
          tree.last_hovered_part == SpinBoxPart::DownArrow, s.pressed_arrow == ArrowPress::Down,
          Radii{0, 0, style.border.radius.bottom_right, 0});

    // The text is clipped at the arrow column so that a scrolled number
    // never runs under the arrows.
    Rect clip = layout.text;
    // The text box reaches 5 pixels under the arrow column: for w = 100 and d = 20 it spans 5 to
    // 85 while the arrows start at 80, so the clip is 75 wide.
    clip.width = std::max(0.0, std::min(clip.width, layout.up.x - clip.x));
    const Paragraph& value = s.value_paragraph;
    double offset = 0;
    bool band = false;
    // Without focus, or in an unfocused window, there is no caret or band and the offset stays 0,
    // so the text shows from its start.
    if (s.focus && s.focus->is_window_focused) {
        const auto span = s.cursor.span(value.clusters());
        if (span.is_selection()) {
            const double l = value.x_of(span.left()).value_or(0);
            const double r = value.x_of(span.right()).value_or(0);
            // Scrolling follows the moving end of the selection: in a text box 80 wide, an end at
            // x 100 gives an offset of 25.
            offset = std::max(0.0, value.x_of(span.end).value_or(0) + 5 - layout.text.width);
            // The fill is given no clip of its own, so the band needs this one; `band` remembers
            // to pop it after the text is drawn.
            out.push_clip(clip);
            out.fill({layout.text.x + l - offset, layout.text.y, r - l, layout.text.height},
                     style.selection);
            band = true;
        } else {
            const double x = value.x_of(span.end).value_or(0);
            offset = std::max(0.0, x + 5 - layout.text.width);
            if (caret_visible(*s.focus)) {
                out.fill({layout.text.x + x - offset, layout.text.y, std::max(1.0, scale.view(1)),
                          layout.text.height},
                         style.value);
            }
        }
    }
    if (!m.text().empty())
        out.text(
            value,
            {layout.text.x - offset, layout.text.y + (layout.text.height - value.height()) / 2},
            style.value, clip);
    if (band)
        out.pop_clip();
    return out;
}

ui::CursorShape spin_box_pointer(const ManagedSpinBox& record, const SpinBoxLayout& layout,
                                 std::optional<Point> cursor) {
    const SpinBoxValue& m = record.model;
    // An arrow at its limit gives None and not the text cursor, although it lies within the
    // bounds.
    if (layout.up.contains(cursor))
        return m.value() < m.max() ? ui::CursorShape::Pointer : ui::CursorShape::None;
    if (layout.down.contains(cursor))
        return m.value() > m.min() ? ui::CursorShape::Pointer : ui::CursorShape::None;
    return layout.bounds.contains(cursor) ? ui::CursorShape::Text : ui::CursorShape::None;
}

} // namespace gui_widget
