// The device layer the application runs: the asynchronous runtime the
// device session lives on, and what the session opens units with. Made once
// by main; the session subscription starts the session on it.
#pragma once

#include "base/async/runtime.h"
#include "dsp_device/session/session_config.h"
#include "dsp_device/session/session_stream.h"

#include <cstddef>
#include <memory>

namespace merovane::app {

class DeviceLayer {
public:
    // Starts `threads` worker threads; they stop when the layer is destroyed,
    // which ends every device task with them. Everything that holds parts of
    // the session (its handle, its events) must be gone by then: main keeps
    // the last reference until the GUI run and its state have ended.
    DeviceLayer(dsp_device::session::SessionDeps deps, std::size_t threads);
    // A layer on a runtime of `options` that starts no threads when
    // `threads` is 0: a test drives it (virtual time) on its own thread.
    DeviceLayer(dsp_device::session::SessionDeps deps, base::RuntimeOptions options,
                std::size_t threads);
    ~DeviceLayer();
    DeviceLayer(const DeviceLayer&) = delete;
    DeviceLayer& operator=(const DeviceLayer&) = delete;

    [[nodiscard]] base::Runtime& runtime() { return runtime_; }
    [[nodiscard]] const dsp_device::session::SessionDeps& deps() const { return deps_; }

private:
    base::Runtime runtime_;
    dsp_device::session::SessionDeps deps_;
};

// The session parameters the application always uses, so the session keeps
// one identity for the whole run.
[[nodiscard]] dsp_device::session::SessionConfig app_session_config();

} // namespace merovane::app
