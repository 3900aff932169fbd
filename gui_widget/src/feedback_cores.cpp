/*
 * Connects the widget cores to the toolkit. An event goes through the core's bridge into window
 * coordinates, then the kept state is laid out and updated, a layer is moved if the core has one,
 * and the reaction goes to the shell. Painting reads the same state, so a layout must have run
 * before it; arrange sees to that where no event has come yet. Size hints of the button group,
 * pick list and menu use a state of their own and leave the kept one alone.
 */
#include "gui_widget/feedback_cores.h"

#include "gui_widget/paint_qt.h"
#include "gui_widget/style.h"
#include "ui/focus_ring.h"

#include <QPainter>

namespace gui_widget {

namespace {

// Window focus changes reach a widget also while its window is being torn
// down, when the runtime's text services may already be gone; these
// widgets have nothing to do on them.
bool ignored(const std::optional<CoreEvent>& ev) {
    // Events the bridge gave no translation for are dropped here too, so callers may dereference
    // the result afterwards.
    return !ev || std::holds_alternative<FocusLostEvent>(*ev);
}

// Stands for no limit while measuring; being finite, it can be divided and compared like any other
// width.
constexpr double unbounded = 100000;

// The widget's size is the upper limit, and compress_width is off, so a filling width takes all of
// it.
Limits within(const Box& widget) {
    return {{0, 0}, {widget.w, widget.h}, false};
}
// compress_width is on here, so a filling button group reports its natural width and not the huge
// limit.
Limits measuring() {
    return {{0, 0}, {unbounded, unbounded}, true};
}

// Opens, moves or closes a core's layer so that it lies at `want`.
void sync(ui::Shell& shell, EventBridge& bridge, bool& shown, Box& at,
          const std::optional<Box>& want, double index = ui::layer_order::popup) {
    // A missing or empty box closes the layer, once. The old box stays in `at`, which does no
    // harm: shown is false, and the next box opens the layer whatever its position.
    if (!want || want->w <= 0 || want->h <= 0) {
        if (shown)
            shell.close_layer();
        shown = false;
        return;
    }
    // Later layer events are converted with this origin, so it is set on every call that has a
    // box.
    bridge.set_layer_origin(want->position());
    // Sync runs after nearly every event; the comparison keeps it from asking for a layer that
    // already lies in the right place.
    if (!shown || at != *want)
        shell.open_layer(bridge.layer_at(*want, index));
    shown = true;
    at = *want;
}

// Over dialogs, under the lists and pop-ups a user opens.
constexpr double toast_layer_index = ui::layer_order::notice;

} // namespace

ui::Color inherited_text_color() {
    return Theme::dark().base().text;
}

// Spinner.

void SpinnerCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    const auto ev = bridge.translate(e, shell.surface());
    if (ignored(ev))
        return;
    if (!state)
        state = spinner_state(shell.now());
    EventBridge::apply(spinner_update(*state, r, *ev, bridge.window_place().widget), shell);
}

void SpinnerCore::draw(QPainter& p, const Record& r, const ui::DrawState& d) const {
    // The frame that comes with every new record starts the state; until
    // it arrives the dot stands at its start.
    const Box w = bridge.window_place().widget;
    // The paint list is in window coordinates while the painter starts at the widget's corner,
    // hence the position handed over with it.
    paint(p, spinner_paint(state.value_or(spinner_state(d.now)), r, w, inherited_text_color()),
          w.position());
}

ui::SizeHint SpinnerCore::size_hint(const Record& r, const ui::MeasureContext&) const {
    return {{r.width, r.height}, ui::Length::fixed(r.width), ui::Length::fixed(r.height)};
}

// Peak meter.

void PeakMeterCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    const auto ev = bridge.translate(e, shell.surface());
    if (!ev || !is_frame(*ev))
        return;
    if (!state)
        state = peak_meter_state(r);
    // The record goes into the state first, then the width, and the update comes last, so that it
    // works from current values of both.
    peak_meter_diff(*state, r);
    const Box w = bridge.window_place().widget;
    peak_meter_layout(*state, r, w.w);
    EventBridge::apply(peak_meter_update(*state, *ev, w), shell);
}

