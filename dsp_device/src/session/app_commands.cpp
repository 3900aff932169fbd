// Queueing a command from the application and answering it when it cannot
// be queued.
#include "dsp_device/session/app_commands.h"

#include "dsp_device/session/command_router.h"

#include <utility>

namespace dsp_device::session {

// Draws a new request number first, so a command that is then rejected has used up its number too.
SubmitOutcome submit_command(const SessionHandle& handle, dsp_protocol::SerialNumber serial,
                             Command command, CommandReply reply) {
    return submit_numbered_command(handle, serial, handle.request_counter->next(),
                                   std::move(command), std::move(reply));
}

SubmitOutcome submit_numbered_command(const SessionHandle& handle,
                                      dsp_protocol::SerialNumber serial, std::uint64_t request,
                                      Command command, CommandReply reply) {
    // Must be read before the envelope is built, because the command is moved into it.
    const bool retries_parked = std::holds_alternative<command::RetryParkedSettings>(command);
    auto submitted = try_submit(*handle.command_senders, serial,
                                CommandEnvelope{std::move(command), std::move(reply), request});
    if (submitted)
        return SubmitOutcome{request, std::nullopt, std::nullopt};

    // A failed submit hands the envelope back, so the reply route is still there to answer on.
    auto& undelivered = submitted.error();
    const CommandRejection reason = undelivered.reason;
    // The reopen is a side request: its result is ignored, and the command itself is still
    // rejected with DeviceGone.
    if (retries_parked && reason == CommandRejection::DeviceGone)
        (void)request_reopen(handle, serial);

    SubmitOutcome outcome{request, reason, std::nullopt};
    if (auto* oneshot = std::get_if<reply::Oneshot>(&undelivered.envelope.reply)) {
        // A caller that no longer waits loses nothing it could use.
        (void)oneshot->sender.send(result::Rejected{reason});
    } else {
        // Without a oneshot there is nobody to answer directly, so the event is handed back in the
        // outcome, not sent here.
        outcome.rejection_event.emplace(serial, event::CommandRejected{reason, request});
    }
    return outcome;
}

// Does not wait: false means the request could not be queued.
bool request_reopen(const SessionHandle& handle, dsp_protocol::SerialNumber serial) {
    auto sender = handle.retry_requests; // try_send needs a mutable end
    return sender.try_send(serial).has_value();
}

} // namespace dsp_device::session
