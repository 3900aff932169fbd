#include "dsp_device/session/command_outcome.h"

#include <utility>

namespace dsp_device::session {

CommandOutcome make_outcome(CommandReply reply, std::uint64_t request, CommandResult result) {
    if (const auto* rejected = std::get_if<result::Rejected>(&result))
        return outcome::Rejected{std::move(reply), request, rejected->reason};
    return outcome::Completed{std::move(reply), std::move(result), request};
}

namespace {

// The event the by-event route publishes, or the result the one-shot carries.
DeviceEvent as_event(outcome::Completed& completed) {
    return event::CommandCompleted{completed.request, std::move(completed.result)};
}
DeviceEvent as_event(const outcome::Rejected& rejected) {
    return event::CommandRejected{rejected.reason, rejected.request};
}
CommandResult as_result(outcome::Completed& completed) {
    return std::move(completed.result);
}
CommandResult as_result(const outcome::Rejected& rejected) {
    return result::Rejected{rejected.reason};
}

} // namespace

asio::awaitable<void> emit_event(CommandOutcome outcome,
                                 const base::mpsc::Sender<SessionEvent>& events,
                                 dsp_protocol::SerialNumber serial) {
    auto& reply = std::visit([](auto& o) -> CommandReply& { return o.reply; }, outcome);
    if (auto* oneshot = std::get_if<reply::Oneshot>(&reply)) {
        // A one-shot never waits; a receiver that is gone simply loses it.
        auto result = std::visit([](auto& o) { return as_result(o); }, outcome);
        if (oneshot->sender.valid())
            (void)oneshot->sender.send(std::move(result));
        co_return;
    }
    // Named, not built inside the co_await: g++ 12 would destroy it twice.
    SessionEvent event(serial, std::visit([](auto& o) { return as_event(o); }, outcome));
    // Waits for room; a closed channel hands the event back and it is dropped.
    auto sender = events; // sending needs a sender of our own
    (void)co_await sender.send(std::move(event));
}

} // namespace dsp_device::session
