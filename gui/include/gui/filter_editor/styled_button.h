// The small flat buttons of the parameter editors: section tabs, the Undo
// and Apply pair, and the "?" marker of a label, each drawn in one of a few
// fixed looks, with its message (none: disabled).
#pragma once

#include "gui_widget/style.h"
#include "ui/core_widget.h"

#include <any>
#include <optional>
#include <string>

namespace merovane::filter_editor {

enum class ButtonLook : std::uint8_t {
    SelectedTab,
    UnselectedTab,
    Undo,
    Confirm,
    Marker, // text only, dimmed: the "?" beside a label
};

// Which corners are rounded.
struct Corners {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    friend bool operator==(const Corners&, const Corners&) = default;
};

struct ButtonColors {
    std::optional<ui::Color> background;
    ui::Color text;
    Corners corners;
    friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};

// The colours of `look` in `theme`; the text colours derive from the theme's
// base text colour.
[[nodiscard]] ButtonColors button_colors(ButtonLook look, const gui_widget::Theme& theme,
                                         bool hovered, bool disabled);

struct StyledButton {
    std::string label;
    std::string font_family;  // empty: the default font
    double text_size = 0;     // 0: the default size
    double line_height = 1.0; // times the text size
    ui::Padding padding;
    std::optional<double> width;
    std::optional<double> height;
    ButtonLook look = ButtonLook::UnselectedTab;
    std::any on_press; // empty: disabled (a marker is never pressed)
    ui::CursorShape hover_cursor = ui::CursorShape::Pointer;

    [[nodiscard]] bool enabled() const { return on_press.has_value(); }
};

struct StyledButtonCore {
    using Record = StyledButton;

    void update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell);
    void draw(QPainter& painter, const Record& record, const ui::DrawState& state);
    ui::SizeHint size_hint(const Record& record, const ui::MeasureContext& measure);
    // The message aside (only whether there is one shows).
    [[nodiscard]] bool draws_same(const Record& old, const Record& next) const {
        return old.label == next.label && old.font_family == next.font_family &&
               old.text_size == next.text_size && old.line_height == next.line_height &&
               old.padding == next.padding && old.width == next.width &&
               old.height == next.height && old.look == next.look &&
               old.enabled() == next.enabled() && old.hover_cursor == next.hover_cursor;
    }

    bool hovered = false;
    bool pressed = false;

private:
    double default_size_ = 15.0;
};

template <class Msg>
ui::Element<Msg> styled_button(StyledButton record) {
    return ui::widget<StyledButtonCore, Msg>(std::move(record));
}

} // namespace merovane::filter_editor
