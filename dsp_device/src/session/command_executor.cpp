/*
 * Picks the step for a queued command by its type, awaits the result and emits the outcome built
 * from it; a separate coroutine turns firmware progress into session events until its channel
 * closes.
 */
#include "dsp_device/session/command_executor.h"

#include "base/panic.h"
#include "command_executor_steps.h"
#include "dsp_device/session/command_outcome.h"

#include <utility>

namespace dsp_device::session {

namespace detail {

Step execute(const command::Set&, TaskContext&) {
    base::panic("a Set command reached the command executor");
}

} // namespace detail

asio::awaitable<void> handle_command(CommandEnvelope envelope, TaskContext& context) {
    // The step keeps a reference to the command, which stays valid because the envelope lives in
    // this coroutine's frame. The reply route is moved out only after the step has ended.
    auto step = std::visit([&context](auto& command) { return detail::execute(command, context); },
                           envelope.command);
    CommandResult result = co_await std::move(step);
    auto outcome = make_outcome(std::move(envelope.reply), envelope.request, std::move(result));
    co_await emit_event(std::move(outcome), context.events, context.serial_number);
}

asio::awaitable<void> forward_upgrade_progress(capability::firmware::ProgressReceiver progress,
                                               base::mpsc::Sender<SessionEvent> events,
                                               dsp_protocol::SerialNumber serial) {
    for (;;) {
        auto value = co_await progress.changed();
        if (!value)
            co_return; // every sender is gone and the last value was sent
        // An empty value means that no phase has been published yet.
        if (!*value)
            continue;
        // A gone receiver loses the event; the upgrade still runs to its end.
        SessionEvent event(serial, event::UpgradeProgress{**value});
        (void)co_await events.send(std::move(event));
    }
}

} // namespace dsp_device::session
