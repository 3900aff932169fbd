// The session stream: starts the session on its first item, then relays the
// event channel.
#include "dsp_device/session/session_stream.h"

#include "base/async/task.h"
#include "dsp_device/session/hotplug.h"

#include <asio/this_coro.hpp>

namespace dsp_device::session {

asio::awaitable<std::optional<SessionEvent>> SessionStream::next() {
    if (events_.valid())
        co_return co_await events_.recv();

    auto executor = co_await asio::this_coro::executor;
    auto events = base::mpsc::channel<SessionEvent>(config_.event_capacity);
    auto retry_requests = base::mpsc::channel<dsp_protocol::SerialNumber>(retry_request_capacity);
    auto hotplug = base::mpsc::channel<HotplugEvent>(hotplug_capacity);
    auto command_senders = std::make_shared<CommandRouter<CommandEnvelope>>();

    // Detached: the stream never waits for them nor cancels them; they end
    // when the event receiver (this stream) is gone.
    base::spawn(executor, hotplug_watch(deps_.host, config_.poll_period, std::move(hotplug.sender)))
        .detach();
    SupervisorInputs inputs{config_.retry, events.sender, std::move(retry_requests.receiver),
                            std::move(hotplug.receiver), command_senders};
    base::spawn(executor, supervisor_loop(std::move(inputs), deps_.host, deps_.device_task))
        .detach();

    SessionHandle handle{std::move(command_senders), std::move(events.sender),
                         std::move(retry_requests.sender), std::make_shared<RequestCounter>()};
    events_ = std::move(events.receiver);
    std::optional<SessionEvent> ready(std::in_place, event::SessionReady{std::move(handle)});
    co_return ready;
}

} // namespace dsp_device::session
