/*
 * Spreads an indexed loop over tasks that a caller-supplied runner executes, or runs it inline
 * when there is little to do.
 */
#include "gui/widget/chart/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace merovane::chart {

void run_in_order(std::span<const std::function<void()>> tasks) {
    for (const std::function<void()>& task : tasks)
        task();
}

void for_each_side_by_side(std::size_t count, std::size_t groups, std::size_t least_for_groups,
                           const RunSideBySide& run, const std::function<void(std::size_t)>& work) {
    if (count == 0)
        return;
    // The clamp needs count to be at least 1, which the return above ensures.
    const std::size_t n = count < least_for_groups ? 1 : std::clamp<std::size_t>(groups, 1, count);
    if (n == 1) {
        for (std::size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::vector<std::function<void()>> tasks;
    tasks.reserve(n);
    for (std::size_t g = 0; g < n; ++g)
        tasks.emplace_back([&] {
            for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
                 i = next.fetch_add(1, std::memory_order_relaxed))
                work(i);
        });
    // The runner must finish every task before returning, since they refer to next and work by
    // reference.
    run(tasks);
}

} // namespace merovane::chart