void PeakMeterCore::draw(QPainter& p, const Record& r, const ui::DrawState&) const {
    // Until the first frame starts the state, the meter shows the record.
    const Box w = bridge.window_place().widget;
    paint(p, peak_meter_paint(state ? *state : peak_meter_state(r), r, w), w.position());
}

ui::SizeHint PeakMeterCore::size_hint(const Record&, const ui::MeasureContext&) const {
    return {{60, peak_meter_height}, ui::Length::fill(), ui::Length::fixed(peak_meter_height)};
}

// Button group.

void ButtonGroupCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    const auto ev = bridge.translate(e, shell.surface());
    if (ignored(ev))
        return;
    const Box w = bridge.window_place().widget;
    button_group_layout(state, r, within(w), shell.text());
    Reaction out = button_group_update(state, r, *ev, bridge.cursor(), w);
    // The pointer shape is set only over the widget; elsewhere this core leaves the shape as it
    // is.
    if (is_over(bridge.cursor(), w))
        shell.set_cursor(ui::CursorShape::Pointer);
    EventBridge::apply(std::move(out), shell);
}

// Fills the segment boxes from the arrangement's text measurer, so the group can be painted before
// any event reaches it. Without a measurer the previous layout stays.
ui::Arranged ButtonGroupCore::arrange(const Record& r, const ui::Arrangement& a) {
    if (a.text)
        button_group_layout(state, r, within(bridge.window_place().widget), *a.text);
    return {};
}

void ButtonGroupCore::draw(QPainter& p, const Record& r, const ui::DrawState& d) const {
    const Box w = bridge.window_place().widget;
    paint(p, button_group_paint(state, r, w, w, inherited_text_color(), d.scale), w.position());
    // The ring marks the segment Space would press.
    if (d.focus_visible && !r.options.empty()) {
        const std::size_t at = button_group_key_segment(state, r);
        // Until a layout has run there are no segments, while the key segment may already be 0.
        if (at < state.segments.size()) {
            const Box& s = state.segments[at];
            // Segment boxes are relative to the group's corner, which is the painter's origin
            // here, so the ring needs no translation.
            ui::paint_focus_ring(p, QRectF(s.x, s.y, s.w, s.h), 1.0);
        }
    }
}

// A fresh state is laid out without limits. Using the kept one would replace the boxes that
// pointer tests and painting depend on.
ui::SizeHint ButtonGroupCore::size_hint(const Record& r, const ui::MeasureContext& m) {
    ButtonGroupState probe;
    button_group_layout(probe, r, measuring(), *m.text);
    return {{probe.size.w, probe.size.h}, r.width, ui::Length::shrink()};
}

// Pick list.

void PickListCore::sync_layer(const Record&, ui::Shell& shell) {
    sync(shell, bridge, layer_shown_, layer_rect_,
         state.is_open ? std::optional<Box>(state.list.bounds) : std::nullopt);
}

// The focus events are read before translation because the bridge returns nothing for them, and
// the method then leaves early.
void PickListCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    // The wheel is the field's once the user chose it (a click or Tab), not
    // when the window handed it the focus on opening.
    if (const auto* g = std::get_if<ui::event::FocusGained>(&e))
        state.focus_chosen = g->by_user;
    else if (std::holds_alternative<ui::event::FocusLost>(e))
        state.focus_chosen = false;
    const auto ev = bridge.translate(e, shell.surface());
    if (ignored(ev))
        return;
    const WindowPlace& place = bridge.window_place();
    state.focused = shell.focused();
    // The wheel must not stay with a field that has lost the focus, so the flag is checked against
    // the shell on every event that gets this far.
    state.focus_chosen = state.focus_chosen && state.focused;
    pick_list_layout(state, r, within(place.widget), shell.text());
    // The list is placed twice. The update needs current boxes for its hit tests, and it may open
    // or change the list, so the second pass gives sync_layer the bounds that now hold.
    pick_list_list_layout(state, r, place.widget, place.window);
    Reaction out = pick_list_update(state, r, *ev, bridge.cursor(), place.widget);
    pick_list_list_layout(state, r, place.widget, place.window);
    // Off the field, over its open list as well, the shape is set to None.
    shell.set_cursor(is_over(bridge.cursor(), place.widget) ? ui::CursorShape::Pointer
                                                            : ui::CursorShape::None);
    sync_layer(r, shell);
    EventBridge::apply(std::move(out), shell);
}

