#include "device_task_events.h"

#include <utility>

namespace dsp_device::session::detail {

// Nothing is built inside a co_await expression: g++ 12 destroys such
// temporaries twice.
asio::awaitable<bool> send_event(TaskContext& context, DeviceEvent event) {
    SessionEvent item(context.serial_number, std::move(event));
    auto sent = co_await context.events.send(std::move(item));
    co_return static_cast<bool>(sent);
}

} // namespace dsp_device::session::detail
