// The byte map of the 228,352-byte profile image: area offsets, record sizes
// and capacities, shared by the parser, the builder and the limit checks.
#pragma once

#include <cstddef>

namespace dsp_protocol::image {

// The areas follow one another without a gap, and the assertions at the end tie each offset to the
// size before it. Growing one area therefore means moving all later offsets in the same change.
inline constexpr std::size_t size = 0x37C00;

inline constexpr std::size_t header_size = 20;
// The 14 bytes of a ProfileName end at 6 + 14 = 20, exactly where the first input header starts.
inline constexpr std::size_t name_offset = 6;

inline constexpr std::size_t input_header_offset = 20;
inline constexpr std::size_t input_header_size = 22;
inline constexpr std::size_t output_header_offset = 64;
inline constexpr std::size_t output_header_size = 24;
// Fixed at eight even for a model with four outputs, so the taps start at 64 + 8 × 24 = 256 for
// both.
inline constexpr std::size_t output_header_slots = 8;

inline constexpr std::size_t tap_size = 4;
inline constexpr std::size_t input_fir_offset = 0x100;
// Counts the taps of both inputs together: 0x100 + 16384 × 4 = 0x10100, the start of the output
// taps.
inline constexpr std::size_t input_fir_capacity = 16384; // taps
inline constexpr std::size_t output_fir_offset = 0x10100;
inline constexpr std::size_t output_fir_capacity = 36864; // taps

inline constexpr std::size_t band_header_size = 16;
inline constexpr std::size_t band_offset = 0x34100;
inline constexpr std::size_t band_capacity = 352; // band headers
// What the parser accepts on each side, together within the band area.
inline constexpr std::size_t input_band_limit = 60;
// 60 + 288 = 348, which leaves four of the 352 band headers beyond what the two limits can claim.
inline constexpr std::size_t output_band_limit = 288;

inline constexpr std::size_t input_section_size = 20;
inline constexpr std::size_t input_section_offset = 0x35700;
inline constexpr std::size_t input_section_capacity = 64;
// Output sections are 8 bytes longer than input sections, so an index must be scaled by its own
// side's size.
inline constexpr std::size_t output_section_size = 28;
inline constexpr std::size_t output_section_offset = 0x35C00;
inline constexpr std::size_t output_section_capacity = 292;

static_assert(input_header_offset + 2 * input_header_size == output_header_offset);
static_assert(output_header_offset + output_header_slots * output_header_size == input_fir_offset);
static_assert(input_fir_offset + input_fir_capacity * tap_size == output_fir_offset);
static_assert(output_fir_offset + output_fir_capacity * tap_size == band_offset);
static_assert(band_offset + band_capacity * band_header_size == input_section_offset);
static_assert(input_section_offset + input_section_capacity * input_section_size ==
              output_section_offset);
// 0x35C00 + 292 × 28 = 0x37BF0, 16 bytes short of 0x37C00.
static_assert(output_section_offset + output_section_capacity * output_section_size + 16 == size,
              "the output section area ends 16 bytes before the image does");
static_assert(input_band_limit + output_band_limit <= band_capacity);

} // namespace dsp_protocol::image
