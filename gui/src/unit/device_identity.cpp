/*
 * Formats a device identity as debug text: a demo device shows just its model, while a physical
 * one also shows its formatted serial number.
 */
#include "gui/unit/device_identity.h"

#include "gui/unit/log_notation.h"

#include <fmt/format.h>

namespace merovane::devices {

std::string debug_text(const DeviceIdentity& identity) {
    const auto model = screen::normal_mode::debug_text(identity.model);
    if (identity.is_demo())
        return fmt::format("Demo({})", model);
    return fmt::format("Physical {{ serial_number: {}, model: {} }}",
                       dsp_protocol::format_serial_number(identity.serial), model);
}

} // namespace merovane::devices
