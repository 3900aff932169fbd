/*
 * Runs a one-line text field whose text lives in the record and whose cursor, focus and other
 * passing state live in the TextInputTree. layout_text_input shapes the paragraphs,
 * update_text_input applies one event, and draw_text_input turns the result into a DrawList.
 * Layout has to come first, since hit testing, the IME caret and drawing read the paragraphs it
 * leaves in the state. An edit is made on a copy of the value and stored by publish_edit. Effects
 * on the outside are collected in a Shell.
 */
#include "gui_widget/text_input.h"

#include "whole_text.h"

#include <algorithm>
#include <cmath>

namespace gui_widget {

// Tells whether two records would look alike. Handlers can't be compared, but whether on_input is
// set decides if the field is disabled, so that much is tested. A new member that affects the look
// must be added here.
bool text_input_draws_same(const TextInput& a, const TextInput& b) {
    if (a.font != b.font || a.icon != b.icon || a.placeholder != b.placeholder ||
        !(a.value == b.value) || a.size != b.size || a.line_height != b.line_height ||
        a.width != b.width || a.padding != b.padding || a.is_secure != b.is_secure ||
        a.align_x != b.align_x || static_cast<bool>(a.on_input) != static_cast<bool>(b.on_input))
        return false;
    // Style functions are built anew by every view: compare what they give.
    const Theme& theme = Theme::dark();
    // Style functions are sampled once per status, so a new status has to join this list to be
    // noticed.
    for (const TextInputStatus status :
         {TextInputStatus::active(), TextInputStatus::hovered(), TextInputStatus::focused(false),
          TextInputStatus::focused(true), TextInputStatus::disabled()}) {
        const auto style_of = [&](const TextInput& r) {
            return r.style ? r.style(theme, status) : text_input_default_style(theme, status);
        };
        if (style_of(a) != style_of(b))
            return false;
    }
    return true;
}

namespace {

// Covers the C0 controls, DEL and the C1 controls.
bool is_control_code_point(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Decodes the first code point of a UTF-8 string (0 when empty).
char32_t first_code_point(std::string_view s, std::size_t* length = nullptr) {
    if (s.empty())
        return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    // The lead byte tells the length of the sequence. A byte that can't lead, or a sequence cut
    // short, is taken as a single byte, so callers still move forward.
    std::size_t n = b < 0x80           ? 1
                    : (b >> 5) == 0x6  ? 2
                    : (b >> 4) == 0xE  ? 3
                    : (b >> 3) == 0x1E ? 4
                                       : 1;
    if (n > s.size())
        n = 1;
    // The shift strips the length marker from the lead byte. For C3 A9 the mask is 0x1F, leaving
    // 3, and adding the next six bits gives 0xE9.
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i)
        c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    if (length)
        *length = n;
    return c;
}

// The text with its control characters left out.
std::string printable(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        std::size_t n = 1;
        const char32_t c = first_code_point(text, &n);
        if (!is_control_code_point(c))
            out.append(text.substr(0, n));
        text.remove_prefix(n);
    }
    return out;
}

// Shaping uses this form, while editing and publishing use the real value. Positions found in one
// are applied to the other, so the masked value needs the same number of clusters.
Value displayed(const TextInput& record) {
    return record.is_secure ? record.value.secure() : record.value;
}

double alignment_offset(const TextInput& record, const TextInputLayout& layout,
                        const Paragraph& paragraph) {
    // Text that fills or overflows its area isn't shifted, since scrolling takes over. In an area
    // of 200 a text of 120 moves by 40 when centred and by 80 when aligned right.
    const double spare = layout.text.width - paragraph.width();
    if (spare <= 0 || record.align_x == AlignX::Left)
        return 0;
    return record.align_x == AlignX::Center ? spare / 2 : spare;
}

// A field without on_input is disabled even when focused, and focus outranks hovering.
TextInputStatus status_of(const TextInputTree& tree, const TextInput& record,
                          const TextInputLayout& layout, std::optional<Point> cursor) {
    const bool inside = layout.bounds.contains(cursor);
    if (!record.on_input)
        return TextInputStatus::disabled();
    if (tree.state.is_focused())
        return TextInputStatus::focused(inside);
    return inside ? TextInputStatus::hovered() : TextInputStatus::active();
}

// Two plain carets count as equal wherever they stand; for selections the visible edges count, not
// their direction.
bool same_visible_selection(const TextCursor& a, const TextCursor& b, std::size_t len) {
    const auto sa = a.span(len);
    const auto sb = b.span(len);
    if (sa.is_selection() != sb.is_selection())
        return false;
    return !sa.is_selection() || (sa.left() == sb.left() && sa.right() == sb.right());
}

// Bundles what the handlers need for one event. It holds references to the caller's objects, so it
// must not outlive the call of update_text_input.
struct Context {
    TextInputTree& tree;
    TextInput& record;
    const TextInputLayout& layout;
    std::optional<Point> cursor;
    ui::TimePoint now;
    const ParagraphShaper& shaper;
    const TextDefaults& defaults;
    Shell& shell;

