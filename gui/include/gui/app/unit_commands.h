// Sending a unit's command is an effect: the update numbers the command and
// returns `SubmitUnitCommand`, and the runtime queues it on the unit's
// channel. A command that could not be queued comes back as the session's
// CommandRejected event, handled like one from the session stream.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/vocabulary/unit_command.h"
#include "ui/executor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace merovane::app {

struct SubmitUnitCommand {
    using Output = std::optional<dsp_device::session::SessionEvent>;
    static constexpr std::string_view name = "SubmitUnitCommand";
    std::shared_ptr<const dsp_device::session::SessionHandle> session;
    // Taken in the update that sent the command, so the unit's screen knows
    // it before any answer can arrive.
    std::uint64_t request = 0;
    UnitCommand command;
    // A request number names one command on one session.
    friend bool operator==(const SubmitUnitCommand& a, const SubmitUnitCommand& b) {
        return a.session == b.session && a.request == b.request &&
               a.command.serial == b.command.serial;
    }
};

// Registers the performer of SubmitUnitCommand (GUI thread; it never waits).
void register_unit_commands(ui::EffectRegistry& registry);

} // namespace merovane::app
