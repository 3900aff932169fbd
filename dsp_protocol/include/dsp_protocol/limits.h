// The check of a profile's per-channel resource use against the firmware's
// fixed limits. The limit values are the caller's: they depend on the unit's
// firmware and the sampling rate.
#pragma once

#include "base/enum_text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace dsp_protocol {

// One channel's resource use.
struct ChannelUsage {
    std::uint64_t biquads = 0;
    std::uint64_t taps = 0;
    std::uint64_t delay = 0;
};

enum class LimitResource : std::uint8_t {
    InputTaps = 0,
    OutputTaps = 1,
    InputBiquads = 2,
    OutputBiquads = 3,
    Delay = 4,
};

inline constexpr std::array<base::EnumText<LimitResource>, 5> limit_resource_texts = {{
    {LimitResource::InputTaps, "InputTaps"},
    {LimitResource::OutputTaps, "OutputTaps"},
    {LimitResource::InputBiquads, "InputBiquads"},
    {LimitResource::OutputBiquads, "OutputBiquads"},
    {LimitResource::Delay, "Delay"},
}};
static_assert(base::tabled_in_order(limit_resource_texts, LimitResource::Delay));
[[nodiscard]] constexpr std::string_view to_string(LimitResource limit_resource) {
    return base::text_in(limit_resource_texts, limit_resource);
}

struct ResourceLimit {
    // The most one channel may use; none: no per-channel limit.
    std::optional<std::uint64_t> per_channel;
    // The most all channels of that side may use together.
    std::uint64_t total = 0;
};

// One limit per resource, indexed by `LimitResource`.
struct ProfileLimits {
    ResourceLimit input_taps;
    ResourceLimit output_taps;
    ResourceLimit input_biquads;
    ResourceLimit output_biquads;
    ResourceLimit delay;

    [[nodiscard]] const ResourceLimit& operator[](LimitResource resource) const;
};

struct LimitScope {
    struct Total {
        friend bool operator==(const Total&, const Total&) = default;
    };
    struct PerChannel {
        // 0-based within its side.
        std::size_t channel = 0;
        friend bool operator==(const PerChannel&, const PerChannel&) = default;
    };
    std::variant<Total, PerChannel> value = Total{};
    friend bool operator==(const LimitScope&, const LimitScope&) = default;
};

struct LimitViolation {
    LimitResource resource = LimitResource::InputTaps;
    LimitScope scope;
    std::uint64_t max = 0;
    std::uint64_t used = 0;
    friend bool operator==(const LimitViolation&, const LimitViolation&) = default;
};

// Every usage strictly above its limit, in a fixed order: input biquads, input
// taps, output biquads, output taps, output delay; each per channel in channel
// order (when the resource has a per-channel limit), then the side's total.
// Totals saturate instead of wrapping. Empty when everything fits.
[[nodiscard]] std::vector<LimitViolation> limit_violations(std::span<const ChannelUsage> inputs,
                                                           std::span<const ChannelUsage> outputs,
                                                           const ProfileLimits& limits);

} // namespace dsp_protocol
