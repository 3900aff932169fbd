#include "gui/app/view_helpers.h"

#include "gui/devices/device_message.h"

namespace merovane::app {

ui::Element<Message>
map_element_with_key(const ui::Element<screen::normal_mode::NormalModeMessage>& element,
                     const devices::DeviceIdentity& identity) {
    return element.map([identity](screen::normal_mode::NormalModeMessage m) {
        return Message(ForDevice{std::make_shared<const devices::DeviceMessage>(
                                     devices::device_message::NormalMode{std::move(m)}),
                                 identity});
    });
}

ui::Element<Message>
map_recovery_element(const ui::Element<screen::recovery_mode::RecoveryModeMessage>& element,
                     dsp_protocol::SerialNumber serial) {
    return element.map([serial](screen::recovery_mode::RecoveryModeMessage m) {
        return Message(ForDevice{std::make_shared<const devices::DeviceMessage>(
                                     devices::device_message::RecoveryMode{std::move(m), serial}),
                                 std::nullopt});
    });
}

} // namespace merovane::app
