/*
 * Compares channel usage with a profile's limits and collects all breaches instead of stopping at
 * the first. limit_violations runs the same check for one resource after another, and an empty
 * result means everything fits.
 */
#include "dsp_protocol/limits.h"

#include "base/saturating.h"

#include <array>
#include <limits>

namespace dsp_protocol {

namespace {

// The member pointer picks the resource to sum. With 100 per channel and 150 in total, channels
// using 120 and 40 give two entries: channel 0 with 120, then the total with 160.
void check(std::vector<LimitViolation>& out, std::span<const ChannelUsage> channels,
           std::uint64_t ChannelUsage::*field, LimitResource resource, const ResourceLimit& limit) {
    if (channels.empty())
        return;
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const std::uint64_t used = channels[i].*field;
        if (limit.per_channel && used > *limit.per_channel)
            out.push_back(
                {resource, LimitScope{LimitScope::PerChannel{i}}, *limit.per_channel, used});
        // A wrapped sum could come out small and pass the total limit; saturating keeps it large.
        total = base::saturating_add(total, used);
    }
    if (total > limit.total)
        out.push_back({resource, LimitScope{LimitScope::Total{}}, limit.total, total});
}

} // namespace

const ResourceLimit& ProfileLimits::operator[](LimitResource resource) const {
    switch (resource) {
    case LimitResource::InputTaps:
        return input_taps;
    case LimitResource::OutputTaps:
        return output_taps;
    case LimitResource::InputBiquads:
        return input_biquads;
    case LimitResource::OutputBiquads:
        return output_biquads;
    case LimitResource::Delay:
        // Leaving the switch here also gives values outside the enumerators a valid reference.
        break;
    }
    return delay;
}

std::vector<LimitViolation> limit_violations(std::span<const ChannelUsage> inputs,
                                             std::span<const ChannelUsage> outputs,
                                             const ProfileLimits& limits) {
    std::vector<LimitViolation> out;
    // The call order fixes the order of the result. Delay is checked for outputs alone.
    check(out, inputs, &ChannelUsage::biquads, LimitResource::InputBiquads, limits.input_biquads);
    check(out, inputs, &ChannelUsage::taps, LimitResource::InputTaps, limits.input_taps);
    check(out, outputs, &ChannelUsage::biquads, LimitResource::OutputBiquads,
          limits.output_biquads);
    check(out, outputs, &ChannelUsage::taps, LimitResource::OutputTaps, limits.output_taps);
    check(out, outputs, &ChannelUsage::delay, LimitResource::Delay, limits.delay);
    return out;
}

} // namespace dsp_protocol
