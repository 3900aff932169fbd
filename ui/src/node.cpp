/*
 * Gives element kinds readable names and decides whether two nodes describe the same element
 * properties. Both work on plain values and change nothing. The comparison reads the fields one by
 * one and stops at the first difference.
 */
#include "ui/node.h"

namespace ui::detail {

// The views point at string literals, so a caller may keep them for as long as the program runs.
std::string_view kind_name(Kind kind) {
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // without a name.
    switch (kind) {
    case Kind::Column:
        return "column";
    case Kind::Row:
        return "row";
    case Kind::Container:
        return "container";
    case Kind::Scrollable:
        return "scrollable";
    case Kind::Stack:
        return "stack";
    case Kind::Text:
        return "text";
    case Kind::Button:
        return "button";
    case Kind::Slider:
        return "slider";
    case Kind::Checkbox:
        return "checkbox";
    case Kind::Toggler:
        return "toggler";
    case Kind::TextInput:
        return "text input";
    case Kind::Image:
        return "image";
    case Kind::Svg:
        return "svg";
    case Kind::Canvas:
        return "canvas";
    case Kind::Space:
        return "space";
    case Kind::Custom:
        return "custom widget";
    case Kind::Overlay:
        return "overlay";
    case Kind::Map:
        return "map";
    case Kind::Lazy:
        return "lazy";
    case Kind::ProgressBar:
        return "progress bar";
    case Kind::MouseArea:
        return "mouse area";
    case Kind::Opaque:
        return "opaque cover";
    case Kind::Strip:
        return "strip";
    }
    // Reached only by a value outside the cases above, so even then the caller gets a usable word.
    return "element";
}

// Callbacks are compared only by whether they are set, as std::function has no equality between
// two functions: swapping one on_press for another still counts as the same, while adding or
// dropping it does not. An svg is the same if both share one object or, failing that, if both are
// set and their contents are equal; one set against one null differs. If only the text went from
// "5" to "6", the second test already ends the chain. A new property has to be added here, or a
// change in it alone passes as no change.
bool Node::same_props(const Node& o) const {
    // Cheapest and most often different fields first.
    return kind == o.kind && text == o.text && value == o.value && checked == o.checked &&
           revision == o.revision && enabled == o.enabled && cancels == o.cancels &&
           width == o.width && height == o.height && key == o.key && spacing == o.spacing &&
           padding == o.padding && align_x == o.align_x && align_y == o.align_y &&
           style == o.style && placeholder == o.placeholder && text_size == o.text_size &&
           bold == o.bold && italic == o.italic && font_family == o.font_family &&
           color == o.color && wrap == o.wrap && link_begin == o.link_begin &&
           link_size == o.link_size && link_color == o.link_color && runs == o.runs &&
           secure == o.secure && min == o.min && max == o.max && step == o.step &&
           horizontal == o.horizontal && image == o.image &&
           (svg == o.svg || (svg && o.svg && *svg == *o.svg)) && placement == o.placement &&
           gap == o.gap && hover_delay_ms == o.hover_delay_ms && tip_padding == o.tip_padding &&
           max_width == o.max_width && min_width == o.min_width && max_height == o.max_height &&
           within_view == o.within_view && vertical_only == o.vertical_only &&
           horizontal_only == o.horizontal_only && vertical_wheel == o.vertical_wheel &&
           layer_identity == o.layer_identity && folds == o.folds && item_width == o.item_width &&
           current_tab == o.current_tab && custom_tag == o.custom_tag &&
           static_cast<bool>(on_press) == static_cast<bool>(o.on_press) &&
           static_cast<bool>(on_change) == static_cast<bool>(o.on_change) &&
           static_cast<bool>(on_toggle) == static_cast<bool>(o.on_toggle) &&
           static_cast<bool>(on_input) == static_cast<bool>(o.on_input);
}

} // namespace ui::detail
