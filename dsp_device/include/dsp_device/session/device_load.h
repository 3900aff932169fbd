// The load of a unit at connect and on Command::Reload: settings, slot
// states, calibration and calibration mode in normal mode, or a copy of the
// whole flash in recovery mode; and what follows a successful load.
#pragma once

#include "base/result.h"
#include "dsp_device/device/device.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/session/load_result.h"
#include "dsp_device/session/read_plan.h"
#include "dsp_device/session/task_context.h"

#include <asio/awaitable.hpp>

namespace dsp_device::session {

[[nodiscard]] asio::awaitable<base::Result<LoadResult, device::DeviceError>>
load_device(const device::Device& unit);

// Empties the plan, then queues the readable slots: the active profile
// first, then the others in ascending order.
void plan_profile_reads(ReadPlan& plan, const LoadedUnit& loaded);

// After a successful load: plans the background reads (normal mode), sends
// Loaded, then TelemetryPresence when the unit is in normal mode. False when
// an awaited send found the event receiver gone.
[[nodiscard]] asio::awaitable<bool> publish_load(TaskContext& context, LoadResult load);

// After a failed load at connect: the WARN line, then LoadFailed. False when
// the event receiver is gone.
[[nodiscard]] asio::awaitable<bool> report_load_failure(TaskContext& context,
                                                        device::DeviceError error);

} // namespace dsp_device::session
