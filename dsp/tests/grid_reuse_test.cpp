/*
 * Checks that log_grid gives the same bits whether or not it is handed an earlier grid to draw on,
 * and whatever order the forced points arrive in. peak_points supplies realistic forced points,
 * and the first test alters copies of them into pairs of before and after arguments. Each pair is
 * built alone and by reuse, then compared through expect_same_bits, which reads frequencies, step
 * ratio and both sets of z blocks as integers. No tolerance is allowed, so reuse may save work but
 * may not change a result.
 */
#include "dsp/eq_filter.h"
#include "dsp/grid.h"
#include "dsp/response.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace dsp {
namespace {

// The forced points of `count` peaks spread over the band, as the chart
// gathers them: each peak's centre and its two flanks, unsorted.
std::vector<ForcedPoint> peak_points(std::size_t count, std::int16_t gain, SampleRate rate) {
    std::vector<ForcedPoint> out;
    for (std::size_t i = 0; i < count; ++i) {
        // Centres start at 300 Hz and step by 157 Hz, so the last of 96 peaks lies at 300 + 95 *
        // 157 = 15215 Hz.
        const auto f = static_cast<std::uint32_t>(300 + i * 157);
        // Even peaks take -gain and odd ones +gain, so a count of 1 with gain 75 yields a single
        // peak at -75.
        const auto g = static_cast<std::int16_t>(i % 2 ? gain : -gain);
        const auto found = section_frequencies(eq_filter_design(eq::Peak{true, f, g, 1500}, rate),
                                               rate, chart_step_ratio(rate));
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

struct GridArgs {
    std::size_t points;
    std::vector<ForcedPoint> forced;
    SampleRate rate;
    float f_min;
    float f_max;
};

Grid build(const GridArgs& a) {
    return log_grid(a.points, a.forced, a.rate, a.f_min, a.f_max);
}

std::vector<std::uint64_t> lane_bits(const std::vector<ZBlock>& blocks) {
    std::vector<std::uint64_t> out;
    for (const ZBlock& b : blocks)
        for (std::size_t lane = 0; lane < 4; ++lane) {
            out.push_back(std::bit_cast<std::uint64_t>(b.re[lane]));
            out.push_back(std::bit_cast<std::uint64_t>(b.im[lane]));
        }
    return out;
}

std::vector<std::uint32_t> frequency_bits(const Grid& g) {
    std::vector<std::uint32_t> out;
    for (const float f : *g.frequencies())
        out.push_back(std::bit_cast<std::uint32_t>(f));
    return out;
}

// Uses EXPECT throughout, so one failing case reports each part that differs and the loop over the
// cases goes on.
void expect_same_bits(const Grid& got, const Grid& want, const std::string& name) {
    EXPECT_EQ(got.size(), want.size()) << name;
    EXPECT_EQ(got.rate(), want.rate()) << name;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.step_ratio()),
              std::bit_cast<std::uint64_t>(want.step_ratio()))
        << name;
    EXPECT_EQ(frequency_bits(got), frequency_bits(want)) << name;
    EXPECT_EQ(lane_bits(got.z1()), lane_bits(want.z1())) << name;
    EXPECT_EQ(lane_bits(got.z2()), lane_bits(want.z2())) << name;
}

TEST(LogGridFromPrevious, EqualsTheGridBuiltAloneBitForBit) {
    const SampleRate r96 = SampleRate::Sr96;
    const SampleRate r192 = SampleRate::Sr192;
    const auto peaks = peak_points(96, 60, r96);
    auto one_moved = peaks;
    one_moved[40].frequency *= 1.003;
    auto stepped = peak_points(96, 60, r96);
    const auto step = peak_points(1, 75, r96); // the first peak's gain stepped
    // Overwrites the front of the list, where the first peak's points lie, and leaves the rest
    // alone. That peak's gain goes from -60 to -75; its centre stays at 300 Hz.
    std::copy(step.begin(), step.end(), stepped.begin());
    auto several_moved = peaks;
    for (std::size_t k = 7; k < several_moved.size(); k += 40)
        several_moved[k].frequency *= 0.995;
    // Shifts every third entry by 100 parts per million, far beyond the one part in a million at
    // which points merge.
    auto many_moved = peaks;
    for (std::size_t k = 0; k < many_moved.size(); k += 3)
        many_moved[k].frequency *= 1.0001;
    auto out_and_in = peaks;
    out_and_in[5].frequency = 30000.0; // out of the range
    out_and_in[9].frequency = 19.0;    // out of the range
    // Only the tag differs from the original list, so a comparison of frequencies alone would take
    // the two lists for equal.
    auto retagged = peaks;
    retagged[100].tag = 3;
    auto reordered = peaks;
    std::reverse(reordered.begin(), reordered.end());
    auto added_removed = peaks;
    // Drops the fifteen entries 10 to 24. Each later call takes begin() afresh, since push_back
    // may move the storage.
    added_removed.erase(added_removed.begin() + 10, added_removed.begin() + 25);
    added_removed.push_back({1234.5, 2});
    added_removed.push_back({17.0, 2}); // below the range: dropped
    added_removed.insert(added_removed.begin() + 3, {8765.4321, 1});

    // Points within one part in a million of log-spaced ones: the higher tag
    // wins, a bound wins over any lower tag.
    const Grid plain = log_grid(256, {}, r96, 20.0f, 20000.0f);
    // These are stored f32 values, off by at most about 6e-8 of their size, so the 5e-7 offsets
    // below still fall within one part in a million of the unrounded log points.
    const double p10 = (*plain.frequencies())[10];
    const double p11 = (*plain.frequencies())[11];
    // Around p11 the tag 2 point must beat both the tag 1 point and the log-spaced one. The points
    // beside 20 and 20000 Hz contend with the bounds.
    const std::vector<ForcedPoint> near_log = {{p10 * (1.0 + 5e-7), 0}, {p11 * (1.0 - 5e-7), 2},
                                               {p11 * (1.0 - 2e-7), 1}, {20.000001, 2},
                                               {19999.999, 255},        {20.000002, 0}};
    auto near_log_moved = near_log;
    // Still merges and still wins by its tag, but moves by 2e-7 of about 27 Hz, nearly three f32
    // steps, so the stored frequency changes.
    near_log_moved[1].frequency = p11 * (1.0 - 3e-7);
    // Among many others, so that the previous grid's order is drawn on.
    auto near_log_among_peaks = peaks;
    near_log_among_peaks.insert(near_log_among_peaks.end(), near_log.begin(), near_log.end());
    auto near_log_retagged = near_log_among_peaks;
    // Index 2 of near_log is the p11 point with tag 1; raised to 5 it beats the tag 2 point that
    // won before.
    near_log_retagged[peaks.size() + 2].tag = 5; // now wins over its neighbour

    // Arguments stand in the order of GridArgs: points, forced points, rate, bottom, top. The loop
    // runs each row in both directions, so a row that removes points also tests adding them.
    const struct {
        std::string name;
        GridArgs previous;
        GridArgs next;
    } cases[] = {
        {"same forced points", {2048, peaks, r96, 20, 24000}, {2048, peaks, r96, 20, 24000}},
        {"one forced point moved",
         {2048, peaks, r96, 20, 24000},
         {2048, one_moved, r96, 20, 24000}},
        {"one gain stepped", {2048, peaks, r96, 20, 24000}, {2048, stepped, r96, 20, 24000}},
        {"several forced points moved",
         {2048, peaks, r96, 20, 24000},
         {2048, several_moved, r96, 20, 24000}},
        {"many forced points moved",
         {2048, peaks, r96, 20, 24000},
         {2048, many_moved, r96, 20, 24000}},
        {"forced points moved out of the range (and back in)",
         {2048, peaks, r96, 20, 24000},
         {2048, out_and_in, r96, 20, 24000}},
        {"a forced point's tag changed",
         {2048, peaks, r96, 20, 24000},
         {2048, retagged, r96, 20, 24000}},
        {"the same forced points in another order",
         {2048, peaks, r96, 20, 24000},
         {2048, reordered, r96, 20, 24000}},
        {"points added and removed",
         {2048, peaks, r96, 20, 24000},
         {2048, added_removed, r96, 20, 24000}},
        {"points all removed", {2048, peaks, r96, 20, 24000}, {2048, {}, r96, 20, 24000}},
        {"points all added", {2048, {}, r96, 20, 24000}, {2048, peaks, r96, 20, 24000}},
        {"another range", {2048, peaks, r96, 20, 24000}, {2048, peaks, r96, 35.5f, 17000}},
        {"a narrower range inside", {2048, peaks, r96, 20, 24000}, {2048, peaks, r96, 20, 12000}},
        {"another point count", {2048, peaks, r96, 20, 24000}, {1023, peaks, r96, 20, 24000}},
        {"another rate, same frequencies",
         {2048, peaks, r96, 20, 24000},
         {2048, peaks, r192, 20, 24000}},
        {"back from another rate", {2048, peaks, r192, 20, 24000}, {2048, peaks, r96, 20, 24000}},
        {"another rate and range",
         {2048, peaks, r96, 20, 24000},
         {2048, peak_points(96, 60, r192), r192, 20, 96000}},
        {"forced points taking log-spaced places",
         {256, {}, r96, 20, 20000},
         {256, near_log, r96, 20, 20000}},
        {"forced points giving log-spaced places back",
         {256, near_log, r96, 20, 20000},
         {256, {}, r96, 20, 20000}},
        {"a merged point moved",
         {256, near_log, r96, 20, 20000},
         {256, near_log_moved, r96, 20, 20000}},
        {"a merged point's tag changed",
         {256, near_log_among_peaks, r96, 20, 20000},
         {256, near_log_retagged, r96, 20, 20000}},
        {"a higher bottom", {2048, peaks, r96, 20, 24000}, {2048, peaks, r96, 1000, 24000}},
        {"a two-point grid", {2, {}, r96, 20, 20000}, {2, {{1000.0, 1}}, r96, 20, 20000}},
    };
    for (const auto& c : cases) {
        // Built without any earlier grid, this is both the source for the reuse and the expected
        // result of the way back.
        const Grid previous = build(c.previous);
        const Grid alone = build(c.next);
        // Here the grid for the next arguments is made from one built for other arguments; below,
        // that result serves as the source in turn. State that is carried over wrongly but not
        // visible in the first result can still show up in the second.
        const Grid reused = log_grid(c.next.points, c.next.forced, c.next.rate, c.next.f_min,
                                     c.next.f_max, previous);
        expect_same_bits(reused, alone, c.name);
        // What one grid passes on, the next passes on again.
        const Grid again = log_grid(c.previous.points, c.previous.forced, c.previous.rate,
                                    c.previous.f_min, c.previous.f_max, reused);
        expect_same_bits(again, previous, c.name + ", and back");
    }
}

TEST(LogGrid, TheOrderOfTheForcedPointsDoesNotMatter) {
    const auto peaks = peak_points(96, 60, SampleRate::Sr96);
    auto sorted = peaks;
    // Breaking ties by tag settles the order of points that share a frequency, which std::sort
    // alone leaves open.
    std::sort(sorted.begin(), sorted.end(), [](const ForcedPoint& a, const ForcedPoint& b) {
        return a.frequency < b.frequency || (a.frequency == b.frequency && a.tag < b.tag);
    });
    // This copy and the next are taken before the extra tie point goes into sorted, so they hold
    // exactly the points of peaks.
    auto reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    auto one_out_of_place = sorted;
    // Takes the element at index 5 to index 89 and moves those from 6 to 89 down by one, leaving a
    // single point out of order.
    std::rotate(one_out_of_place.begin() + 5, one_out_of_place.begin() + 6,
                one_out_of_place.begin() + 90);
    // Equal frequencies with different tags, either way round.
    sorted.insert(sorted.begin() + 30, {sorted[30].frequency, 3});
    auto ties_swapped = sorted;
    // After the insertion the tag 3 point is at 30 and the original at 31; swapping them changes
    // nothing but the order of the tie.
    std::swap(ties_swapped[30], ties_swapped[31]);
    // The members are references, so the lists must outlive the table. The last row cannot be
    // compared with peaks, because sorted now has one point more.
    const struct {
        std::string name;
        const std::vector<ForcedPoint>& given;
        const std::vector<ForcedPoint>& same_as;
    } cases[] = {
        {"reversed", reversed, peaks},
        {"one out of place", one_out_of_place, peaks},
        {"in order", sorted, ties_swapped},
    };
    for (const auto& c : cases) {
        // Neither call gets an earlier grid, so log_grid has to cope with the order by itself.
        const Grid want = log_grid(2048, c.same_as, SampleRate::Sr96, 20.0f, 24000.0f);
        const Grid got = log_grid(2048, c.given, SampleRate::Sr96, 20.0f, 24000.0f);
        expect_same_bits(got, want, c.name);
    }
}

} // namespace
} // namespace dsp
