// The commands on the unit as a whole: the flash dump, the restart, the
// settings restore, the telemetry switch and the retry of parked settings.
#include "command_executor_steps.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/session/command_outcome.h"
#include "dsp_device/session/pending_settings.h"

#include <memory>
#include <utility>

namespace dsp_device::session::detail {

Step execute(const command::FullDump&, TaskContext& context) {
    if (!context.unit.capabilities.full_dump)
        co_return unsupported();
    auto dump = co_await capability::read_full_dump(context.unit);
    if (!dump)
        co_return result::Failed{std::move(dump).error()};
    co_return result::DumpImage{std::make_shared<const base::Bytes>(std::move(dump).value())};
}

Step execute(const command::RestoreSettings&, TaskContext& context) {
    const auto& c = context.unit.capabilities;
    if (!(c.settings_restore && c.settings_a && c.settings_b && c.settings_c))
        co_return unsupported();
    auto restored = co_await capability::restore_settings(context.unit);
    if (!restored)
        co_return result::Failed{std::move(restored).error()};
    // The defaults replace whatever was still pending; those changes are
    // dropped unanswered.
    context.pending.clear();
    co_return result::Settings{*restored};
}

Step execute(const command::Reset&, TaskContext& context) {
    if (!context.unit.capabilities.reset)
        co_return unsupported();
    co_return done_or_failed(co_await capability::reset_device(context.unit));
}

Step execute(const command::SetTelemetryPolling& command, TaskContext& context) {
    context.polling_enabled = command.enabled;
    co_return result::Done{};
}

Step execute(const command::RetryParkedSettings&, TaskContext& context) {
    if (!context.pending.any_parked())
        co_return result::Done{};
    // Only a unit that is awake and needs no restart is asked again; a read
    // that fails leaves the changes parked for a later try.
    auto settings = co_await capability::read_settings(context.unit);
    if (!settings || settings->restart_required || settings->in_standby)
        co_return result::Done{};
    auto outcomes = co_await retry_parked_settings(context.unit, context.pending);
    for (auto& outcome : outcomes)
        co_await emit_event(std::move(outcome), context.events, context.serial_number);
    co_return result::Done{};
}

} // namespace dsp_device::session::detail
