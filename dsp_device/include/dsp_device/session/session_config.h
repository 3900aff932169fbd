// The parameters the application starts the device session with.
#pragma once

#include "base/async/clock.h"
#include "dsp_device/session/registry.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace dsp_device::session {

struct SessionConfig {
    RetryPolicy retry;
    // The bus is listed at this period when device notices are unavailable;
    // never zero.
    std::optional<base::Duration> poll_period = std::chrono::seconds(5);
    std::size_t event_capacity = 32; // at least 1
};

inline constexpr std::size_t retry_request_capacity = 16;
inline constexpr std::size_t hotplug_capacity = 16;
inline constexpr std::size_t command_capacity = 16;

} // namespace dsp_device::session
