/*
 * Supplies the colours and border of a tooltip's box and turns a tooltip position into an overlay
 * placement.
 */
#include "gui_widget/tooltip.h"

namespace gui_widget {

ui::ContainerStyle tooltip_box_style() {
    ui::ContainerStyle s;
    s.background = ui::Color::rgb8(52, 52, 52);
    s.border_color = ui::Color::rgb8(255, 255, 255);
    s.border_width = 1;
    s.radius = 4;
    return s;
}

ui::OverlayPlacement tooltip_placement(TooltipPosition position) {
    switch (position) {
    case TooltipPosition::Bottom:
        return ui::OverlayPlacement::Below;
    case TooltipPosition::Left:
        return ui::OverlayPlacement::Left;
    case TooltipPosition::Right:
        return ui::OverlayPlacement::Right;
    case TooltipPosition::FollowCursor:
        return ui::OverlayPlacement::FollowCursor;
    // Top leaves the switch for the return below it, which also catches a value outside the
    // enumerators.
    case TooltipPosition::Top:
        break;
    }
    return ui::OverlayPlacement::Above;
}

} // namespace gui_widget
