// The unit firmware's fixed buffer and table sizes that a profile must fit.
#pragma once

#include <cstdint>

namespace sharc_cycles::firmware {

inline constexpr std::uint64_t max_taps_input_channels = 16'384;
inline constexpr std::uint64_t max_taps_output_channels = 36'864;
inline constexpr std::uint64_t max_input_biquad_sections = 60;
inline constexpr std::uint64_t max_output_biquad_sections = 288;
inline constexpr std::uint64_t max_biquad_bands = 348;
inline constexpr std::uint64_t fira_input_buffer_samples = 54'000;
// The delay line pool is this plus one block per output channel.
inline constexpr std::uint64_t delay_line_base_samples = 156'800;
// The FIR accelerator takes this many tasks beyond one per output channel.
inline constexpr std::uint64_t extra_fira_tasks = 9;
inline constexpr std::uint64_t max_biquads_per_output_channel = 64;

// How the FIR accelerator splits a filter, and how many taps one MAC
// iteration covers.
inline constexpr std::uint64_t fira_partial_taps = 4'096;
inline constexpr std::uint64_t fira_taps_per_iteration = 1'024;

// FIR history an output needs beyond its taps: less when its own biquads
// feed it through the IIR accelerator (or no output runs biquads).
inline constexpr std::uint64_t fira_history_extra_direct = 1'023;
inline constexpr std::uint64_t fira_history_extra_via_iira = 1'535;

// The widest tap count a channel header holds, and the most bands a channel counts.
inline constexpr std::uint64_t max_channel_taps = 65'535;
inline constexpr std::uint64_t max_channel_bands = 255;
// The largest delay a channel header holds, in 10 µs units.
inline constexpr std::uint64_t max_delay_units = 65'535;

} // namespace sharc_cycles::firmware
