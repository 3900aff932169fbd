// The profile slot commands: read, repair-read, write and reload.
#include "base/log.h"
#include "command_executor_steps.h"
#include "dsp_device/capability/profiles.h"

#include <memory>
#include <utility>

namespace dsp_device::session::detail {

namespace {
constexpr std::string_view log_target = "dsp_device::session::device_task";
} // namespace

Step execute(const command::ReadProfile& command, TaskContext& context) {
    auto image = co_await capability::read_profile(context.unit, command.slot);
    if (!image)
        co_return result::Failed{std::move(image).error()};
    co_return result::ProfileImage{std::make_shared<const base::Bytes>(std::move(image).value())};
}

Step execute(const command::RepairProfile& command, TaskContext& context) {
    auto profile = co_await capability::repair_profile(context.unit, command.slot);
    if (!profile) {
        base::warn(log_target, "Could not repair and read a torn profile",
                   base::field("serial", dsp_protocol::format_serial_number(context.serial_number)),
                   base::field("profile", command.slot.value()),
                   base::field("error", profile.error().to_string()));
        co_return result::Failed{std::move(profile).error()};
    }
    // The repaired profile goes out by event whatever the reply route, and
    // always before the reply.
    auto shared = std::make_shared<const dsp_protocol::DeviceProfile>(std::move(profile).value());
    SessionEvent read(context.serial_number, event::ProfileRead{command.slot, std::move(shared)});
    auto events = context.events;
    (void)co_await events.send(std::move(read));
    co_return result::Done{};
}

Step execute(const command::WriteProfile& command, TaskContext& context) {
    // Built in the unit's own profile format; a profile the image cannot
    // hold is refused before anything is sent.
    co_return done_or_failed(
        co_await capability::write_profile(context.unit, command.slot, command.profile));
}

Step execute(const command::ReloadProfile& command, TaskContext& context) {
    co_return done_or_failed(co_await capability::reload_profile(context.unit, command.slot));
}

} // namespace dsp_device::session::detail
