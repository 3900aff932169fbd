// The runnable widgets of the feedback and menu group: each core holds its
// widget's tree state and drives the Qt-free logic of its own header through
// the runtime's shell. Build them with placed_widget<Core, Msg>(record).
#pragma once

#include "gui_widget/button_group.h"
#include "gui_widget/event_bridge.h"
#include "gui_widget/menu.h"
#include "gui_widget/peak_meter.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/spinner.h"
#include "gui_widget/toast.h"

class QPainter;

namespace gui_widget {

// The colour texts are drawn in, inherited from the application's theme.
[[nodiscard]] ui::Color inherited_text_color();

struct SpinnerCore {
    using Record = SpinnerRecord;
    EventBridge bridge;
    std::optional<SpinnerState> state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    void draw(QPainter& p, const Record& r, const ui::DrawState& d) const;
    [[nodiscard]] ui::SizeHint size_hint(const Record& r, const ui::MeasureContext&) const;
};

struct PeakMeterCore {
    using Record = PeakMeterRecord;
    EventBridge bridge;
    std::optional<PeakMeterState> state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    void draw(QPainter& p, const Record& r, const ui::DrawState& d) const;
    [[nodiscard]] ui::SizeHint size_hint(const Record& r, const ui::MeasureContext&) const;
};

struct ButtonGroupCore {
    using Record = ButtonGroupRecord;
    // One Tab stop for the whole group; the arrows move within it.
    static constexpr ui::Focus focus = ui::Focus::TabAndClick;
    EventBridge bridge;
    ButtonGroupState state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    // Lays the widget out for its record and size; drawing only reads it.
    ui::Arranged arrange(const Record& r, const ui::Arrangement& a);
    void draw(QPainter& p, const Record& r, const ui::DrawState& d) const;
    [[nodiscard]] ui::SizeHint size_hint(const Record& r, const ui::MeasureContext& m);
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return button_group_draws_same(old, next);
    }
};

struct PickListCore {
    using Record = PickListRecord;
    // Reached by Tab and by a click, so the keyboard opens and chooses too.
    static constexpr ui::Focus focus = ui::Focus::TabAndClick;
    // One with nothing to choose (no handler) is no Tab stop.
    [[nodiscard]] bool takes_focus(const Record& r) const { return static_cast<bool>(r.on_select); }
    EventBridge bridge;
    PickListState state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    // Lays the widget out for its record and size; drawing only reads it.
    ui::Arranged arrange(const Record& r, const ui::Arrangement& a);
    void draw(QPainter& p, const Record& r, const ui::DrawState& d) const;
    void draw_layer(QPainter& p, const Record& r, const ui::DrawState& d) const;
    [[nodiscard]] ui::SizeHint size_hint(const Record& r, const ui::MeasureContext& m);
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return pick_list_draws_same(old, next);
    }

private:
    void sync_layer(const Record& r, ui::Shell& shell);
    bool layer_shown_ = false;
    Box layer_rect_;
};

struct MenuCore {
    using Record = MenuRecord;
    // A Tab stop; a click opens a list without taking the focus from the
    // field the user was in.
    static constexpr ui::Focus focus = ui::Focus::Tab;
    EventBridge bridge;
    MenuState state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    // Lays the widget out for its record and size; drawing only reads it.
    ui::Arranged arrange(const Record& r, const ui::Arrangement& a);
    void draw(QPainter& p, const Record& r, const ui::DrawState& d) const;
    void draw_layer(QPainter& p, const Record& r, const ui::DrawState& d) const;
    [[nodiscard]] ui::SizeHint size_hint(const Record& r, const ui::MeasureContext& m);
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return menu_draws_same(old, next);
    }

private:
    void sync_layer(const Record& r, ui::Shell& shell);
    bool layer_shown_ = false;
    Box layer_rect_;
};

// The toast layer: a widget without area of its own that shows its cards in
// a layer at the window's lower left. The layer takes the pointer only over
// the cards; between and beside them it reaches what lies beneath.
struct ToastLayerCore {
    using Record = ToastLayerRecord;
    EventBridge bridge;
    ToastLayerState state;

    void place(const WindowPlace& p) { bridge.place(p); }
    void update(const ui::WidgetEvent& e, const Record& r, ui::Shell& shell);
    void draw(QPainter&, const Record&, const ui::DrawState&) const {}
    void draw_layer(QPainter& p, const Record& r, const ui::DrawState& d);
    [[nodiscard]] ui::SizeHint size_hint(const Record&, const ui::MeasureContext&) const {
        return {{0, 0}, ui::Length::fixed(0), ui::Length::fixed(0)};
    }
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return toast_layer_draws_same(old, next);
    }

private:
    void sync_layer(const Record& r, ui::Shell& shell);
    bool layer_shown_ = false;
    Box layer_rect_;
    // Where the layer takes the pointer, in its own coordinates: the cards'
    // close glyphs. Elsewhere a press over a card reaches the control
    // beneath it, so a toast never takes a click meant for one.
    std::vector<Box> layer_input_;
};

} // namespace gui_widget
