/*
 * Addresses the messages of a unit's own screens to that unit, so that the application can route
 * them, and holds the look shared by the main window's parts. Both mapping overloads wrap each
 * message through `devices::to_unit` with the identity given.
 */
#include "gui/app/view_helpers.h"

#include "gui/app/style_bridge.h"
#include "gui/devices/device_message.h"

namespace merovane::app {

ui::Element<Message>
map_element_with_key(const ui::Element<screen::normal_mode::NormalModeMessage>& element,
                     const devices::DeviceIdentity& identity) {
    // The identity is captured by copy because the mapping can run after this call has returned,
    // and a caller may pass a temporary.
    return element.map([identity](screen::normal_mode::NormalModeMessage m) {
        return Message(devices::to_unit(identity, std::move(m)));
    });
}

ui::Element<Message>
map_element_with_key(const ui::Element<screen::recovery_mode::RecoveryModeMessage>& element,
                     const devices::DeviceIdentity& identity) {
    return element.map([identity](screen::recovery_mode::RecoveryModeMessage m) {
        return Message(devices::to_unit(identity, std::move(m)));
    });
}

const style::Theme& main_window_theme() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const style::Theme t = style::Theme::dark();
    return t;
}

ui::Color main_window_text_color() {
    return style::to_ui(main_window_theme().text_on_background);
}

ui::Element<Message> rule(bool horizontal) {
    ui::ContainerStyle s;
    s.background = ui::Color::rgb8(102, 102, 102);
    return ui::Elements<Message>::container(ui::Elements<Message>::space())
        .width(horizontal ? ui::Length::fill() : ui::Length::fixed(1))
        .height(horizontal ? ui::Length::fixed(1) : ui::Length::fill())
        .style(s);
}

} // namespace merovane::app
