// UnitCommand: a command for one unit, as the screen that asks for it hands
// it on. The same value goes up through the device handlers and the
// application to the runtime, which sends it (app/unit_commands.h).
#pragma once

#include "dsp_device/session/command.h"
#include "dsp_protocol/types/serial_number.h"

namespace merovane::app {

struct UnitCommand {
    dsp_protocol::SerialNumber serial;
    dsp_device::session::Command command;
};

} // namespace merovane::app
