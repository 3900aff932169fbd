/*
 * Wraps a message in a shared const pointer and addresses it to one unit.
 */
#include "gui/devices/device_message.h"

namespace merovane::devices {

app::ForDevice to_unit(const DeviceIdentity& unit, DeviceMessage message) {
    return {std::make_shared<const DeviceMessage>(std::move(message)), unit};
}

} // namespace merovane::devices
