// The application's side of sending commands to a unit: stamping a request
// number, finding the unit's command channel and queueing without waiting,
// and answering a command that cannot be queued. Free of any GUI type.
#pragma once

#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/types/serial_number.h"

#include <cstdint>
#include <optional>

namespace dsp_device::session {

// What became of one command.
struct SubmitOutcome {
    std::uint64_t request = 0; // the number the command was stamped with
    // Absent when the command was queued on the unit's channel.
    std::optional<CommandRejection> rejected;
    // For a command whose reply goes by event and that could not be queued:
    // the CommandRejected event (with the request number and the unit's
    // serial number) that the application must handle as if it had come
    // from the session stream. It is handed back instead of being try-sent
    // on the event channel, where a full channel would drop it and leave the
    // command unanswered.
    std::optional<SessionEvent> rejection_event;
};

// Sends `command` to the unit with this serial number, never waiting. Takes
// the next request number; a full channel is rejected with QueueFull, a
// missing or closed one with DeviceGone. A one-shot reply gets the rejection
// through its one-shot (result::Rejected); a reply by event gets it as
// `rejection_event`. A RetryParkedSettings that finds no open channel also
// asks the supervisor to reopen the unit now (see request_reopen).
[[nodiscard]] SubmitOutcome submit_command(const SessionHandle& handle,
                                           dsp_protocol::SerialNumber serial, Command command,
                                           CommandReply reply);

// As submit_command, with the request number the caller took itself (an
// application that numbers its commands where it decides to send them).
[[nodiscard]] SubmitOutcome submit_numbered_command(const SessionHandle& handle,
                                                    dsp_protocol::SerialNumber serial,
                                                    std::uint64_t request, Command command,
                                                    CommandReply reply);

// Asks the supervisor to reopen a unit that waits for its retry back-off;
// try-sent, false when the request channel is full or the supervisor gone.
bool request_reopen(const SessionHandle& handle, dsp_protocol::SerialNumber serial);

} // namespace dsp_device::session
