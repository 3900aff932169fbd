#include "chain_fixtures.h"
#include "dsp/response.h"
#include "gui/widget/chart/total_product.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <thread>

namespace merovane::chart {
namespace {

using Frequencies = std::shared_ptr<const std::vector<float>>;
using testing::peak;

// 600 points, 20 Hz up by a fixed ratio.
std::vector<float> log_points() {
    std::vector<float> f(600);
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = 20.0F * std::pow(1.01F, static_cast<float>(i));
    return f;
}

// Item `k`'s value at `f`: the same wherever the frequency lies on a grid,
// near unity so that the order of the factors shows in the last bits.
std::complex<double> value_of(std::size_t k, float f, int version = 0) {
    const double x =
        std::log(static_cast<double>(f)) * (1.3 + 0.07 * static_cast<double>(k)) + 0.5 * version;
    return std::polar(1.0 + 0.3 * std::sin(x + static_cast<double>(k)), std::cos(2.0 * x));
}

Trace item_on(const Frequencies& grid, std::size_t k, bool enabled = true, int version = 0) {
    Trace t;
    t.frequencies = grid;
    for (const float f : *grid)
        t.response.push_back(value_of(k, f, version));
    t.enabled = enabled;
    return t;
}

std::vector<Trace> items_on(const Frequencies& grid, std::size_t count) {
    std::vector<Trace> items;
    for (std::size_t k = 0; k < count; ++k)
        items.push_back(item_on(grid, k, k % 7 != 3));
    return items;
}

// The product as a chart made from nothing forms it.
dsp::Response from_nothing(const std::vector<Trace>& items, const Frequencies& grid,
                           const dsp::Response* last = nullptr) {
    TotalBlocks none;
    return total_product(none, items, last, grid, nullptr, run_in_order);
}

TraceCarry all_kept(std::size_t count) {
    TraceCarry carry;
    carry.kept.assign(count, true);
    carry.moved.assign(count, false);
    return carry;
}

struct ReversedThreads {
    void operator()(std::span<const std::function<void()>> tasks) const {
        std::vector<std::thread> threads;
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
            threads.emplace_back(*it);
        for (std::thread& thread : threads)
            thread.join();
    }
};

// It is the product of the enabled items and the last factor, whichever
// way its points are handed out.
TEST(TotalProduct, IsTheProductOfTheEnabledItemsAndTheLastFactor) {
    const auto grid = std::make_shared<const std::vector<float>>(log_points());
    const std::vector<Trace> items = items_on(grid, 50);
    const dsp::Response last = item_on(grid, 99).response;
    const dsp::Response total = from_nothing(items, grid, &last);
    ASSERT_EQ(total.size(), grid->size());
    for (std::size_t i = 0; i < grid->size(); i += 37) {
        std::complex<double> expected = last[i];
        for (const Trace& item : items)
            if (item.enabled)
                expected *= item.response[i];
        EXPECT_NEAR(std::abs(total[i] - expected), 0.0, 1e-12 * std::abs(expected)) << i;
    }

    TotalBlocks blocks;
    EXPECT_EQ(total_product(blocks, items, &last, grid, nullptr, ReversedThreads{}), total);
    EXPECT_EQ(blocks.products.size(), (50 + total_block_items - 1) / total_block_items);

    // Up to one block, the items are multiplied one after the other.
    const std::vector<Trace> few(items.begin(), items.begin() + total_block_items);
    const dsp::Response small = from_nothing(few, grid);
    for (std::size_t i = 0; i < grid->size(); ++i) {
        std::complex<double> p = few[0].response[i];
        for (std::size_t k = 1; k < few.size(); ++k)
            if (few[k].enabled) {
                const std::complex<double> f = few[k].response[i];
                p = {p.real() * f.real() - p.imag() * f.imag(),
                     p.real() * f.imag() + p.imag() * f.real()};
            }
        ASSERT_EQ(small[i], p) << i;
    }
}

// After a change of some items, the blocks reused and those made again give
// what a product made from nothing gives, bit for bit; the blocks whose
// items are unchanged keep their storage.
TEST(TotalProduct, ReusedBlocksEqualAProductMadeFromNothing) {
    const auto grid = std::make_shared<const std::vector<float>>(log_points());
    struct Case {
        const char* what;
        std::size_t changed; // the item given new values (or none)
        std::size_t toggled; // the item switched (or none)
        std::size_t count;   // the items after the change
        bool claim_all_kept; // the carry says every item is unchanged
    };
    constexpr std::size_t none = 1000;
    const Case cases[] = {
        {"one item stepped", 20, none, 50, false},
        {"the first item stepped", 0, none, 50, false},
        {"the last item stepped", 49, none, 50, false},
        {"an item switched off", none, 10, 50, true},
        {"items removed from the end", none, none, 41, true},
        {"items added at the end", none, none, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Trace> items = items_on(grid, 50);
        TotalBlocks blocks;
        (void)total_product(blocks, items, nullptr, grid, nullptr, run_in_order);
        std::vector<const std::complex<double>*> storage;
        for (const auto& p : blocks.products)
            storage.push_back(p ? p->data() : nullptr);

        items.resize(std::min<std::size_t>(c.count, 50));
        for (std::size_t k = items.size(); k < c.count; ++k)
            items.push_back(item_on(grid, k));
        TraceCarry carry = all_kept(c.count);
        if (c.changed != none) {
            items[c.changed] = item_on(grid, c.changed, items[c.changed].enabled, 1);
            carry.kept[c.changed] = c.claim_all_kept;
        }
        if (c.toggled != none)
            items[c.toggled].enabled = !items[c.toggled].enabled;
        for (std::size_t k = 50; k < c.count; ++k)
            carry.kept[k] = false;

        const dsp::Response total =
            total_product(blocks, items, nullptr, grid, &carry, ReversedThreads{});
        EXPECT_EQ(total, from_nothing(items, grid));
        const std::size_t touched = c.changed != none ? c.changed : c.toggled;
        for (std::size_t b = 0; b + 1 < storage.size(); ++b) {
            const bool whole = (b + 1) * total_block_items <= c.count;
            if (whole && touched / total_block_items != b) {
                EXPECT_EQ(blocks.products[b]->data(), storage[b]) << "block " << b;
            }
        }
    }
}

// On a grid that moved (a point gone, one new, the rest at other indices),
// blocks of unchanged items are carried over and only their new point is
// multiplied out; an item that changed makes its block again.
TEST(TotalProduct, BlocksMovedOntoANewGridEqualAProductMadeFromNothing) {
    std::vector<float> points = log_points();
    const auto before = std::make_shared<const std::vector<float>>(points);
    points.erase(points.begin() + 400);
    points.insert(points.begin() + 100, 0.5F * (points[99] + points[100]));
    const auto grid = std::make_shared<const std::vector<float>>(points);

    TraceCarry carry;
    carry.before = before;
    for (const float f : *grid) {
        const auto at = std::find(before->begin(), before->end(), f);
        carry.shared.push_back(at == before->end()
                                   ? dsp::no_shared_point
                                   : static_cast<std::size_t>(at - before->begin()));
    }
    ASSERT_EQ(std::count(carry.shared.begin(), carry.shared.end(), dsp::no_shared_point), 1);

    for (const std::size_t changed : {std::size_t{0}, std::size_t{33}}) {
        SCOPED_TRACE(changed);
        TotalBlocks blocks;
        (void)total_product(blocks, items_on(before, 40), nullptr, before, nullptr, run_in_order);
        std::vector<Trace> items = items_on(grid, 40);
        items[changed] = item_on(grid, changed, items[changed].enabled, 1);
        carry.kept.assign(40, false);
        carry.moved.assign(40, true);
        carry.moved[changed] = false;
        EXPECT_EQ(total_product(blocks, items, nullptr, grid, &carry, ReversedThreads{}),
                  from_nothing(items, grid));
        EXPECT_EQ(blocks.frequencies, grid);

        // A carry from another grid than the blocks lie on is not trusted.
        TotalBlocks elsewhere;
        (void)total_product(elsewhere, items_on(grid, 40), nullptr, grid, nullptr, run_in_order);
        EXPECT_EQ(total_product(elsewhere, items, nullptr, grid, &carry, run_in_order),
                  from_nothing(items, grid));
    }
}

// Rows that left their responses out are worked out as their blocks are
// multiplied: made, kept and moved onto a grid with one more point, the
// total equals the one of the same rows worked out, bit for bit, and the
// rows stay left out.
TEST(TotalProduct, RowsLeftOutGiveTheTotalOfTheRowsWorkedOut) {
    const dsp::SampleRate rate = dsp::SampleRate::Sr192;
    const auto stages = [&](std::int16_t step) {
        std::vector<ChainStage> rows;
        for (std::uint32_t i = 0; i < 40; ++i)
            rows.push_back(peak(300 + 700 * i * i, static_cast<std::int16_t>(i % 3 == 0 ? 60 : -40),
                                i % 7 != 3, rate));
        rows[21] = peak(300 + 700 * 21 * 21, step, true, rate);
        return rows;
    };
    const std::vector<dsp::ForcedPoint> forced{{1234.5, 1}};
    const auto before =
        std::make_shared<const dsp::Grid>(dsp::log_grid(1024, forced, rate, 20.0F, 96000.0F));
    std::vector<dsp::ForcedPoint> more = forced;
    more.push_back({4321.5, 1});
    const auto grid =
        std::make_shared<const dsp::Grid>(dsp::log_grid(1024, more, rate, 20.0F, 96000.0F));
    const auto rows_on = [&](const std::shared_ptr<const dsp::Grid>& on,
                             const std::vector<ChainStage>& rows, bool left_out) {
        std::vector<Trace> items(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            defer_response(items[i],
                           std::make_shared<const std::vector<dsp::Section>>(rows[i].sections), on);
            items[i].enabled = rows[i].enabled;
            // Some rows are drawn, and so hold their values.
            if (!left_out || i % 5 == 0)
                resolve_response(items[i]);
        }
        return items;
    };
    const auto worked_out = [&](const std::shared_ptr<const dsp::Grid>& on,
                                const std::vector<ChainStage>& rows) {
        return from_nothing(rows_on(on, rows, false), on->frequencies());
    };

    TotalBlocks blocks;
    std::vector<Trace> items = rows_on(before, stages(-30), true);
    EXPECT_EQ(
        total_product(blocks, items, nullptr, before->frequencies(), nullptr, ReversedThreads{}),
        worked_out(before, stages(-30)));
    EXPECT_TRUE(items[1].pending.has_value()) << "the total worked the row out in place";

    // One row stepped on the same grid: its block is made again.
    TraceCarry carry = all_kept(40);
    carry.kept[21] = false;
    items = rows_on(before, stages(-60), true);
    EXPECT_EQ(total_product(blocks, items, nullptr, before->frequencies(), &carry, run_in_order),
              worked_out(before, stages(-60)));

    // Every row carried onto a grid with one more point.
    carry = TraceCarry{};
    carry.before = before->frequencies();
    carry.shared = dsp::shared_points(*grid, *before);
    carry.kept.assign(40, false);
    carry.moved.assign(40, true);
    ASSERT_EQ(std::count(carry.shared.begin(), carry.shared.end(), dsp::no_shared_point), 1);
    items = rows_on(grid, stages(-60), true);
    EXPECT_EQ(total_product(blocks, items, nullptr, grid->frequencies(), &carry, ReversedThreads{}),
              worked_out(grid, stages(-60)));
    EXPECT_EQ(blocks.frequencies, grid->frequencies());
}

} // namespace
} // namespace merovane::chart
