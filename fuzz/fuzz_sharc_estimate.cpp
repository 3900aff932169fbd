// Builds a workload from arbitrary bytes (channel counts, bands, taps, delays,
// rate, flags) and estimates it; counts must saturate and nothing may divide
// by zero, whatever the workload says.
#include "sharc_cycles/estimate.h"
#include "sharc_cycles/load_check.h"

#include <cstdlib>

namespace {

// Past the end every read gives zeros, so a short input still describes a complete workload.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t u8() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        // The first byte read ends up highest.
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | u8();
        return v;
    }
    // Uses up eight bytes and keeps the first four: 00 01 77 00 and any four more give 96000.
    std::uint32_t u32() { return static_cast<std::uint32_t>(u64() >> 32); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Works for input and output channels alike. An even selector byte allows any 64-bit tap count, to
// reach the saturating sums; an odd one stays below 40,000.
template <class Channel>
void fill(Channel& ch, Input& in) {
    const std::size_t bands = in.u8() % 40;
    for (std::size_t i = 0; i < bands; ++i)
        ch.bands.push_back({in.u8(), in.u8()});
    ch.taps = in.u8() % 2 == 0 ? in.u64() : in.u32() % 40'000;
    ch.fir_enabled = in.u8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    dsp_protocol::Workload w;
    // One rate in four is arbitrary and may be zero; an empty input gives zero.
    w.sample_rate = in.u8() % 4 == 0 ? in.u32() : (in.u8() % 2 == 0 ? 96'000U : 192'000U);
    w.output_channels = in.u8() % 16;
    w.audio_output = in.u8() % 2;
    w.unit_flag = in.u8() % 2;
    w.inputs.resize(in.u8() % 4);
    for (auto& ch : w.inputs)
        fill(ch, in);
    w.outputs.resize(in.u8() % 12);
    for (auto& ch : w.outputs) {
        fill(ch, in);
        ch.delay = in.u32();
        ch.source_mask = in.u8() % 4;
    }
    sharc_cycles::Calibration calibration = sharc_cycles::current_firmware_calibration();
    if (in.u8() % 8 == 0)
        calibration.clock_hz = in.u64();
    auto report = sharc_cycles::estimate(w, calibration, in.u8() % 2 == 0, 0.85);
    if (!report) {
        // An error is accepted only for a zero rate, a quotient that rounds to zero (a clock of
        // 100 at 96,000: 51,200 / 96,000) or a clock of 2^50 or more. The rate is tested first to
        // guard the division, and below 2^50 the product cannot overflow.
        if (w.sample_rate != 0 && calibration.clock_hz * 512 / w.sample_rate != 0 &&
            calibration.clock_hz < (1ULL << 50))
            std::abort();
        return 0;
    }
    (void)report->verdict();
    (void)report->worst_nominal_cycles();
    (void)sharc_cycles::check_workload_load(w, calibration, dsp::SampleRate::Sr96);
    return 0;
}