ui::Arranged PickListCore::arrange(const Record& r, const ui::Arrangement& a) {
    if (a.text)
        pick_list_layout(state, r, within(bridge.window_place().widget), *a.text);
    return {};
}

void PickListCore::draw(QPainter& p, const Record& r, const ui::DrawState& d) const {
    const WindowPlace& place = bridge.window_place();
    paint(p, pick_list_paint(state, r, Theme::dark(), place.widget, place.widget),
          place.widget.position());
    if (d.focus_visible)
        ui::paint_focus_ring(p, QRectF(0, 0, d.size.width, d.size.height), 1.0);
}

void PickListCore::draw_layer(QPainter& p, const Record& r, const ui::DrawState&) const {
    // The layer may still be asked to paint after the list has closed; nothing is drawn then.
    if (state.is_open)
        paint(p, pick_list_list_paint(state, r, Theme::dark()), state.list.bounds.position());
}

ui::SizeHint PickListCore::size_hint(const Record& r, const ui::MeasureContext& m) {
    PickListState probe;
    pick_list_layout(probe, r, measuring(), *m.text);
    return {{probe.size.w, probe.size.h}, r.width, ui::Length::shrink()};
}

// Menu.

void MenuCore::sync_layer(const Record&, ui::Shell& shell) {
    sync(shell, bridge, layer_shown_, layer_rect_,
         state.open_entry ? std::optional<Box>(state.list.bounds) : std::nullopt);
}

// Follows the pick list's pattern: the entries and the open list are placed before the update, and
// the list again after it, since the update may have opened, switched or closed an entry.
void MenuCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    const auto ev = bridge.translate(e, shell.surface());
    if (ignored(ev))
        return;
    const WindowPlace& place = bridge.window_place();
    menu_layout(state, r, within(place.widget), shell.text());
    menu_list_layout(state, r, place.widget, place.window, shell.text());
    Reaction out = menu_update(state, r, *ev, bridge.cursor(), place.widget);
    menu_list_layout(state, r, place.widget, place.window, shell.text());
    // The shape is set only for events from the layer; those on the menu bar leave it alone.
    if (shell.surface() == ui::Surface::Layer)
        shell.set_cursor(menu_list_pointer(state, r, bridge.cursor()) == PointerShape::Hand
                             ? ui::CursorShape::Pointer
                             : ui::CursorShape::Idle);
    sync_layer(r, shell);
    EventBridge::apply(std::move(out), shell);
}

ui::Arranged MenuCore::arrange(const Record& r, const ui::Arrangement& a) {
    if (a.text)
        menu_layout(state, r, within(bridge.window_place().widget), *a.text);
    return {};
}

void MenuCore::draw(QPainter& p, const Record& r, const ui::DrawState& d) const {
    const WindowPlace& place = bridge.window_place();
    paint(p, menu_paint(state, r, place.widget, place.widget, inherited_text_color()),
          place.widget.position());
    // The ring marks the entry the keys act on.
    if (d.focus_visible && state.key_entry < state.entry_slots.size()) {
        // Checked against the slots first, because the key entry may point past them when entries
        // are fewer or not laid out yet.
        const Box& s = state.entry_slots[state.key_entry];
        ui::paint_focus_ring(p, QRectF(s.x, s.y, s.w, s.h), 1.0);
    }
}

void MenuCore::draw_layer(QPainter& p, const Record& r, const ui::DrawState&) const {
    if (state.open_entry)
        paint(p, menu_list_paint(state, r, inherited_text_color()), state.list.bounds.position());
}

