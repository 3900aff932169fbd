// Why a multi-step signal-generator sequence would be refused by the unit.
// Carried by DeviceError::RefusedSequence; nothing in the device layer makes
// one today (the play request carries a single step).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace dsp_device::device {

struct SequenceError {
    struct NoSteps {
        friend bool operator==(NoSteps, NoSteps) = default;
    };
    struct TooManySteps {
        std::uint64_t count = 0;
        friend bool operator==(TooManySteps, TooManySteps) = default;
    };
    struct StartNotBelowEnd {
        std::uint32_t f_start_mhz = 0;
        std::uint32_t f_end_mhz = 0;
        friend bool operator==(StartNotBelowEnd, StartNotBelowEnd) = default;
    };
    struct FadeTooLong {
        std::uint32_t fade_samples = 0;
        std::uint32_t sweep_samples = 0;
        friend bool operator==(FadeTooLong, FadeTooLong) = default;
    };
    struct AllOutputsSentinel {
        std::uint64_t step = 0;
        friend bool operator==(AllOutputsSentinel, AllOutputsSentinel) = default;
    };
    struct RawAllOutputs {
        std::uint64_t step = 0;
        friend bool operator==(RawAllOutputs, RawAllOutputs) = default;
    };
    struct HighPassNotRaw {
        std::uint64_t step = 0;
        friend bool operator==(HighPassNotRaw, HighPassNotRaw) = default;
    };
    struct RawUnprotectedNeedsAck {
        std::uint64_t step = 0;
        friend bool operator==(RawUnprotectedNeedsAck, RawUnprotectedNeedsAck) = default;
    };

    // The most steps a version-1 sequence blob can carry.
    static constexpr std::uint64_t max_steps = 32;

    std::variant<NoSteps, TooManySteps, StartNotBelowEnd, FadeTooLong, AllOutputsSentinel,
                 RawAllOutputs, HighPassNotRaw, RawUnprotectedNeedsAck>
        reason;

    [[nodiscard]] std::string to_string() const;
    friend bool operator==(const SequenceError&, const SequenceError&) = default;
};

} // namespace dsp_device::device
