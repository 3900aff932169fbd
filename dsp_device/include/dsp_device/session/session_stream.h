// The session stream: the device layer's one entry point for the
// application. Its first item starts the session and hands over the
// SessionHandle; every later item is the next event of the session.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/session/session_config.h"
#include "dsp_device/session/session_event.h"
#include "dsp_device/session/supervisor.h"
#include "dsp_device/usb/usb_host.h"

#include <asio/awaitable.hpp>
#include <memory>
#include <optional>

namespace dsp_device::session {

// What the session runs on: the USB host access and the device task each
// opened unit gets.
struct SessionDeps {
    std::shared_ptr<usb::UsbHost> host;
    DeviceTaskStarter device_task;
};

// Lazy: constructing it does nothing. The first next() creates the event
// channel (`event_capacity`), the retry-request and hotplug channels (16
// each) and the empty command router, starts the hotplug watcher and the
// supervisor as detached tasks, and yields SessionReady with the handle.
// Every later next() yields the next event in the order received, waiting
// for one; nullopt once every sender is gone and the channel is drained.
//
// The stream owns the event receiver: destroying it discards the queued
// events and stops the supervisor, the watcher and the device tasks at their
// next wait. Move-only; next() runs on a base::Runtime task, one call at a
// time, with the stream alive until it completes.
class SessionStream {
public:
    SessionStream(SessionConfig config, SessionDeps deps)
        : config_(std::move(config)), deps_(std::move(deps)) {}

    [[nodiscard]] asio::awaitable<std::optional<SessionEvent>> next();

    [[nodiscard]] bool started() const { return events_.valid(); }

private:
    SessionConfig config_;
    SessionDeps deps_;
    base::mpsc::Receiver<SessionEvent> events_;
};

[[nodiscard]] inline SessionStream session_stream(SessionConfig config, SessionDeps deps) {
    return SessionStream(std::move(config), std::move(deps));
}

} // namespace dsp_device::session
