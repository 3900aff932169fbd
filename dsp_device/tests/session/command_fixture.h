// A device task's context around an emulated Kestavo-8, with the session's
// event channel, for running commands and setting batches on virtual time.
#pragma once

#include "../ops/ops_fixture.h"
#include "base/async/mpsc.h"
#include "base/async/oneshot.h"
#include "dsp_device/session/command_executor.h"
#include "dsp_device/session/command_outcome.h"
#include "dsp_device/session/task_context.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace dsp_device::session_test {

using namespace dsp_device::session;

class CommandFixture : public ops_test::OpsFixture {
protected:
    void SetUp() override { open_unit(); }

    // Plugs and opens a unit of that firmware and gives it a fresh context.
    void open_unit(dsp_protocol::FwVersion firmware = {1, 9}) {
        open(firmware);
        auto channel = base::mpsc::channel<SessionEvent>(32);
        event_rx = std::move(channel.receiver);
        context.emplace(
            TaskContext{device, device.serial_number, std::move(channel.sender), {}, true, {}});
    }

    // Runs the command with a one-shot reply; its result, or nothing when
    // the sender was dropped unanswered.
    std::optional<CommandResult> oneshot(Command command, std::uint64_t request = 7) {
        auto reply = base::oneshot::channel<CommandResult>();
        run_void(handle_command(
            CommandEnvelope{std::move(command), reply::Oneshot{std::move(reply.sender)}, request},
            *context));
        auto r = reply.receiver.try_recv();
        if (!r)
            return std::nullopt;
        return std::move(r).value();
    }

    // Runs the command with its reply by event; every event it sent.
    std::vector<SessionEvent> by_event(Command command, std::uint64_t request = 7) {
        run_void(handle_command(CommandEnvelope{std::move(command), reply::ByEvent{}, request},
                                *context));
        return drain();
    }

    std::vector<SessionEvent> drain() {
        std::vector<SessionEvent> events;
        while (auto e = event_rx.try_recv())
            events.push_back(std::move(e).value());
        return events;
    }

    void run_void(asio::awaitable<void> body) { test_support::run_to_end(rt, std::move(body)); }

    base::mpsc::Receiver<SessionEvent> event_rx;
    std::optional<TaskContext> context;
};

// The per-unit event, checked to be of kind E for this unit.
template <class E>
const E* unit_event(const SessionEvent& event) {
    const auto* unit = event.unit();
    if (!unit)
        return nullptr;
    return std::get_if<E>(&unit->event);
}

} // namespace dsp_device::session_test
