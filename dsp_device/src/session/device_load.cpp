// The load of a unit: settings, slot states, calibration and calibration
// mode in normal mode, the whole flash in recovery mode; and the events that
// follow a successful load.
#include "dsp_device/session/device_load.h"

#include "base/log.h"
#include "base/panic.h"
#include "device_task_events.h"
#include "dsp_device/capability/calibration.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/device/open_device.h"

#include <memory>

// A coroutine frame larger than Asio's recycling cache is allocated with a
// plain ::operator new that g++ 12 can see, and freed by Asio's frame
// operator delete, which ends in ::operator delete; g++ 12 reports that pair
// as mismatched. The warning is false here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dsp_device::session {
namespace {

using detail::send_event;
using detail::task_target;
using device::DeviceError;
using LoadOutcome = base::Result<LoadResult, DeviceError>;

std::uint8_t presence_from(dsp_protocol::TriState byte_9) {
    switch (byte_9) {
    case dsp_protocol::TriState::Zero:
        return 4;
    case dsp_protocol::TriState::One:
        return 3;
    case dsp_protocol::TriState::Other:
        return 1;
    }
    return 1;
}

bool readable(const std::optional<dsp_protocol::SlotState>& state) {
    // A slot whose state is not known may hold a profile: read it.
    return !state || std::holds_alternative<dsp_protocol::SlotState::Valid>(state->value);
}

asio::awaitable<LoadOutcome> load_recovery(const device::Device& unit) {
    if (!unit.capabilities.full_dump)
        co_return base::Err(DeviceError(
            DeviceError::Decode{"device reports recovery mode but lacks UsbGetFullDump"}));
    BASE_CO_TRY(auto bytes, co_await capability::read_full_dump(unit));
    auto dump =
        dsp_protocol::FlashDump::from_bytes(std::make_shared<const base::Bytes>(std::move(bytes)));
    if (!dump)
        base::panic("the full dump read returns exactly one flash");

    RecoveryLoad recovery{*std::move(dump), std::nullopt};
    if (unit.capabilities.connect_summary) {
        auto summary = co_await device::read_connect_summary(unit);
        if (summary)
            recovery.boot_meta = summary->boot_meta;
        else
            base::warn(task_target, "could not read the connect summary for ADSP boot metadata: " +
                                        summary.error().to_string());
    }
    co_return LoadResult(std::move(recovery));
}

asio::awaitable<base::Result<LoadedUnit, DeviceError>>
read_unit_settings(const device::Device& unit) {
    LoadedUnit loaded;
    if (unit.capabilities.connect_summary) {
        BASE_CO_TRY(auto summary, co_await device::read_connect_summary(unit));
        BASE_CO_TRY(auto calibration, co_await capability::read_calibration_data(unit));
        loaded.global_settings = summary.global_settings;
        for (std::size_t i = 0; i < loaded.slots.size(); ++i)
            loaded.slots[i] = summary.slots[i];
        loaded.telemetry_presence = presence_from(summary.summary_byte_9);
        loaded.connect_summary = std::move(summary);
        loaded.calibration = std::move(calibration);
    } else {
        BASE_CO_TRY(auto page, co_await capability::read_settings_page(unit));
        loaded.global_settings = page.settings;
    }
    co_return loaded;
}

asio::awaitable<void> probe_calibration_mode(const device::Device& unit) {
    auto state = co_await capability::read_cal_mode_state(unit);
    if (!state)
        base::debug("dsp_device::device",
                    "Device did not answer UsbCalModeGetState; treating calibration mode as absent",
                    base::field("error", state.error().to_string()));
    unit.late->set_calibration_mode(state ? device::CalibrationModeState::Present
                                          : device::CalibrationModeState::Absent);
}

// The awaited send of one of the load's events; false when the receiver is
// gone. Nothing is built inside a co_await expression: g++ 12 destroys such
// temporaries twice.
} // namespace

asio::awaitable<base::Result<LoadResult, device::DeviceError>>
load_device(const device::Device& unit) {
    co_await device::drain_stale_bulk_in(unit);
    if (unit.mode_byte != 0)
        co_return co_await load_recovery(unit);

    BASE_CO_TRY(auto loaded, co_await read_unit_settings(unit));
    if (unit.capabilities.calibration_mode)
        co_await probe_calibration_mode(unit);
    co_return LoadResult(std::move(loaded));
}

void plan_profile_reads(ReadPlan& plan, const LoadedUnit& loaded) {
    plan.clear();
    const auto active = loaded.global_settings.active_profile;
    const auto state_of = [&loaded](dsp_protocol::ProfileId slot) -> const auto& {
        return loaded.slots[slot.value() - 1U];
    };
    if (readable(state_of(active)))
        plan.queue.push_back(active);
    for (const auto slot : dsp_protocol::ProfileId::iter())
        if (slot != active && readable(state_of(slot)))
            plan.queue.push_back(slot);
}

asio::awaitable<bool> publish_load(TaskContext& context, LoadResult load) {
    std::optional<std::uint8_t> presence;
    if (const auto* loaded = std::get_if<LoadedUnit>(&load)) {
        plan_profile_reads(context.read_plan, *loaded);
        presence = loaded->telemetry_presence;
    }
    DeviceEvent loaded = event::Loaded{std::make_shared<const LoadResult>(std::move(load))};
    if (!co_await send_event(context, std::move(loaded)))
        co_return false;
    if (context.unit.mode_byte != 0)
        co_return true;
    const std::uint8_t value =
        context.unit.model != dsp_protocol::Model::Kestavo8 ? 3 : presence.value_or(0);
    DeviceEvent presence_event = event::TelemetryPresence{value};
    co_return co_await send_event(context, std::move(presence_event));
}

asio::awaitable<bool> report_load_failure(TaskContext& context, device::DeviceError error) {
    base::warn(task_target,
               "Initial device load failed; device stays attached for a manual Command::Reload "
               "retry",
               base::field("serial", dsp_protocol::format_serial_number(context.serial_number)),
               base::field("error", error.to_string()));
    DeviceEvent failed = event::LoadFailed{std::move(error)};
    co_return co_await send_event(context, std::move(failed));
}

} // namespace dsp_device::session

#pragma GCC diagnostic pop
