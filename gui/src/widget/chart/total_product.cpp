#include "gui/widget/chart/total_product.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace merovane::chart {
namespace {

// Products are formed in runs of this many neighbouring points (every
// factor read once per run), in at most this many groups of runs at once.
// A run streams each factor's values whole: short runs leave the reads
// waiting on memory, while a run's product stays in the nearest cache.
constexpr std::size_t run_points = 2048;
constexpr std::size_t most_groups = 8;
constexpr std::size_t least_runs_for_groups = 2;

// `product` over [lo, hi): the first factor times the others in order, in
// plain complex products (no special recovery of infinite parts), so each
// point's value depends only on its factors and their order. A factor
// shorter than the range leaves the points past its end alone.
void multiply_out(dsp::Response& product, const std::vector<const dsp::Response*>& factors,
                  std::size_t lo, std::size_t hi) {
    const dsp::Response& first = *factors.front();
    std::copy(first.begin() + static_cast<std::ptrdiff_t>(lo),
              first.begin() + static_cast<std::ptrdiff_t>(hi),
              product.begin() + static_cast<std::ptrdiff_t>(lo));
    for (std::size_t k = 1; k < factors.size(); ++k) {
        const dsp::Response& factor = *factors[k];
        const std::size_t end = std::min(hi, factor.size());
        for (std::size_t i = lo; i < end; ++i) {
            const double a = product[i].real();
            const double b = product[i].imag();
            const double c = factor[i].real();
            const double d = factor[i].imag();
            product[i] = {a * c - b * d, a * d + b * c};
        }
    }
}

// `product` over [lo, hi) of a block moved onto a new grid: the points the
// grid kept take their value from `before`; the new ones are multiplied
// out as a made block would, factor after factor (a factor read once for
// all of them rather than once a point).
void multiply_moved(dsp::Response& product, const std::vector<const dsp::Response*>& factors,
                    const dsp::Response& before, const std::vector<std::size_t>& shared,
                    std::size_t lo, std::size_t hi) {
    std::array<std::size_t, run_points> fresh;
    std::size_t count = 0;
    for (std::size_t i = lo; i < hi; ++i) {
        const std::size_t j = shared[i];
        if (j != dsp::no_shared_point)
            product[i] = before[j];
        else
            fresh[count++] = i;
    }
    if (count == 0)
        return;
    // Mostly new points: the run is multiplied out whole, which streams
    // (the kept points come out as they were, each from the same factors).
    if (4 * count > hi - lo) {
        multiply_out(product, factors, lo, hi);
        return;
    }
    const dsp::Response& first = *factors.front();
    for (std::size_t k = 0; k < count; ++k)
        product[fresh[k]] = first[fresh[k]];
    for (std::size_t f = 1; f < factors.size(); ++f) {
        const dsp::Response& factor = *factors[f];
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = fresh[k];
            if (i >= factor.size())
                break;
            const double a = product[i].real();
            const double b = product[i].imag();
            const double c = factor[i].real();
            const double d = factor[i].imag();
            product[i] = {a * c - b * d, a * d + b * c};
        }
    }
}

enum class Plan : std::uint8_t { Empty, Keep, Move, Make };

struct Block {
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<const dsp::Response*> factors; // its enabled items, in order
    Plan plan = Plan::Make;
};

bool all_of(const std::vector<bool>& flags, std::size_t first, std::size_t last) {
    if (flags.size() < last)
        return false;
    for (std::size_t i = first; i < last; ++i)
        if (!flags[i])
            return false;
    return true;
}

// How block `b` is brought up to date.
Plan plan_of(const Block& block, std::size_t b, const TotalBlocks& blocks,
             const std::vector<bool>& enabled,
             const std::shared_ptr<const std::vector<float>>& grid, const TraceCarry* carry) {
    if (block.factors.empty())
        return Plan::Empty;
    if (!carry || b >= blocks.products.size() || !blocks.products[b])
        return Plan::Make;
    // The block held the same items, each as enabled as now.
    const std::size_t old_last = std::min(blocks.enabled.size(), block.first + total_block_items);
    if (old_last != block.last ||
        !std::equal(enabled.begin() + static_cast<std::ptrdiff_t>(block.first),
                    enabled.begin() + static_cast<std::ptrdiff_t>(block.last),
                    blocks.enabled.begin() + static_cast<std::ptrdiff_t>(block.first)))
        return Plan::Make;
    const std::size_t size = grid ? grid->size() : 0;
    for (const dsp::Response* factor : block.factors)
        if (factor->size() != size)
            return Plan::Make;
    const dsp::Response& held = *blocks.products[b];
    if (blocks.frequencies == grid && held.size() == size &&
        all_of(carry->kept, block.first, block.last))
        return Plan::Keep;
    if (carry->before && blocks.frequencies == carry->before &&
        held.size() == carry->before->size() && carry->shared.size() == size &&
        all_of(carry->moved, block.first, block.last))
        return Plan::Move;
    return Plan::Make;
}

