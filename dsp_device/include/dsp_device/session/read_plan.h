// The device task's plan of background profile reads: the slots still to
// read, front first, with one retry after a stall.
#pragma once

#include "base/async/clock.h"
#include "dsp_protocol/types/profile_id.h"

#include <deque>
#include <optional>

namespace dsp_device::session {

struct ReadPlan {
    std::deque<dsp_protocol::ProfileId> queue;
    std::optional<dsp_protocol::ProfileId> in_flight;
    // While set, no read is started.
    std::optional<base::TimePoint> retry_deadline;
    bool retried = false; // the one stall retry of this plan is spent

    void clear() { *this = ReadPlan{}; }
};

} // namespace dsp_device::session
