#include "gui/widget/chart/side_by_side.h"

#include <algorithm>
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
    const std::size_t n = count < least_for_groups ? 1 : std::clamp<std::size_t>(groups, 1, count);
    std::vector<std::function<void()>> tasks;
    tasks.reserve(n);
    for (std::size_t g = 0; g < n; ++g)
        tasks.emplace_back([&, g] {
            for (std::size_t i = g; i < count; i += n)
                work(i);
        });
    if (n > 1)
        run(tasks);
    else
        run_in_order(tasks);
}

} // namespace merovane::chart
