// Runs one command (never a Set) on the device task's unit and delivers its
// one outcome through the command's reply route.
#pragma once

#include "dsp_device/session/command.h"
#include "dsp_device/session/task_context.h"

#include <asio/awaitable.hpp>

namespace dsp_device::session {

[[nodiscard]] asio::awaitable<void> handle_command(CommandEnvelope envelope, TaskContext& context);

} // namespace dsp_device::session
