// What the device task's load and background reads share: their log target
// and the awaited send of one event.
#pragma once

#include "dsp_device/session/session_event.h"
#include "dsp_device/session/task_context.h"

#include <asio/awaitable.hpp>
#include <string_view>

namespace dsp_device::session::detail {

inline constexpr std::string_view task_target = "dsp_device::session::device_task";

// Sends `event` for the task's unit; false once the receiver is gone.
asio::awaitable<bool> send_event(TaskContext& context, DeviceEvent event);

} // namespace dsp_device::session::detail