    TextInputState& state() { return tree.state; }
    void restart_blink() {
        if (state().focus)
            state().focus->updated_at = now;
    }
    // The layout isn't run again during an update, so the paragraph is reshaped at once and later
    // hit tests fit the new text.
    void refresh_paragraph() {
        rebuild_value_paragraph(state(), shaper, displayed(record),
                                text_input_format(record, defaults));
    }
    // Stores the edit in the record (so the next event sees it) and
    // publishes the whole new text.
    void publish_edit(Value edited, bool is_paste) {
        record.value = std::move(edited);
        const std::string text = record.value.to_string();
        // Pasting falls back to on_input when there is no on_paste. Every caller checks first that
        // on_input is set, and any new caller must do so too.
        const auto& handler = is_paste && record.on_paste ? record.on_paste : record.on_input;
        shell.publish(handler(text));
        shell.capture();
        restart_blink();
        refresh_paragraph();
    }
    // Takes away the origin of the text area and the alignment shift, but not the horizontal
    // scrolling.
    double target_x(double pointer_x) const {
        return pointer_x - layout.text.x -
               alignment_offset(record, layout, tree.state.value_paragraph);
    }
    std::size_t position_under(double x) {
        return find_cursor_position(state().value_paragraph, state().cursor, state().is_focused(),
                                    layout.text.width, x)
            .value_or(0);
    }
    // Captures the event even when the cursor stayed put, so Left at the start of the text is
    // still used up here.
    void motion_done(const TextCursor& before) {
        if (!(state().cursor == before)) {
            restart_blink();
            shell.request_redraw();
        }
        shell.capture();
    }
};

// Returns true when the event ends without the status step.
bool on_key(Context& c, const event::KeyPressed& k) {
    TextInputState& s = c.state();
    // Without focus the key is left uncaptured.
    if (!s.is_focused())
        return false;
    const TextInput& r = c.record;
    const Value& value = r.value;
    // Describes the cursor as it was before this key. In a span, start is the fixed end and end
    // the moving one, while left and right are in text order.
    const auto span = s.cursor.span(value.len());

    if (k.modifiers.ctrl) {
        // The letters are compared in lower case, and latin is upper case while Shift is held, so
        // Ctrl+Shift combinations match none of these.
        switch (k.latin) {
        case U'a': {
            const TextCursor before = s.cursor;
            s.cursor = whole_text(value);
            c.motion_done(before);
            return true;
        }
        case U'c':
            // The masked text must not reach the clipboard. Leaving the switch goes on to the text
            // handling below, without copying.
            if (r.is_secure)
                break;
            if (span.is_selection())
                c.shell.write_clipboard = value.select(span.left(), span.right()).to_string();
            c.shell.capture();
            return true;
        case U'v':
            // AltGr can arrive as Ctrl and Alt together, in which case the key is typing a
            // character.
            if (k.modifiers.alt)
                break;
            if (!r.on_input)
                return true;
            // The first press only asks for the clipboard; the text is inserted when
            // ClipboardAnswer arrives. That turns the state to Held, so key repeats paste the held
            // text again without asking. Presses while the answer is pending do nothing.
            if (s.paste.kind == PasteState::Kind::None) {
                c.shell.read_clipboard = true;
                s.paste.kind = PasteState::Kind::Pending;
            } else if (s.paste.kind == PasteState::Kind::Held) {
                Value edited = value;
                edited.paste(s.cursor, s.paste.held);
                c.publish_edit(std::move(edited), true);
            }
            return true;
        case U'x':
            if (r.is_secure)
                break;
            if (!r.on_input)
                return true;
            {
                // The selection is copied out before publish_edit, which replaces the record's
                // value that this reference points to.
                if (span.is_selection())
                    c.shell.write_clipboard = value.select(span.left(), span.right()).to_string();
                Value edited = value;
                edited.delete_forward(s.cursor);
                c.publish_edit(std::move(edited), false);
            }
            return true;
        default:
            break;
        }
    }

    if (!k.text.empty()) {
        if (!r.on_input)
            return true;
        // Typing ends a paste in progress, so a late clipboard answer is ignored.
        s.paste = {};
        // Keys such as Enter or Backspace may carry a control character as their text; they go on
        // to the named keys below.
        if (!is_control_code_point(first_code_point(k.text))) {
            // Every printable character of the text, not only the first.
            Value edited = value;
            edited.insert(s.cursor, printable(k.text));
            c.publish_edit(std::move(edited), false);
            return true;
        }
    }

    const TextCursor before = s.cursor;
    const bool shift = k.modifiers.shift;
    const bool ctrl = k.modifiers.ctrl;
    switch (k.named) {
    case ui::NamedKey::Enter:
        // Without a submit message Enter stays uncaptured and is free for others.
        if (r.on_submit.has_value()) {
            c.shell.publish(r.on_submit);
            c.shell.capture();
        }
        break;
    case ui::NamedKey::Backspace:
    case ui::NamedKey::Delete: {
        if (!r.on_input)
            return true;
        const bool back = k.named == ui::NamedKey::Backspace;
        Value edited = value;
        // With Ctrl and no selection, the cursor is first stretched over the part to remove, and
        // the ordinary deletion below then takes it out.
        if (!span.is_selection() && ctrl) {
            // Stopping at words would show where they lie in the masked text, so everything on
            // that side of the caret goes.
            if (r.is_secure)
                s.cursor = TextCursor::from(span.end, back ? 0 : value.len());
            else if (back)
                s.cursor.select_left_by_words(value);
            else
                s.cursor.select_right_by_words(value);
        }
        if (back)
            edited.backspace(s.cursor);
        else
            edited.delete_forward(s.cursor);
        c.publish_edit(std::move(edited), false);
        break;
    }
    // Ctrl moves by words, except in a secure field, where it jumps to the start for the same
    // reason as in deletion. Shift keeps the fixed end of the selection in place.
    case ui::NamedKey::Left:
        if (ctrl && r.is_secure)
            s.cursor = shift ? TextCursor::from(span.start, 0) : TextCursor::index(0);
        else if (ctrl && shift)
            s.cursor.select_left_by_words(value);
        else if (ctrl)
            s.cursor.move_left_by_words(value);
        else if (shift)
            s.cursor.select_left(value);
        else
            s.cursor.move_left(value);
        c.motion_done(before);
        break;
    case ui::NamedKey::Right:
        if (ctrl && r.is_secure)
            s.cursor =
                shift ? TextCursor::from(span.start, value.len()) : TextCursor::index(value.len());
        else if (ctrl && shift)
            s.cursor.select_right_by_words(value);
        else if (ctrl)
            s.cursor.move_right_by_words(value);
        else if (shift)
            s.cursor.select_right(value);
        else
            s.cursor.move_right(value);
        c.motion_done(before);
        break;
    case ui::NamedKey::Home:
        // With the caret at 5, Shift+Home selects from 5 back to 0, and the fixed end stays at 5.
        s.cursor = shift ? TextCursor::from(span.start, 0) : TextCursor::index(0);
        c.motion_done(before);
        break;
    case ui::NamedKey::End:
        s.cursor =
            shift ? TextCursor::from(span.start, value.len()) : TextCursor::index(value.len());
        c.motion_done(before);
        break;
    case ui::NamedKey::Escape:
        // Ending the drag and the paste along with the focus keeps a button or key still held down
        // from acting on the field afterwards.
        s.unfocus();
        s.drag = {};
        s.paste = {};
        s.keyboard_modifiers = {};
        c.shell.capture();
        break;
    default:
        break;
    }
    return false;
}

// Handles a press of the left button, inside or outside the field. The bounds test comes first
// because everything after it reads the cursor position, which is present only if the test
// succeeded.
void on_press(Context& c) {
    TextInputState& s = c.state();
    const TextInput& r = c.record;
    if (!c.layout.bounds.contains(c.cursor)) {
        // The message goes out before the focus is dropped, as it depends on the field having been
        // focused.
        if (s.is_focused() && r.on_unfocus.has_value())
            c.shell.publish(r.on_unfocus);
        s.unfocus();
        return;
    }
    const TextCursor before = s.cursor;
    // Published for every press inside the field, also when it already has the focus.
    if (r.on_focus)
        c.shell.publish(r.on_focus(r.value.to_string()));
    s.focus = FocusRecord{c.now, c.now, true};
    // The kind follows from the previous click, its place and its time, which is why the click is
    // stored further down.
    const Click click =
        classify_click(s.last_click, c.cursor->x, c.cursor->y, ui::PointerButton::Left, c.now);
    const double x = c.target_x(c.cursor->x);
    const Value& value = r.value;
    switch (click.kind) {
    case ClickKind::Single: {
        // A press left of the text means the start, without a hit test.
        const std::size_t p = x > 0 ? c.position_under(x) : 0;
        if (s.keyboard_modifiers.shift)
            s.cursor = TextCursor::from(s.cursor.span(value.len()).start, p);
        else
            s.cursor = TextCursor::index(p);
        // Dragging by clusters uses the start of the cursor's span as its fixed end, so the anchor
        // here goes unused.
        s.drag = {DragState::Kind::Clusters, 0};
        break;
    }
    case ClickKind::Double:
        // A word selection would show the word boundaries of a masked text, so the whole of it is
        // selected and no drag begins.
        if (r.is_secure) {
            s.cursor = whole_text(value);
            s.drag = {};
        } else {
            const std::size_t q = c.position_under(x);
            s.cursor = TextCursor::from(value.previous_start_of_word(q), value.next_end_of_word(q));
            // The position pressed is remembered, so that a drag can grow the selection from this
            // word in either direction.
            s.drag = {DragState::Kind::Words, q};
        }
        break;
    case ClickKind::Triple:
        s.cursor = whole_text(value);
        s.drag = {};
        break;
    }
    s.last_click = click;
    if (!(s.cursor == before))
        c.shell.request_redraw();
    c.shell.capture();
}

void on_move(Context& c) {
    TextInputState& s = c.state();
    // The bounds aren't tested, so a drag goes on outside the field as long as the pointer has a
    // position.
    if (s.drag.kind == DragState::Kind::None || !c.cursor)
        return;
    const Value& value = c.record.value;
    const TextCursor before = s.cursor;
    const std::size_t q = c.position_under(c.target_x(c.cursor->x));
    if (s.drag.kind == DragState::Kind::Clusters) {
        s.cursor = TextCursor::from(s.cursor.span(value.len()).start, q);
    } else {
        // The word at the anchor stays selected whichever way the pointer goes. With the anchor at
        // 8, moving to 2 selects from the start of the word at 2 to the end of the word at 8.
        const std::size_t a = s.drag.anchor;
        s.cursor =
            q >= a ? TextCursor::from(value.previous_start_of_word(a), value.next_end_of_word(q))
                   : TextCursor::from(value.previous_start_of_word(q), value.next_end_of_word(a));
    }
    c.restart_blink();
    // The redraw is skipped while the pointer moves within the same cluster or word.
    if (!same_visible_selection(before, s.cursor, value.len()))
        c.shell.request_redraw();
    c.shell.capture();
}

// Tells the input method where the caret stands, so that its window can open there. With a
// selection the left edge is used.
ImeRequest ime_request(const TextInputTree& tree, const TextInput& record,
                       const TextInputLayout& layout) {
    const TextInputState& s = tree.state;
    const Paragraph& p = s.value_paragraph;
    const std::size_t at = s.cursor.span(p.clusters()).left();
    const double x = p.x_of(at).value_or(0);
    // Repeats the scrolling of draw_text_input, which keeps 5 units free after the caret: in an
    // area of 100 a caret at 120 gives an offset of 25 and appears at 95. The two formulas must
    // stay alike.
    const double o = std::max(0.0, x + 5 - layout.text.width);
    const double left = std::floor(layout.text.x + x) - o + alignment_offset(record, layout, p);
    std::optional<std::string> preedit;
    if (s.preedit)
        preedit = s.preedit->content;
    return {Rect{left, layout.text.y, 1, layout.text.height}, record.is_secure, preedit};
}

} // namespace

