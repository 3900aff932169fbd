// Decoding of one channel's filter records: its FIR taps, its band headers
// and the stored sections they occupy.
#pragma once

#include "../records.h"
#include "base/bytes.h"
#include "base/result.h"
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/profile/parse_error.h"

#include <optional>
#include <vector>

namespace dsp_protocol::parse {

enum class Side : std::uint8_t { Input, Output };

// A decoded band header: its control byte and its 16 bytes.
struct BandHeader {
    records::BandControl control;
    base::ByteSpan bytes; // all 16, the control byte included
};

// Working storage of one profile's parse, reused from channel to channel so
// that decoding allocates only what the profile keeps.
struct Scratch {
    std::vector<BandHeader> headers;
    std::vector<records::StoredWords> words;
};

struct ChannelFilters {
    std::vector<dsp::EqFilter> eq_filters;
    std::optional<dsp::Crossover> low_pass;
    std::optional<dsp::Crossover> high_pass;
};

// Reads `count` taps from the FIR stream (stored last tap first). The caller
// has bounded the count against the area.
[[nodiscard]] base::Result<FirFilter, FirFilterError>
parse_fir_taps(base::ByteReader& fir, std::size_t count, bool enabled);

// Reads `band_count` band headers from the band stream (bounded by the
// caller) and the sections they claim from the section stream (bounded
// here), then decodes the bands in order.
[[nodiscard]] base::Result<ChannelFilters, EqFilterError>
parse_channel_filters(base::ByteReader& bands, base::ByteReader& sections, std::size_t band_count,
                      FormatVersion version, Side side, Scratch& scratch);

// Decodes the 16-byte crossover band header (shape code already checked).
[[nodiscard]] base::Result<dsp::Crossover, CrossoverParamsError>
parse_crossover(base::ByteSpan band, dsp::CrossoverShape shape, bool enabled);

} // namespace dsp_protocol::parse
