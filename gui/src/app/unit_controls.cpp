#include "gui/app/unit_controls.h"

#include "base/log.h"
#include "base/overloaded.h"
#include "gui/app/app_action.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/normal_mode/update.h"

namespace merovane::app {
namespace {

constexpr std::string_view target = "merovane::merovane";
namespace nm = screen::normal_mode;
namespace setting = dsp_device::capability::setting;

using base::Overloaded;

Task addressed(const nm::Task& task, const devices::DeviceIdentity& identity) {
    if (task.is_none())
        return {};
    return task.map([identity](nm::NormalModeMessage m) {
        return Message(ForDevice{std::make_shared<const devices::DeviceMessage>(
                                     devices::device_message::NormalMode{std::move(m)}),
                                 identity});
    });
}

Task send(AppState& state, const AppContext& context, const nm::DeviceState& unit,
          dsp_device::capability::Setting change) {
    nm::UpdateResult r = nm::send_command(unit, dsp_device::session::command::Set{change});
    Task task = addressed(r.task, unit.unit.identity());
    if (!r.action)
        return task;
    if (auto* cmd = std::get_if<nm::action::SendCommand>(&*r.action)) {
        std::optional<Task> sent = perform_app_action(
            state, context, app_action::SendCommand{std::move(cmd->command), cmd->serial});
        return Task::batch({std::move(task), sent ? std::move(*sent) : Task{}});
    }
    return task;
}

} // namespace

Task handle_unit_control(AppState& state, const AppContext& context, const UnitControl& message) {
    nm::DeviceState* unit = nm::device_map_get(state.devices->units, message.identity);
    if (!unit) {
        base::debug(target, "A unit control for a unit that has gone; ignoring");
        return {};
    }
    return std::visit(
        Overloaded{
            [&](const unit_control::SetVolume& c) -> Task {
                unit->volume = c.level;
                return send(state, context, *unit, setting::Volume{unit->muted, c.level});
            },
            [&](const unit_control::ResendVolume&) -> Task {
                return send(state, context, *unit, setting::Volume{unit->muted, unit->volume});
            },
            [&](const unit_control::ToggleMute&) -> Task {
                unit->muted = !unit->muted;
                return send(state, context, *unit, setting::Mute{unit->muted});
            },
            [&](const unit_control::SetActiveProfile& c) -> Task {
                auto id = dsp_protocol::ProfileId::from_byte(c.profile);
                if (!id)
                    return {};
                unit->active_profile = *id;
                return send(state, context, *unit, setting::ActiveProfile{c.profile});
            },
            [&](const unit_control::SetAudioSource& c) -> Task {
                if (c.source > 2)
                    return {};
                unit->audio_source = c.source;
                return send(state, context, *unit, setting::AudioSource{c.source});
            },
        },
        message.control);
}

} // namespace merovane::app
