#include "gui/widget/chart/total_product.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace merovane::chart {
namespace {

// Blocks are made in at most this many groups at once.
constexpr std::size_t most_groups = 8;
constexpr std::size_t least_blocks_for_groups = 2;

// One complex product as every block forms it (no special recovery of
// infinite parts), so each point's value depends only on its factors and
// their order.
std::complex<double> times(std::complex<double> p, std::complex<double> f) {
    const double a = p.real();
    const double b = p.imag();
    const double c = f.real();
    const double d = f.imag();
    return {a * c - b * d, a * d + b * c};
}

// The blocks' products are multiplied together in runs of this many
// neighbouring points, every block read once per run.
constexpr std::size_t run_points = 2048;

// `product` over [lo, hi): the first factor times the others in order. A
// factor shorter than the range leaves the points past its end alone.
void multiply_run(dsp::Response& product, const std::vector<const dsp::Response*>& factors,
                  std::size_t lo, std::size_t hi) {
    const dsp::Response& first = *factors.front();
    std::copy(first.begin() + static_cast<std::ptrdiff_t>(lo),
              first.begin() + static_cast<std::ptrdiff_t>(hi),
              product.begin() + static_cast<std::ptrdiff_t>(lo));
    for (std::size_t k = 1; k < factors.size(); ++k) {
        const dsp::Response& factor = *factors[k];
        const std::size_t end = std::min(hi, factor.size());
        for (std::size_t i = lo; i < end; ++i)
            product[i] = times(product[i], factor[i]);
    }
}

// The values of `item` at every point of its grid: its own, or worked out
// into `scratch` when it left them out.
const dsp::Response& values_of(const Trace& item, dsp::Response& scratch) {
    if (!item.pending)
        return item.response;
    dsp::cascade_response_into(*item.pending->sections, *item.pending->grid, scratch);
    return scratch;
}

// `product`, `size` points: the first factor times the others in order. A
// factor shorter than the product leaves the points past its end alone.
// The factors are taken one after the other, so one left out is worked out
// into one scratch buffer, which stays in the nearest caches.
void multiply_out(dsp::Response& product, const std::vector<const Trace*>& factors,
                  std::size_t size) {
    dsp::Response scratch;
    const Trace& first = *factors.front();
    if (first.pending) {
        dsp::cascade_response_into(*first.pending->sections, *first.pending->grid, product);
    } else {
        product.assign(first.response.begin(),
                       first.response.begin() +
                           static_cast<std::ptrdiff_t>(std::min(size, first.response.size())));
    }
    product.resize(size);
    for (std::size_t k = 1; k < factors.size(); ++k) {
        const dsp::Response& factor = values_of(*factors[k], scratch);
        const std::size_t end = std::min(size, factor.size());
        for (std::size_t i = 0; i < end; ++i)
            product[i] = times(product[i], factor[i]);
    }
}

// The values of `item` at the gathered points, at their grid indices of
// `scratch` (which spans the grid): read from the item, or worked out.
const dsp::Response& values_at(const Trace& item, const dsp::GatheredPoints& points,
                               dsp::Response& scratch) {
    if (!item.pending)
        return item.response;
    dsp::cascade_response_into(*item.pending->sections, points, scratch);
    return scratch;
}

// The points of a grid the one before lacks, gathered once for every block
// moved onto it whose items left their values out.
struct FreshPoints {
    std::vector<std::size_t> indices;
    std::optional<dsp::GatheredPoints> gathered;
};

// Mostly new points: a block made whole streams its items' values, and its
// kept points come out as they were, each from the same factors.
bool mostly_new(const FreshPoints& fresh, const TraceCarry& carry) {
    return 4 * fresh.indices.size() > carry.shared.size();
}

// `product` of a block moved onto a new grid: the points the grid kept
// take their value from `before`; the new ones are multiplied out as a made
// block would, factor after factor.
void multiply_moved(dsp::Response& product, const std::vector<const Trace*>& factors,
                    const dsp::Response& before, const std::vector<std::size_t>& shared,
                    const FreshPoints& fresh, std::size_t size) {
    product.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        if (const std::size_t j = shared[i]; j != dsp::no_shared_point)
            product[i] = before[j];
    if (fresh.indices.empty())
        return;
    dsp::Response scratch(size);
    const auto& at = fresh.indices;
    for (std::size_t f = 0; f < factors.size(); ++f) {
        const dsp::Response& factor = factors[f]->pending
                                          ? values_at(*factors[f], *fresh.gathered, scratch)
                                          : factors[f]->response;
        for (const std::size_t i : at) {
            if (i >= factor.size())
                break;
            product[i] = f == 0 ? factor[i] : times(product[i], factor[i]);
        }
    }
}

enum class Plan : std::uint8_t { Empty, Keep, Move, Make };

struct Block {
    std::size_t first = 0;
    std::size_t last = 0;
    std::vector<const Trace*> factors; // its enabled items, in order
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

// How many values `item` has on `grid`: a response left out has the size
// of its grid when that is `grid`, and none otherwise.
std::size_t size_on(const Trace& item, const std::shared_ptr<const std::vector<float>>& grid) {
    if (!item.pending)
        return item.response.size();
    return item.pending->grid->frequencies() == grid ? item.pending->grid->size() : 0;
}

// How many values `item` has: a response left out has its grid's size.
std::size_t values_size(const Trace& item) {
    return item.pending ? item.pending->grid->size() : item.response.size();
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
    for (const Trace* factor : block.factors)
        if (size_on(*factor, grid) != size)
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

// The points of the grid `carry` moved onto that the grid before lacks,
// gathered on `grid` (the grid the moved blocks' items left out lie on, if
// any).
FreshPoints fresh_points(const TraceCarry& carry, const dsp::Grid* grid) {
    FreshPoints fresh;
    for (std::size_t i = 0; i < carry.shared.size(); ++i)
        if (carry.shared[i] == dsp::no_shared_point)
            fresh.indices.push_back(i);
    if (grid != nullptr)
        fresh.gathered = dsp::gather_points(*grid, fresh.indices);
    return fresh;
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
    bool any_moved = false;
    for (std::size_t b = 0; b < count; ++b) {
        Block& block = plan[b];
        block.first = b * total_block_items;
        block.last = std::min(n, block.first + total_block_items);
        for (std::size_t i = block.first; i < block.last; ++i)
            if (enabled[i])
                block.factors.push_back(&items[i]);
        block.plan = plan_of(block, b, blocks, enabled, grid, carry);
        any_moved = any_moved || block.plan == Plan::Move;
    }
    FreshPoints fresh;
    if (any_moved) {
        const dsp::Grid* on = nullptr;
        for (const Block& block : plan)
            for (const Trace* factor : block.factors)
                if (block.plan == Plan::Move && factor->pending)
                    on = factor->pending->grid.get();
        fresh = fresh_points(*carry, on);
        // Values held are read at scattered points from memory, which costs
        // more than streaming them once most points are new; values worked
        // out at the new points alone stay in the nearest caches.
        if (mostly_new(fresh, *carry))
            for (Block& block : plan)
                if (block.plan == Plan::Move &&
                    std::any_of(block.factors.begin(), block.factors.end(),
                                [](const Trace* factor) { return !factor->pending; }))
                    block.plan = Plan::Make;
    }

    // The blocks made or moved, each with storage of its own to write: a
    // made block takes over its old storage (nothing reads it), a moved
    // one storage set aside before.
    std::vector<std::optional<dsp::Response>> products(count);
    const auto storage = [&](std::size_t b) {
        dsp::Response r;
        if (plan[b].plan == Plan::Make && b < blocks.products.size() && blocks.products[b]) {
            r = std::move(*blocks.products[b]);
            blocks.products[b].reset();
        } else if (!blocks.spare.empty()) {
            r = std::move(blocks.spare.back());
            blocks.spare.pop_back();
        }
        return r;
    };
    std::vector<std::size_t> tasks;
    for (std::size_t b = 0; b < count; ++b) {
        switch (plan[b].plan) {
        case Plan::Empty:
            continue;
        case Plan::Keep:
            products[b] = std::move(blocks.products[b]);
            continue;
        case Plan::Move:
        case Plan::Make:
            products[b].emplace(storage(b));
            tasks.push_back(b);
            break;
        }
    }
    const std::vector<std::optional<dsp::Response>>& held = blocks.products;
    for_each_side_by_side(
        tasks.size(), most_groups, least_blocks_for_groups, run, [&](std::size_t t) {
            const std::size_t b = tasks[t];
            const Block& block = plan[b];
            dsp::Response& product = *products[b];
            if (block.plan == Plan::Make) {
                multiply_out(product, block.factors, values_size(*block.factors.front()));
                return;
            }
            multiply_moved(product, block.factors, *held[b], carry->shared, fresh, grid->size());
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
    for_each_side_by_side(runs, most_groups, least_blocks_for_groups, run, [&](std::size_t r) {
        const std::size_t lo = r * run_points;
        multiply_run(total, factors, lo, std::min(total.size(), lo + run_points));
    });
    return total;
}

} // namespace merovane::chart
