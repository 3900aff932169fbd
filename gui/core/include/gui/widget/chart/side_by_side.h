// How the chart hands independent pieces of work to whatever runs them: the
// application's thread pool, or the calling thread alone.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace merovane::chart {

// Runs every task once and returns when all have ended, rethrowing the
// first exception one threw; the tasks may run at the same time.
using RunSideBySide = std::function<void(std::span<const std::function<void()>>)>;

// Runs the tasks one after the other on the calling thread.
void run_in_order(std::span<const std::function<void()>> tasks);

// Calls work(i) for every i below `count`, in at most `groups` groups run
// through `run` (in order when the count is below `least_for_groups`), each
// group taking the next index not yet taken: each index is handled by
// exactly one call, and a group held up (a busy machine) leaves its share
// to the others.
void for_each_side_by_side(std::size_t count, std::size_t groups, std::size_t least_for_groups,
                           const RunSideBySide& run, const std::function<void(std::size_t)>& work);

} // namespace merovane::chart
