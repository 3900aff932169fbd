// The one outcome every command ends with, and its delivery through the
// command's own reply route.
#pragma once

#include "base/async/mpsc.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/session_event.h"
#include "dsp_protocol/types/serial_number.h"

#include <asio/awaitable.hpp>
#include <cstdint>
#include <variant>

namespace dsp_device::session {

namespace outcome {
struct Completed {
    CommandReply reply;
    CommandResult result; // never result::Rejected
    std::uint64_t request = 0;
};
struct Rejected {
    CommandReply reply;
    std::uint64_t request = 0;
    CommandRejection reason = CommandRejection::Unsupported;
};
} // namespace outcome

using CommandOutcome = std::variant<outcome::Completed, outcome::Rejected>;

// A result::Rejected becomes the rejected form, with its reason.
[[nodiscard]] CommandOutcome make_outcome(CommandReply reply, std::uint64_t request,
                                          CommandResult result);

// Delivers the outcome: by event (awaiting room in the event channel) or on
// the one-shot (never waiting). A receiver that is gone loses the outcome
// silently; this never fails.
[[nodiscard]] asio::awaitable<void> emit_event(CommandOutcome outcome,
                                               const base::mpsc::Sender<SessionEvent>& events,
                                               dsp_protocol::SerialNumber serial);

} // namespace dsp_device::session