// The record's own settings win over the defaults. The line height is worked out from the final
// size, so a relative one follows the text.
TextFormat text_input_format(const TextInput& record, const TextDefaults& defaults) {
    const double size = record.size.value_or(defaults.size);
    return {record.font.value_or(defaults.family), size, record.line_height.pixels(size)};
}

double text_input_height(const TextInput& record, const TextDefaults& defaults) {
    return text_input_format(record, defaults).line_height + record.padding.top +
           record.padding.bottom;
}

// Divides the given size into text and icon areas and refreshes the paragraphs in the state.
// Rectangles are relative to the widget's own corner.
TextInputLayout layout_text_input(const TextInput& record, TextInputTree& tree,
                                  const ParagraphShaper& shaper, const TextDefaults& defaults,
                                  double width, double height) {
    const TextFormat format = text_input_format(record, defaults);
    width = std::max(0.0, width);
    height = std::max(0.0, height);
    // Each padding takes no more than what is left, so no area turns negative: with a height of 10
    // and 8 above and below, top is 8, bottom 2 and the text area 0.
    const double top = std::min(record.padding.top, height);
    const double bottom = std::min(record.padding.bottom, height - top);
    const double left = std::min(record.padding.left, width);
    const double right = std::min(record.padding.right, width - left);
    const double area_w = width - left - right;
    const double area_h = std::min(format.line_height, height - top - bottom);

    TextInputState& s = tree.state;
    // Paragraphs are kept from one layout to the next and shaped again only when text or format
    // differ.
    if (s.placeholder_paragraph.text() != record.placeholder ||
        !(s.placeholder_paragraph.format() == format))
        s.placeholder_paragraph = shaper.shape(Value(record.placeholder), format);
    rebuild_value_paragraph(s, shaper, displayed(record), format);

    TextInputLayout layout{Rect{0, 0, width, height}, Rect{left, top, area_w, area_h}, {}};
    if (record.icon) {
        // The icon takes the line height of the text, so both are centred on the same line.
        const TextFormat icon_format{record.icon->font, record.icon->size.value_or(defaults.size),
                                     format.line_height};
        if (s.icon_paragraph.text() != record.icon->code_point ||
            !(s.icon_paragraph.format() == icon_format))
            s.icon_paragraph = shaper.shape(Value(record.icon->code_point), icon_format);
        const double w = s.icon_paragraph.width();
        const double gap = record.icon->spacing;
        // An area of 100 with an icon of 16 and a gap of 4 leaves 80 for the text. In a narrow
        // field the text shrinks to 0 before the icon gives way.
        const double text_w = std::max(0.0, area_w - w - gap);
        if (record.icon->side == TextInputIcon::Side::Left) {
            layout.text = Rect{left + w + gap, top, text_w, area_h};
            layout.icon = Rect{left, top, w, area_h};
        } else {
            layout.text = Rect{left, top, text_w, area_h};
            layout.icon = Rect{left + area_w - w, top, w, area_h};
        }
    }
    return layout;
}