// The width is the right edge of the farthest entry and not the probe's own size, as
// compress_width is off here and the limit is huge. A menu without entries gets zero.
ui::SizeHint MenuCore::size_hint(const Record& r, const ui::MeasureContext& m) {
    MenuState probe;
    menu_layout(probe, r, {{0, 0}, {unbounded, unbounded}, false}, *m.text);
    double w = 0;
    for (const Box& s : probe.entry_slots)
        w = std::max(w, s.right());
    return {{w, probe.size.h}, ui::Length::fill(), ui::Length::shrink()};
}

// Toasts.

void ToastLayerCore::sync_layer(const Record&, ui::Shell& shell) {
    std::optional<Box> want;
    for (std::size_t i = 0; i < state.layouts.size(); ++i) {
        if (!toast_card_shown(state, i))
            continue;
        const ToastCardLayout& l = state.layouts[i];
        const double top = want ? std::min(want->y, l.card.y) : l.card.y;
        const double bottom = want ? std::max(want->bottom(), l.card.bottom()) : l.card.bottom();
        // From the window's left edge: the cards slide in from beyond it.
        want = Box{0, top, 20 + toast_card_width, bottom - top};
    }
    if (!want || want->w <= 0 || want->h <= 0) {
        sync(shell, bridge, layer_shown_, layer_rect_, std::nullopt);
        // Cleared along with the layer, so no input areas of cards now gone are kept.
        layer_input_.clear();
        return;
    }
    // The close boxes, moved to the layer's own coordinates, become the areas of the layer that
    // take input.
    std::vector<Box> glyphs;
    for (std::size_t i = 0; i < state.layouts.size(); ++i)
        if (toast_card_shown(state, i))
            glyphs.push_back(state.layouts[i].close_box.translated(-want->x, -want->y));
    bridge.set_layer_origin(want->position());
    // The close boxes are compared as well, since they can change while the layer's box stays the
    // same, for instance when a card in the middle goes.
    if (layer_shown_ && layer_rect_ == *want && layer_input_ == glyphs)
        return;
    // Above every other layer, the application's dialogs included.
    ui::LayerRequest request = bridge.layer_at(*want, toast_layer_index);
    for (const Box& g : glyphs)
        request.input.push_back({g.x, g.y, g.w, g.h});
    // Opened directly because sync knows nothing of input areas; the shown flag and the box are
    // therefore kept up by hand.
    shell.open_layer(request);
    layer_shown_ = true;
    layer_rect_ = *want;
    layer_input_ = std::move(glyphs);
}

void ToastLayerCore::update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell) {
    const auto ev = bridge.translate(e, shell.surface());
    if (ignored(ev))
        return;
    const ui::TimePoint now = shell.now();
    // New records are merged only on a frame. The layout then follows on every event, so that the
    // update tests the pointer against cards that match the state.
    if (is_frame(*ev))
        toast_layer_diff(state, r, now);
    toast_layer_layout(state, r, bridge.window_place().window, shell.text(),
                       bridge.window_place().dialogs);
    Reaction out = toast_layer_update(state, r, *ev, bridge.cursor(), now);
    if (shell.surface() == ui::Surface::Layer)
        shell.set_cursor(toast_layer_pointer(state, bridge.cursor()) == PointerShape::Hand
                             ? ui::CursorShape::Pointer
                             : ui::CursorShape::Idle);
    sync_layer(r, shell);
    EventBridge::apply(std::move(out), shell);
}

// Lays the cards out again when a measurer is at hand, but offsets the painting by the box the
// layer was last opened with, since that is where the painter's origin lies.
void ToastLayerCore::draw_layer(QPainter& p, const Record& r, const ui::DrawState& d) {
    if (d.text)
        toast_layer_layout(state, r, bridge.window_place().window, *d.text,
                           bridge.window_place().dialogs);
    paint(p, toast_layer_paint(state, inherited_text_color()), layer_rect_.position());
}

} // namespace gui_widget
