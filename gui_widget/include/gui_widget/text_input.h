// The single-line text field: its record (built by every view), its layout,
// its event handling and its drawing, all Qt-free. TextInputWidget
// (text_input_widget.h) puts it on screen. Also known as the toolkit's text
// input with `on_blur` for `on_unfocus`.
#pragma once

#include "gui_widget/draw_list.h"
#include "gui_widget/paragraph.h"
#include "gui_widget/style.h"
#include "gui_widget/text_input/text_input_state.h"
#include "gui_widget/text_input/value.h"
#include "gui_widget/widget_event.h"
#include "ui/custom_widget.h"
#include "ui/metrics.h"
#include "ui/widget_event.h"

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace gui_widget {

struct LineHeight {
    enum class Kind : std::uint8_t { Relative, Absolute };
    Kind kind = Kind::Relative;
    double value = 1.3;
    [[nodiscard]] double pixels(double text_size) const {
        return kind == Kind::Relative ? value * text_size : value;
    }
    friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

enum class AlignX : std::uint8_t { Left, Center, Right };

struct TextInputIcon {
    std::string font; // family
    std::optional<double> size;
    std::string code_point; // one character, UTF-8
    double spacing = 0;
    enum class Side : std::uint8_t { Left, Right };
    Side side = Side::Left;
    friend bool operator==(const TextInputIcon&, const TextInputIcon&) = default;
};

using TextInputStyleFn = std::function<TextInputStyle(const Theme&, TextInputStatus)>;

// Built by the view; owns copies of everything (no references into the
// application state). Messages are type-erased: a handler returns the
// application's message as std::any; `on_unfocus` and `on_submit` are
// messages copied on every publication.
struct TextInput {
    std::optional<std::string> font; // family; none: the default font
    std::optional<TextInputIcon> icon;
    std::string placeholder;
    Value value;
    std::optional<std::string> id;
    std::any on_unfocus; // empty: none (also called on_blur)
    std::any on_submit;  // empty: none
    std::optional<double> size;
    LineHeight line_height;
    ui::Length width = ui::Length::fill();
    TextInputStyleFn style; // empty: text_input_default_style
    ui::Padding padding = ui::Padding::all(5);
    ui::Handler<std::string> on_focus;
    ui::Handler<std::string> on_input; // empty: the field is disabled
    ui::Handler<std::string> on_paste; // empty: pastes go to on_input
    bool is_secure = false;
    AlignX align_x = AlignX::Left;

    TextInput() = default;
    TextInput(std::string placeholder_text, Value text)
        : placeholder(std::move(placeholder_text)), value(std::move(text)) {}
};

// Whether two records draw and measure alike: the same text, font, icon,
// room and colours in every status, enabled or not (the handlers and
// messages aside, which every view builds anew).
[[nodiscard]] bool text_input_draws_same(const TextInput& a, const TextInput& b);

// The text input's tree state plus what the adaptor keeps for it.
struct TextInputTree {
    TextInputState state;
    std::optional<TextInputStatus> last_status; // kept here: records are rebuilt
};

struct TextInputLayout {
    Rect bounds;
    Rect text; // the text area
    std::optional<Rect> icon;
    friend bool operator==(const TextInputLayout&, const TextInputLayout&) = default;
};

// The renderer's defaults the field falls back to.
struct TextDefaults {
    std::string family; // empty: the platform's default
    double size = 15.0;
};

[[nodiscard]] TextFormat text_input_format(const TextInput& record, const TextDefaults& defaults);
// Height of the field for its record (the width is the record's `width`).
[[nodiscard]] double text_input_height(const TextInput& record, const TextDefaults& defaults);

// Lays the field out in `width` x `height` (the size it was given) and
// reshapes the three paragraphs.
[[nodiscard]] TextInputLayout layout_text_input(const TextInput& record, TextInputTree& tree,
                                                const ParagraphShaper& shaper,
                                                const TextDefaults& defaults, double width,
                                                double height);

// Handles one event. `record.value` is updated with every edit it
// publishes, so that a second key handled before the next view edits the
// newest text and no keystroke is lost.
void update_text_input(TextInputTree& tree, TextInput& record, const TextInputLayout& layout,
                       const Event& event, std::optional<Point> cursor, ui::TimePoint now,
                       const ParagraphShaper& shaper, const TextDefaults& defaults, Shell& shell);

[[nodiscard]] DrawList draw_text_input(const TextInputTree& tree, const TextInput& record,
                                       const TextInputLayout& layout, const Theme& theme);

// The pointer shape: I-beam over an editable field, arrow over a disabled
// one, none elsewhere.
[[nodiscard]] ui::CursorShape text_input_pointer(const TextInput& record,
                                                 const TextInputLayout& layout,
                                                 std::optional<Point> cursor);

} // namespace gui_widget