// Applies one event to the state and the record, then checks whether the status changed the look
// of the field. The cursor must be in the same coordinates as the layout.
void update_text_input(TextInputTree& tree, TextInput& record, const TextInputLayout& layout,
                       const Event& event, std::optional<Point> cursor, ui::TimePoint now,
                       const ParagraphShaper& shaper, const TextDefaults& defaults, Shell& shell) {
    Context c{tree, record, layout, cursor, now, shaper, defaults, shell};
    TextInputState& s = tree.state;
    bool ended = false;
    bool redraw_event = false;

    if (const auto* k = std::get_if<event::KeyPressed>(&event)) {
        ended = on_key(c, *k);
    } else if (const auto* k = std::get_if<event::KeyReleased>(&event)) {
        // The release belongs to a Ctrl+V this field may have handled, so it is captured too; both
        // cases count because Shift may be down.
        if (s.is_focused() && (k->latin == U'v' || k->latin == U'V'))
            shell.capture();
        // Releasing any key ends the paste, so the next Ctrl+V asks for the clipboard afresh.
        s.paste = {};
    } else if (const auto* m = std::get_if<event::ModifiersChanged>(&event)) {
        // Button events carry no modifiers, so on_press reads Shift from here.
        s.keyboard_modifiers = m->modifiers;
    } else if (const auto* b = std::get_if<event::ButtonPressed>(&event)) {
        if (b->button == ui::PointerButton::Left)
            on_press(c);
    } else if (const auto* b = std::get_if<event::ButtonReleased>(&event)) {
        // The drag ends wherever the button is released, inside or outside the field.
        if (b->button == ui::PointerButton::Left)
            s.drag = {};
    } else if (std::holds_alternative<event::PointerMoved>(event)) {
        on_move(c);
    } else if (const auto* r = std::get_if<event::RedrawRequested>(&event)) {
        redraw_event = true;
        if (s.focus && s.focus->is_window_focused) {
            s.focus->now = r->now;
            // A caret has to be redrawn when it blinks. A selection shows no caret, so no further
            // frame is needed.
            if (!s.cursor.span(record.value.len()).is_selection())
                shell.request_redraw_at(next_blink_toggle(*s.focus, r->now));
            // Sent with every redraw, so the input method follows the caret after any edit or
            // movement.
            shell.ime = ime_request(tree, record, layout);
        }
    } else if (std::holds_alternative<event::WindowFocused>(event)) {
        if (s.focus) {
            // The field keeps its focus while the window is inactive; this flag alone decides
            // whether the caret is drawn. Restarting the blink begins a fresh interval on return.
            s.focus->is_window_focused = true;
            c.restart_blink();
            shell.request_redraw();
        }
    } else if (std::holds_alternative<event::WindowUnfocused>(event)) {
        if (s.focus)
            s.focus->is_window_focused = false;
    } else if (std::holds_alternative<event::ImeOpened>(event)) {
        s.preedit = Preedit{};
        shell.request_redraw();
    } else if (std::holds_alternative<event::ImeClosed>(event)) {
        s.preedit.reset();
        shell.request_redraw();
    } else if (const auto* p = std::get_if<event::ImePreedit>(&event)) {
        if (s.is_focused()) {
            // Text in composition is kept beside the value, which changes only with the commit.
            s.preedit = Preedit{p->content, p->selection, record.size};
            shell.request_redraw();
        }
    } else if (const auto* commit = std::get_if<event::ImeCommit>(&event)) {
        if (s.is_focused() && record.on_input) {
            Value edited = record.value;
            edited.paste(s.cursor, Value(commit->text));
            // A commit is inserted like a paste but published as typing, and it ends any paste in
            // progress.
            s.paste = {};
            c.publish_edit(std::move(edited), false);
        }
    } else if (const auto* answer = std::get_if<event::ClipboardAnswer>(&event)) {
        // The answer counts only while it is awaited. If a key was released or text typed in the
        // meantime, the state is no longer Pending and the answer is dropped.
        if (answer->text && s.is_focused() && record.on_input &&
            s.paste.kind == PasteState::Kind::Pending) {
            s.paste = {PasteState::Kind::Held, Value(*answer->text)};
            Value edited = record.value;
            edited.paste(s.cursor, s.paste.held);
            c.publish_edit(std::move(edited), true);
            return;
        }
    }
    if (ended)
        return;

    // Only a redraw event stores the status; other events compare with it and ask for a redraw on
    // a difference. last_status therefore stays the status of the last redraw, which is the one
    // draw_text_input uses.
    const TextInputStatus status = status_of(tree, record, layout, cursor);
    if (redraw_event)
        tree.last_status = status;
    else if (tree.last_status && !(*tree.last_status == status))
        shell.request_redraw();
}

