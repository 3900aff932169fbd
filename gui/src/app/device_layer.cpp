/*
 * Ties the runtime's threads to the lifetime of the device layer and supplies the session timings.
 */
#include "gui/app/device_layer.h"

#include <chrono>

namespace merovane::app {

DeviceLayer::DeviceLayer(dsp_device::session::SessionDeps deps, std::size_t threads)
    : deps_(std::move(deps)) {
    runtime_.start(threads);
}

DeviceLayer::DeviceLayer(dsp_device::session::SessionDeps deps, base::RuntimeOptions options,
                         std::size_t threads)
    : runtime_(options), deps_(std::move(deps)) {
    // With 0 threads the runtime is left unstarted by this constructor.
    if (threads > 0)
        runtime_.start(threads);
}

DeviceLayer::~DeviceLayer() {
    // The destructor body runs before the members are destroyed, so deps_ still exists while the
    // runtime stops.
    runtime_.stop();
}

dsp_device::session::SessionConfig app_session_config() {
    using namespace std::chrono_literals;
    dsp_device::session::SessionConfig config;
    config.retry = {.base_delay = 250ms, .max_delay = 30s, .max_attempts = 6};
    config.poll_period = 5s;
    config.event_capacity = 32;
    return config;
}

} // namespace merovane::app
