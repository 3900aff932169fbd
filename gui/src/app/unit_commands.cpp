#include "gui/app/unit_commands.h"

#include "dsp_device/session/app_commands.h"

#include <utility>

namespace merovane::app {

void register_unit_commands(ui::EffectRegistry& registry) {
    registry.on<SubmitUnitCommand>(ui::Affinity::Gui, [](const SubmitUnitCommand& e) {
        // A settings retry for a unit without a channel also asks the
        // supervisor to reopen it; the submission does that itself.
        dsp_device::session::SubmitOutcome out = dsp_device::session::submit_numbered_command(
            *e.session, e.command.serial, e.request, e.command.command,
            dsp_device::session::reply::ByEvent{});
        return std::move(out.rejection_event);
    });
}

} // namespace merovane::app
