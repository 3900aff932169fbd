/*
 * Checks how channel usage of biquads, taps and delay is compared with a profile's limits and
 * turned into an ordered list of violations. limits() gives a baseline, and per_channel() and
 * total() build the expected entries. Whole vectors are compared, so a missing, extra or misplaced
 * entry fails a test just as a wrong figure does.
 */
#include "dsp_protocol/limits.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace dsp_protocol {
namespace {

ProfileLimits limits() {
    ProfileLimits l;
    // Each pair is the per-channel cap, then the cap on the sum over the side's channels.
    // std::nullopt switches the per-channel check off, leaving the total.
    l.input_taps = {std::nullopt, 16'384};
    l.output_taps = {std::nullopt, 36'864};
    l.input_biquads = {std::nullopt, 60};
    l.output_biquads = {64, 288};
    l.delay = {1000, 5000};
    return l;
}

LimitViolation per_channel(LimitResource r, std::size_t ch, std::uint64_t max, std::uint64_t used) {
    return {r, LimitScope{LimitScope::PerChannel{ch}}, max, used};
}
LimitViolation total(LimitResource r, std::uint64_t max, std::uint64_t used) {
    return {r, LimitScope{LimitScope::Total{}}, max, used};
}

TEST(LimitViolations, InputTapsWithoutPerChannelLimitGiveOnlyTheTotal) {
    // The fields of ChannelUsage are biquads, taps and delay, in that order. Neither channel alone
    // passes 16,384 taps, but their sum of 20,000 does.
    const std::vector<ChannelUsage> in = {{0, 10'000, 0}, {0, 10'000, 0}};
    EXPECT_EQ(limit_violations(in, {}, limits()),
              (std::vector{total(LimitResource::InputTaps, 16'384, 20'000)}));
}

TEST(LimitViolations, UsageEqualToALimitFits) {
    // Limits are inclusive. The outputs sit on several at once: 64 biquads on channel 0, 36,864
    // taps in total, and five delays of 1000 that meet both the per-channel 1000 and the total
    // 5000.
    const std::vector<ChannelUsage> in = {{60, 16'384, 999'999}, {0, 0, 0}};
    const std::vector<ChannelUsage> out = {
        {64, 36'864, 1000}, {0, 0, 1000}, {0, 0, 1000}, {0, 0, 1000}, {0, 0, 1000}};
    EXPECT_TRUE(limit_violations(in, out, limits()).empty());
}

TEST(LimitViolations, PerChannelOutputBiquadsAfterInputViolations) {
    // Input biquads have no per-channel cap, so 61 breaks just the total of 60. On the output side
    // 65 breaks the cap of 64, while the sum of 75 stays under 288.
    const std::vector<ChannelUsage> in = {{61, 0, 0}};
    const std::vector<ChannelUsage> out = {{65, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(limit_violations(in, out, limits()),
              (std::vector{total(LimitResource::InputBiquads, 60, 61),
                           per_channel(LimitResource::OutputBiquads, 0, 64, 65)}));
}

TEST(LimitViolations, FixedOrderAcrossEveryResource) {
    ProfileLimits l = limits();
    l.input_taps.per_channel = 100;
    l.input_biquads.per_channel = 10;
    l.output_taps.per_channel = 200;
    const std::vector<ChannelUsage> in = {{11, 50, 0}, {70, 17'000, 0}};
    const std::vector<ChannelUsage> out = {{300, 201, 1001}, {0, 36'864, 4500}};
    // Inputs come before outputs, and within a side biquads, taps, then delay. Each resource lists
    // its channels by index and then the total. Input 0 has no taps entry because its 50 taps are
    // under the cap of 100.
    EXPECT_EQ(limit_violations(in, out, l),
              (std::vector{
                  per_channel(LimitResource::InputBiquads, 0, 10, 11),
                  per_channel(LimitResource::InputBiquads, 1, 10, 70),
                  total(LimitResource::InputBiquads, 60, 81),
                  per_channel(LimitResource::InputTaps, 1, 100, 17'000),
                  total(LimitResource::InputTaps, 16'384, 17'050),
                  per_channel(LimitResource::OutputBiquads, 0, 64, 300),
                  total(LimitResource::OutputBiquads, 288, 300),
                  per_channel(LimitResource::OutputTaps, 0, 200, 201),
                  per_channel(LimitResource::OutputTaps, 1, 200, 36'864),
                  total(LimitResource::OutputTaps, 36'864, 37'065),
                  per_channel(LimitResource::Delay, 0, 1000, 1001),
                  per_channel(LimitResource::Delay, 1, 1000, 4500),
                  total(LimitResource::Delay, 5000, 5501),
              }));
}

TEST(LimitViolations, InputDelayIsNeverCheckedAndTotalsSaturate) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    const std::vector<ChannelUsage> in = {{0, 0, max}, {0, 0, max}};
    EXPECT_TRUE(limit_violations(in, {}, limits()).empty());
    // Wrapping addition would give max - 1, which is still over the limit, so it is the exact used
    // value that proves saturation.
    const std::vector<ChannelUsage> out = {{0, max, 0}, {0, max, 0}};
    EXPECT_EQ(limit_violations({}, out, limits()),
              (std::vector{total(LimitResource::OutputTaps, 36'864, max)}));
}

TEST(LimitViolations, NoChannelsNoViolations) {
    ProfileLimits zero;
    EXPECT_TRUE(limit_violations({}, {}, zero).empty());
}

} // namespace
} // namespace dsp_protocol
