// Poll health bookkeeping and its log lines.
#include "dsp_device/session/poll_health.h"

#include "base/log.h"
#include "dsp_protocol/types/serial_number.h"

#include <fmt/format.h>

namespace dsp_device::session {

namespace {

constexpr std::string_view kTarget = "dsp_device::session::device_task";
// Used for both streaks: polls that failed and polls that brought an invalid frame.
constexpr std::uint32_t kStreakToWarn = 20;

std::string serial_text(std::uint64_t serial) {
    return dsp_protocol::format_serial_number({serial});
}

} // namespace

// The test is for equality, so one streak logs once: the 20th failure warns and the 21st is
// silent. Only record_frame sets the count back to zero. The streak of bad frames is left as it
// is, so a failed poll between two bad frames does not break it.
void PollHealth::record_failure(std::uint64_t serial, std::string_view error) {
    ++consecutive_failures;
    if (consecutive_failures == kStreakToWarn)
        base::warn(kTarget,
                   "Device poll has failed repeatedly; the USB link may be unstable or the device "
                   "may have disconnected",
                   base::field("serial", serial_text(serial)),
                   base::field("consecutive_failures", consecutive_failures),
                   base::field("error", error));
}

void PollHealth::record_frame(std::uint64_t serial, const dsp_protocol::AdspFrameStatus& status,
                              const std::optional<dsp_protocol::UartRxStats>& rx,
                              std::uint64_t length) {
    // A frame that arrived ends the failure streak even when its ADSP status is bad.
    consecutive_failures = 0;
    ++successful_polls;
    rx_stats = rx;
    last_frame_len = length;

    if (std::holds_alternative<dsp_protocol::AdspFrameStatus::Ok>(status.value)) {
        consecutive_bad_frames = 0;
        if (warned) {
            warned = false;
            base::info(kTarget, "Device poll recovered a valid ADSP telemetry frame",
                       base::field("serial", serial_text(serial)),
                       base::field("adsp_status", status.debug_text()));
        }
    } else {
        ++consecutive_bad_frames;
        // The 20th bad frame in a row warns. After that a frame with the same status stays silent,
        // while a different status warns again, until an Ok frame clears the flag.
        if (consecutive_bad_frames == kStreakToWarn || (warned && !(status == adsp_status))) {
            warned = true;
            base::warn(kTarget,
                       fmt::format("Device poll has returned an invalid ADSP telemetry frame for "
                                   "{} consecutive polls, so this is not the SHARC still booting",
                                   consecutive_bad_frames),
                       base::field("serial", serial_text(serial)),
                       base::field("adsp_status", status.debug_text()),
                       base::field("rx_stats", dsp_protocol::debug_text(rx)),
                       base::field("consecutive_bad_frames", consecutive_bad_frames));
        }
    }
    // Stored last, because the test above compares the new status with the previous one.
    adsp_status = status;
}

} // namespace dsp_device::session
