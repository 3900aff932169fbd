/*
 * Turns the reason a sequence was refused into one line of text, by visiting the variant with one
 * overload per reason. The numbers come from the reason itself, apart from the step limit, which
 * is a constant of SequenceError.
 */
#include "dsp_device/device/sequence_error.h"

#include <fmt/format.h>

namespace dsp_device::device {
namespace {

struct SequenceText {
    std::string operator()(SequenceError::NoSteps) const {
        return "a sequence must carry at least one step";
    }
    std::string operator()(SequenceError::TooManySteps e) const {
        return fmt::format("{} steps exceeds the {} the version-1 blob can carry", e.count,
                           SequenceError::max_steps);
    }
    // Frequencies are printed in millihertz as carried, so 1 kHz reads as 1000000 mHz. Equal
    // frequencies are not "below".
    std::string operator()(SequenceError::StartNotBelowEnd e) const {
        return fmt::format("f_start ({} mHz) must be below f_end ({} mHz)", e.f_start_mhz,
                           e.f_end_mhz);
    }
    // The limit is half the sweep: with 1000 samples, a fade of 600 is over the 500 allowed.
    std::string operator()(SequenceError::FadeTooLong e) const {
        return fmt::format("a fade of {} samples exceeds half the sweep's {}-sample length",
                           e.fade_samples, e.sweep_samples);
    }
    // Here 0xFF was given as a channel index, whereas RawAllOutputs is about a Raw step that names
    // all outputs.
    std::string operator()(SequenceError::AllOutputsSentinel e) const {
        return fmt::format("step {}: output channel 0xFF is the all-outputs sentinel, not an index",
                           e.step);
    }
    std::string operator()(SequenceError::RawAllOutputs e) const {
        return fmt::format("step {}: a Raw step cannot name all outputs", e.step);
    }
    std::string operator()(SequenceError::HighPassNotRaw e) const {
        return fmt::format("step {}: the protective high-pass is for Raw steps only", e.step);
    }
    std::string operator()(SequenceError::RawUnprotectedNeedsAck e) const {
        return fmt::format("step {}: a Raw step without a protective high-pass needs the explicit "
                           "raw_unprotected_ack",
                           e.step);
    }
};

} // namespace

std::string SequenceError::to_string() const {
    return std::visit(SequenceText{}, reason);
}

} // namespace dsp_device::device
