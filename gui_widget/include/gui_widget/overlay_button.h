// The pop-up button's Qt-free core: a padded, styled label with an optional
// chevron; a left release over it opens a pop-up of arbitrary content next
// to it, which closes on a further release over the button, a release
// outside it, Escape, loss of the window's focus and, when asked, a release
// the content acts on. It publishes no message of its own.
#pragma once

#include "gui_widget/cached_text.h"
#include "gui_widget/paint_list.h"
#include "gui_widget/style.h"
#include "gui_widget/widget_core.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui_widget {

enum class PopupSide : std::uint8_t { Above, Below, Right };
// Along the button's edge: left, centred, right for Above and Below; top,
// centred, bottom for Right.
enum class PopupAlign : std::uint8_t { Start, Center, End };

enum class OverlayButtonStatus : std::uint8_t { Opened, Hovered, Active };

struct OverlayButtonStyle {
    std::optional<ui::Color> background;
    ui::Color text_color{1, 1, 1, 1};
    Border border;
    friend bool operator==(const OverlayButtonStyle&, const OverlayButtonStyle&) = default;
};

// The chevrons of the icon font "icons", open and closed.
inline constexpr char32_t chevron_up_code_point = 0xF106;
inline constexpr char32_t chevron_down_code_point = 0xF107;

struct OverlayButtonRecord {
    std::string font_family; // empty: the default font
    std::string label;
    // Further texts the label may show: the label slot is as wide as the
    // widest, so the button keeps its width when its text changes.
    std::vector<std::string> width_labels;
    std::optional<double> text_size;
    LineHeightSpec text_line_height = LineHeightSpec::relative(1.3);
    ui::Padding padding = ui::Padding::all(5);
    double spacing = 10;
    double popup_gap = 0;
    bool show_chevron = true;
    bool close_on_content_click = false;
    PopupSide popup_side = PopupSide::Below;
    PopupAlign popup_align = PopupAlign::Start;
    std::function<OverlayButtonStyle(const Theme&, OverlayButtonStatus)> style;

    [[nodiscard]] ui::FontSpec font() const {
        return {font_family, text_size.value_or(default_text_size), false};
    }
};

// A plain style from the palette, for views that give none.
[[nodiscard]] OverlayButtonStyle overlay_button_default_style(const Theme& theme,
                                                              OverlayButtonStatus status);

struct OverlayButtonState {
    CachedText label;
    CachedText open_chevron;
    CachedText closed_chevron;
    bool is_open = false;
    // The last left press landed inside the open pop-up and is not released.
    bool press_in_popup = false;
    std::optional<OverlayButtonStatus> last_status;
    // Set by layout, relative to the button's top left.
    Size size;
    Box label_slot;
    Box chevron;
};

void overlay_button_layout(OverlayButtonState& state, const OverlayButtonRecord& record,
                           const Limits& limits, const ui::TextMeasurer& measurer);

// The pop-up's top left for content of `content` next to a button at
// `button` (window coordinates), kept inside a window of `window`: the pop-up
// never leaves the window on either axis (a pop-up above a button near the
// top of the window moves down over it); one larger than the window starts at
// its top or left edge.
[[nodiscard]] Point overlay_button_popup_position(const OverlayButtonRecord& record,
                                                  const Box& button, Size content, Size window);

// The button's handling of one event (after the pop-up's, when it is open).
// `popup_captured` says whether the pop-up or its content captured it.
[[nodiscard]] Reaction overlay_button_update(OverlayButtonState& state,
                                             const OverlayButtonRecord& record,
                                             const CoreEvent& event, const Cursor& cursor,
                                             const Box& button);

// The pop-up's handling of an event before its content sees it: notes
// whether a left press landed in the pop-up.
void overlay_button_popup_before(OverlayButtonState& state, const CoreEvent& event,
                                 const Cursor& cursor, const Box& popup);

// The pop-up's handling after its content: `content_captured` says whether
// the content acted on the event. The returned reaction captures a release
// inside the pop-up so that the button beneath does not toggle.
[[nodiscard]] Reaction overlay_button_popup_after(OverlayButtonState& state,
                                                  const OverlayButtonRecord& record,
                                                  const CoreEvent& event, bool content_captured,
                                                  const Cursor& cursor, const Box& popup);

[[nodiscard]] OverlayButtonStatus overlay_button_status(const OverlayButtonState& state,
                                                        const Cursor& cursor, const Box& button);

[[nodiscard]] PaintList overlay_button_paint(const OverlayButtonState& state,
                                             const OverlayButtonRecord& record, const Theme& theme,
                                             const Box& button, const Box& viewport);

} // namespace gui_widget
