// Runs one command (never a Set) on the device task's unit and delivers its
// one outcome through the command's reply route.
#pragma once

#include "base/async/detail/wake.h"
#include "base/async/mpsc.h"
#include "base/async/time.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/session_event.h"
#include "dsp_device/session/task_context.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>
#include <memory>
#include <utility>

namespace dsp_device::session {

// Carries the command out and delivers exactly one outcome for it (the
// changes a successful RestoreSettings discards get none). Operation
// failures travel in the outcome; a Set here is a broken invariant and
// panics. Events the command publishes itself precede its outcome.
[[nodiscard]] asio::awaitable<void> handle_command(CommandEnvelope envelope, TaskContext& context);

// Sends every progress value the receiver sees as an UpgradeProgress event,
// each awaiting room in the event channel (an absent value sends nothing),
// and ends once every sender of the progress channel is gone. A gone event
// receiver loses the events silently; it goes on until the senders are gone.
[[nodiscard]] asio::awaitable<void>
forward_upgrade_progress(capability::firmware::ProgressReceiver progress,
                         base::mpsc::Sender<SessionEvent> events,
                         dsp_protocol::SerialNumber serial);

// Runs `upgrade` (which owns the progress channel's sending side and drops it
// when it ends) and the progress forwarder interleaved on the calling task,
// until both have ended; yields the upgrade's result after the last progress
// event. Aborting the caller cancels the upgrade at its wait.
template <class T>
[[nodiscard]] asio::awaitable<T>
upgrade_with_progress(asio::awaitable<T> upgrade, capability::firmware::ProgressReceiver progress,
                      const base::mpsc::Sender<SessionEvent>& events,
                      dsp_protocol::SerialNumber serial) {
    auto executor = co_await asio::this_coro::executor;
    auto state = std::make_shared<base::detail::ChildState<T>>();
    // On the caller's own executor (its strand): the two branches never run
    // at the same time, and each wake-up resumes them in turn.
    asio::co_spawn(executor, base::detail::run_child<T>(state, std::move(upgrade)),
                   asio::bind_cancellation_slot(state->signal.slot(), asio::detached));
    base::detail::ChildGuard<T> guard{state};
    co_await forward_upgrade_progress(std::move(progress), events, serial);
    for (;;) {
        if (auto value = state->try_take())
            co_return std::move(*value);
        auto* child = state.get();
        auto arm = [child](base::detail::SlotPtr slot) { child->arm(slot); };
        co_await base::detail::wait_for_wake(arm);
    }
}

} // namespace dsp_device::session
