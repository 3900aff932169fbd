// The application's one tooltip: a content element with a tip element shown
// beside it once the pointer has rested on the content strictly longer than
// the delay (never while the content shows a layer of its own, and not again
// after a press until the pointer has left). The tip's frame, the tip plus
// `padding` on every side, lies `gap` from the content, centred on its side,
// and is kept inside the window, so the tip is laid out within the window
// less twice the padding. The tip is any element: most are a text in the
// tooltip box, which wraps its lines within 280 px (`text_tip`).
#pragma once

#include "ui/element.h"
#include "ui/services.h"
#include "ui/style.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace gui_widget {

// Where the tip goes relative to its content.
enum class TooltipPosition : std::uint8_t { Top, Bottom, Left, Right, FollowCursor };

struct TooltipConfig {
    ui::Duration delay = std::chrono::seconds(1);
    double gap = 0;
    double padding = 5;
    TooltipPosition position = TooltipPosition::Top;
    friend bool operator==(const TooltipConfig&, const TooltipConfig&) = default;
};

// The widest a tooltip box is, logical pixels.
inline constexpr double tooltip_box_max_width = 280;

// The tooltip box: opaque RGB (52, 52, 52), a 1-pixel white border, radius 4.
[[nodiscard]] ui::ContainerStyle tooltip_box_style();

[[nodiscard]] ui::OverlayPlacement tooltip_placement(TooltipPosition position);

// `body` in the tooltip box: padding 5 above and below and 10 at the sides,
// at most 280 px wide.
template <class Msg>
ui::Element<Msg> tooltip_box(ui::Element<Msg> body) {
    return ui::Elements<Msg>::container(std::move(body))
        .padding(ui::Padding::xy(5, 10))
        .max_width(tooltip_box_max_width)
        .style(tooltip_box_style());
}

// A text in the tooltip box, its lines (and those its "\n" start) wrapped
// within the box.
template <class Msg>
ui::Element<Msg> text_tip(std::string text) {
    return tooltip_box<Msg>(ui::Elements<Msg>::text(std::move(text)).wrap());
}

// `content` with `tip` shown beside it as `config` says.
template <class Msg>
ui::Element<Msg> tooltip(ui::Element<Msg> content, ui::Element<Msg> tip,
                         const TooltipConfig& config = {}) {
    const ui::Length width = content.node()->width;
    const double ms = std::chrono::duration<double, std::milli>(config.delay).count();
    return ui::Elements<Msg>::tooltip(std::move(content), std::move(tip),
                                      tooltip_placement(config.position), ms)
        .gap(config.gap)
        .tip_padding(config.padding)
        .width(width);
}

// `content` with `text` in the tooltip box beside it.
template <class Msg>
ui::Element<Msg> tooltip(ui::Element<Msg> content, std::string text,
                         const TooltipConfig& config = {}) {
    return tooltip<Msg>(std::move(content), text_tip<Msg>(std::move(text)), config);
}

} // namespace gui_widget