DrawList draw_text_input(const TextInputTree& tree, const TextInput& record,
                         const TextInputLayout& layout, const Theme& theme) {
    DrawList out;
    const TextInputState& s = tree.state;
    // Before the first redraw event no status is stored, and the field is drawn as disabled.
    const TextInputStatus status = tree.last_status.value_or(TextInputStatus::disabled());
    const TextInputStyle style =
        record.style ? record.style(theme, status) : text_input_default_style(theme, status);
    out.fill(layout.bounds, style.background, style.border);

    if (record.icon && layout.icon) {
        const Paragraph& icon = s.icon_paragraph;
        out.text(icon,
                 {layout.icon->x + (layout.icon->width - icon.width()) / 2,
                  layout.icon->y + (layout.icon->height - icon.height()) / 2},
                 style.icon, *layout.icon);
    }

    const Paragraph& value = s.value_paragraph;
    const double align = alignment_offset(record, layout, value);
    double offset = 0;
    std::optional<Rect> mark;
    Color mark_color = style.value;
    if (s.focus && s.focus->is_window_focused) {
        const auto span = s.cursor.span(value.clusters());
        if (span.is_selection()) {
            const double l = value.x_of(span.left()).value_or(0);
            const double r = value.x_of(span.right()).value_or(0);
            // Scrolling follows the moving end of the selection, so that end stays in view: in an
            // area of 100 an end at 130 gives an offset of 35.
            offset = std::max(0.0, value.x_of(span.end).value_or(0) + 5 - layout.text.width);
            mark = Rect{layout.text.x + l, layout.text.y, r - l, layout.text.height};
            mark_color = style.selection;
        } else {
            const double x = value.x_of(span.end).value_or(0);
            offset = std::max(0.0, x + 5 - layout.text.width);
            // The caret is one unit wide and placed on a whole pixel before the shift. A field
            // without on_input shows none.
            if (record.on_input && caret_visible(*s.focus))
                mark = Rect{std::floor(layout.text.x + x), layout.text.y, 1, layout.text.height};
        }
    }
    // Marks and text move by the same amount, which keeps them aligned; the clip cuts off what the
    // shift moves out.
    const double shift = align - offset;
    out.push_clip(layout.text);
    if (mark) {
        mark->x += shift;
        // Drawn before the text, so the selection lies behind the glyphs.
        out.fill(*mark, mark_color);
    }
    const bool composing = s.preedit && !s.preedit->content.empty();
    const bool empty = record.value.empty();
    // The placeholder gives way as soon as a composition has content, although the value itself is
    // still empty.
    if (!empty || !composing) {
        const Paragraph& shown = empty ? s.placeholder_paragraph : value;
        out.text(shown,
                 {layout.text.x + shift, layout.text.y + (layout.text.height - shown.height()) / 2},
                 empty ? style.placeholder : style.value, layout.text);
    }
    out.pop_clip();
    return out;
}

// A field that can't be edited shows the idle pointer, as the text pointer would promise typing.
ui::CursorShape text_input_pointer(const TextInput& record, const TextInputLayout& layout,
                                   std::optional<Point> cursor) {
    if (!layout.bounds.contains(cursor))
        return ui::CursorShape::None;
    return record.on_input ? ui::CursorShape::Text : ui::CursorShape::Idle;
}

} // namespace gui_widget
