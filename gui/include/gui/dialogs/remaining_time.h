// The remaining-time line of the progress dialogs.
#pragma once

#include <cstdint>
#include <string>

namespace merovane::screen::modal {

// "Almost done" at 0.5 s or less; otherwise the time rounded up to whole
// seconds, as "About 1 second remaining", "About 89 seconds remaining", and
// from 90 s on in minutes rounded up ("About 2 minutes remaining").
// `nanoseconds` is 0 to 999,999,999; larger values are taken as 999,999,999.
[[nodiscard]] std::string format_remaining_time(std::uint64_t seconds, std::uint32_t nanoseconds);

} // namespace merovane::screen::modal
