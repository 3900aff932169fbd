// The device task: the settle, the load, then the loop that serves the unit.
#include "dsp_device/session/device_task.h"

#include "base/async/select.h"
#include "base/async/time.h"
#include "dsp_device/session/background_read.h"
#include "dsp_device/session/command_executor.h"
#include "dsp_device/session/command_outcome.h"
#include "dsp_device/session/device_load.h"
#include "dsp_device/session/pending_settings.h"
#include "dsp_device/session/poll_telemetry.h"
#include "dsp_device/session/task_context.h"
#include "dsp_device/session/upgrade_settle.h"

#include <asio/this_coro.hpp>
#include <chrono>
#include <optional>
#include <vector>

// A coroutine frame larger than Asio's recycling cache is allocated with a
// plain ::operator new that g++ 12 can see, and freed by Asio's frame
// operator delete, which ends in ::operator delete; g++ 12 reports that pair
// as mismatched. The warning is false here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dsp_device::session {
namespace {

using namespace std::chrono_literals;

constexpr auto telemetry_period = 100ms;

// What the loop owns besides the context it shares with the executor.
struct Loop {
    TaskContext& context;
    base::mpsc::Receiver<CommandEnvelope>& commands;
    std::optional<CommandEnvelope> held_back; // the command that ended a Set batch
    PollState poll;
};

asio::awaitable<void> deliver(TaskContext& context, std::vector<CommandOutcome> outcomes) {
    for (auto& outcome : outcomes)
        co_await emit_event(std::move(outcome), context.events, context.serial_number);
}

// A Set and every Set already queued behind it, up to the first other
// command, which is held back to run right after the batch.
asio::awaitable<void> run_settings_batch(Loop& loop, CommandEnvelope first) {
    std::vector<SetItem> batch;
    const auto add = [&batch](CommandEnvelope& envelope) {
        auto& set = std::get<command::Set>(envelope.command);
        batch.push_back(SetItem{envelope.request, set.setting, std::move(envelope.reply)});
    };
    add(first);
    for (;;) {
        auto next = loop.commands.try_recv();
        if (!next)
            break; // empty or closed
        if (!std::holds_alternative<command::Set>(next->command)) {
            loop.held_back = std::move(next).value();
            break;
        }
        add(*next);
    }
    auto& context = loop.context;
    co_await apply_settings_batch(std::move(batch), context.pending, context.unit, context.events,
                                  context.serial_number);
}

asio::awaitable<void> run_command(Loop& loop, CommandEnvelope envelope) {
    if (std::holds_alternative<command::Set>(envelope.command))
        co_await run_settings_batch(loop, std::move(envelope));
    else
        co_await handle_command(std::move(envelope), loop.context);
}

asio::awaitable<void> telemetry_tick(Loop& loop) {
    auto& context = loop.context;
    auto frame = co_await poll_telemetry(context, loop.poll);
    if (!frame)
        co_return;
    if (context.pending.any_parked() && unit_takes_settings(frame->record->global_settings)) {
        auto outcomes = co_await retry_parked_settings(context.unit, context.pending);
        co_await deliver(context, std::move(outcomes));
    }
    publish_telemetry(context, loop.poll, std::move(*frame));
}

bool telemetry_allowed(const TaskContext& context) {
    return context.polling_enabled && context.unit.capabilities.telemetry_poll &&
           context.unit.mode_byte == 0;
}

// Serves the unit until its command channel has closed and drained, or the
// session's event receiver is gone.
asio::awaitable<void> serve(TaskContext& context, base::mpsc::Receiver<CommandEnvelope>& commands) {
    Loop loop{context, commands, std::nullopt, PollState{}};
    auto executor = co_await asio::this_coro::executor;
    base::Interval tick(executor, telemetry_period);
    for (;;) {
        // With the session gone nothing the task does can reach anyone: end
        // before taking another command.
        if (context.events.is_closed())
            co_return;
        if (loop.held_back) {
            auto envelope = *std::exchange(loop.held_back, std::nullopt);
            co_await run_command(loop, std::move(envelope));
            continue;
        }
        auto& plan = context.read_plan;
        const bool read_due = !plan.retry_deadline && !plan.queue.empty();
        const bool retry_wait = plan.retry_deadline.has_value();
        auto woken = co_await base::select_in_order(
            base::on::recv(commands), base::on::when(read_due, base::on::ready()),
            base::on::when(retry_wait,
                           base::on::deadline(plan.retry_deadline.value_or(base::TimePoint{}))),
            base::on::when(telemetry_allowed(context), base::on::tick(tick)),
            base::on::closed(context.events));
        switch (woken.index()) {
        case 0: {
            auto envelope = std::get<0>(std::move(woken));
            if (!envelope)
                co_return; // every sender gone and every queued command run
            co_await run_command(loop, *std::move(envelope));
            break;
        }
        case 1:
            if (!co_await read_next_profile(context))
                co_return;
            break;
        case 2:
            co_await end_read_retry_wait(context);
            break;
        case 3:
            co_await telemetry_tick(loop);
            break;
        default:
            co_return; // the event receiver is gone
        }
    }
}

} // namespace

asio::awaitable<void> run_device_task(device::Device device,
                                      base::mpsc::Sender<SessionEvent> events,
                                      base::mpsc::Receiver<CommandEnvelope> commands) {
    const auto serial = device.serial_number;
    TaskContext context{std::move(device), serial, std::move(events),
                        PendingSettings{}, true,   ReadPlan{}};
    if (!co_await settle_upgrade(context.unit, context.events))
        co_return;
    auto load = co_await load_device(context.unit);
    bool delivered = false;
    if (load)
        delivered = co_await publish_load(context, *std::move(load));
    else
        delivered = co_await report_load_failure(context, std::move(load).error());
    if (!delivered)
        co_return;
    co_await serve(context, commands);
}

} // namespace dsp_device::session

#pragma GCC diagnostic pop
