// The numeric entry field: a one-line text field for a fixed-point number
// with an up and a down arrow cell at its right edge. Its record, tree
// state, layout, event handling and drawing, all Qt-free; SpinBoxWidget
// (spin_box_widget.h) puts it on screen. The widget never changes the
// application's SpinBoxValue: every edit, commit and step is published as a
// SpinBoxChange for the application to apply.
#pragma once

#include "gui_widget/click_tracker.h"
#include "gui_widget/draw_list.h"
#include "gui_widget/paragraph.h"
#include "gui_widget/spin_box_value.h"
#include "gui_widget/style.h"
#include "gui_widget/text_input.h"
#include "gui_widget/text_input/field_state.h"
#include "gui_widget/widget_event.h"
#include "ui/custom_widget.h"

#include <optional>

namespace gui_widget {

// Built by the view. Holds a copy of the application's value (`model`, also
// called `spin_value`), never a reference into application state, which a
// later update may move.
struct ManagedSpinBox {
    SpinBoxValue model;
    ui::Handler<SpinBoxChange> on_change;

    ManagedSpinBox(SpinBoxValue value, ui::Handler<SpinBoxChange> handler)
        : model(std::move(value)), on_change(std::move(handler)) {}
};

// The arrow under a left press not yet released.
enum class ArrowPress : std::uint8_t { Up = 0, Down = 1, None = 2 };

struct SpinBoxState {
    TextCursor cursor;
    Paragraph value_paragraph;
    Paragraph up_arrow_paragraph;
    Paragraph down_arrow_paragraph;
    PasteState paste;
    std::optional<FocusRecord> focus;
    std::optional<Click> last_click;
    ui::Modifiers keyboard_modifiers;
    FractionDigits fraction_digits = FractionDigits::One;
    bool is_dragging = false;
    ArrowPress pressed_arrow = ArrowPress::None;
    // Wheel notches seen since the last step (touchpads send fractions).
    double wheel_notches = 0;

    [[nodiscard]] bool is_focused() const { return focus.has_value(); }
};

// A fresh state for a spin box of N fraction digits.
[[nodiscard]] SpinBoxState fresh_spin_box_state(FractionDigits n);
// Replaces the state by a fresh one when it was made for another N, so
// that a field of another precision never inherits focus, cursor or paste.
void reset_spin_box_state(SpinBoxState& state, FractionDigits n);

struct SpinBoxTree {
    SpinBoxState state;
    // Kept here rather than in the record, which every view rebuilds.
    std::optional<SpinBoxStatus> last_status;
    std::optional<SpinBoxPart> last_hovered_part; // also called last_hovered_arrow
};

struct SpinBoxLayout {
    Rect bounds;
    Rect text;
    Rect up;
    Rect down;
    friend bool operator==(const SpinBoxLayout&, const SpinBoxLayout&) = default;
};

// The fixed look: default font at the default size, line height 1.3 times
// it; arrows "▴" and "▾" of the "icons" font at size 14.
[[nodiscard]] TextFormat spin_box_text_format(const TextDefaults& defaults);
// The intrinsic height G = floor(10 + L) + 1 (30 at size 15).
[[nodiscard]] double spin_box_height(const TextDefaults& defaults);

// Reshapes the paragraphs and lays the field out in `width` x `height`.
[[nodiscard]] SpinBoxLayout layout_spin_box(const ManagedSpinBox& record, SpinBoxTree& tree,
                                            const ParagraphShaper& shaper,
                                            const TextDefaults& defaults, double width,
                                            double height);

// Handles one event. The record's model copy is updated with every change
// published, so that a second key before the next view sees the first.
void update_spin_box(SpinBoxTree& tree, ManagedSpinBox& record, const SpinBoxLayout& layout,
                     const Event& event, std::optional<Point> cursor, ui::TimePoint now,
                     const ParagraphShaper& shaper, const TextDefaults& defaults, Shell& shell);

// `scale` is the zoom the list is drawn at: the caret is at least one
// screen pixel wide.
[[nodiscard]] DrawList draw_spin_box(const SpinBoxTree& tree, const ManagedSpinBox& record,
                                     const SpinBoxLayout& layout, const Theme& theme,
                                     ui::Scale scale);

[[nodiscard]] ui::CursorShape spin_box_pointer(const ManagedSpinBox& record,
                                               const SpinBoxLayout& layout,
                                               std::optional<Point> cursor);

} // namespace gui_widget