bool block_made(const Block& block) {
    return block.plan == Plan::Make;
}

} // namespace

dsp::Response total_product(TotalBlocks& blocks, const std::vector<Trace>& items,
                            const dsp::Response* last,
                            const std::shared_ptr<const std::vector<float>>& grid,
                            const TraceCarry* carry, const RunSideBySide& run) {
    const std::size_t n = items.size();
    std::vector<bool> enabled(n);
    for (std::size_t i = 0; i < n; ++i)
        enabled[i] = items[i].enabled;

    const std::size_t count = (n + total_block_items - 1) / total_block_items;
    std::vector<Block> plan(count);
    for (std::size_t b = 0; b < count; ++b) {
        Block& block = plan[b];
        block.first = b * total_block_items;
        block.last = std::min(n, block.first + total_block_items);
        for (std::size_t i = block.first; i < block.last; ++i)
            if (enabled[i])
                block.factors.push_back(&items[i].response);
        block.plan = plan_of(block, b, blocks, enabled, grid, carry);
    }

    // The blocks made or moved, each with storage of its own to write: a
    // made block takes over its old storage (nothing reads it), a moved
    // one storage set aside before.
    std::vector<std::optional<dsp::Response>> products(count);
    const auto storage = [&](std::size_t b, std::size_t size) {
        dsp::Response r;
        if (block_made(plan[b]) && b < blocks.products.size() && blocks.products[b]) {
            r = std::move(*blocks.products[b]);
            blocks.products[b].reset();
        } else if (!blocks.spare.empty()) {
            r = std::move(blocks.spare.back());
            blocks.spare.pop_back();
        }
        r.resize(size);
        return r;
    };
    std::vector<std::pair<std::size_t, std::size_t>> tasks; // (block, run)
    for (std::size_t b = 0; b < count; ++b) {
        const Block& block = plan[b];
        std::size_t size = 0;
        switch (block.plan) {
        case Plan::Empty:
            continue;
        case Plan::Keep:
            products[b] = std::move(blocks.products[b]);
            continue;
        case Plan::Move:
            size = grid->size();
            break;
        case Plan::Make:
            size = block.factors.front()->size();
            break;
        }
        products[b].emplace(storage(b, size));
        for (std::size_t lo = 0; lo < size; lo += run_points)
            tasks.emplace_back(b, lo);
    }
    const std::vector<std::optional<dsp::Response>>& held = blocks.products;
    for_each_side_by_side(
        tasks.size(), most_groups, least_runs_for_groups, run, [&](std::size_t t) {
            const auto [b, lo] = tasks[t];
            const Block& block = plan[b];
            dsp::Response& product = *products[b];
            const std::size_t hi = std::min(product.size(), lo + run_points);
            if (block.plan == Plan::Make) {
                multiply_out(product, block.factors, lo, hi);
                return;
            }
            multiply_moved(product, block.factors, *held[b], carry->shared, lo, hi);
        });

    for (auto& product : blocks.products)
        if (product && blocks.spare.size() < count)
            blocks.spare.push_back(std::move(*product));
    blocks.products = std::move(products);
    blocks.enabled = std::move(enabled);
    blocks.frequencies = grid;

    std::vector<const dsp::Response*> factors;
    for (const auto& product : blocks.products)
        if (product)
            factors.push_back(&*product);
    if (last)
        factors.push_back(last);
    if (factors.empty())
        return {};
    dsp::Response total(factors.front()->size());
    const std::size_t runs = (total.size() + run_points - 1) / run_points;
    for_each_side_by_side(runs, most_groups, least_runs_for_groups, run, [&](std::size_t r) {
        const std::size_t lo = r * run_points;
        multiply_out(total, factors, lo, std::min(total.size(), lo + run_points));
    });
    return total;
}

} // namespace merovane::chart
