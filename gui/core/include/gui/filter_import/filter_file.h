// EQ filter files: detection of the four formats (REW filter settings, plain
// and formatted; miniDSP and Sigma Studio coefficients) and their parse into
// one channel's EQ bands and crossovers. Pure, all or nothing; any thread.
#pragma once

#include "base/result.h"
#include "dsp/crossover.h"
#include "dsp/eq_filter.h"
#include "dsp_protocol/profile/image_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::filter_import {

// Something found in the file but not imported.
namespace exception {
// More than one high-pass filter: only the first was kept.
struct ExtraHighPass {
    friend bool operator==(const ExtraHighPass&, const ExtraHighPass&) = default;
};
// More than one low-pass filter: only the first was kept.
struct ExtraLowPass {
    friend bool operator==(const ExtraLowPass&, const ExtraLowPass&) = default;
};
// A filter line whose type text is not known; the text exactly as found.
struct UnsupportedType {
    std::string type;
    friend bool operator==(const UnsupportedType&, const UnsupportedType&) = default;
};
} // namespace exception

using ImportException =
    std::variant<exception::ExtraHighPass, exception::ExtraLowPass, exception::UnsupportedType>;

// A successful parse. Crossovers carry the file's enabled flag, shape
// Bessel, Butterworth or Linkwitz-Riley and Bessel normalisation Magnitude.
struct ImportedFilters {
    std::vector<dsp::EqFilter> eq_filters;
    // The markers first (the one added later first), then unsupported types
    // in file order.
    std::vector<ImportException> exceptions;
    std::optional<dsp::Crossover> high_pass;
    std::optional<dsp::Crossover> low_pass;
    // Numbers of a Sigma Studio file after its last whole section.
    std::size_t left_over_numbers = 0;
    friend bool operator==(const ImportedFilters&, const ImportedFilters&) = default;
};

// Why an import failed. The first five come from the parser.
namespace import_error {
struct MiniDsp {
    friend bool operator==(const MiniDsp&, const MiniDsp&) = default;
};
struct SigmaStudio {
    friend bool operator==(const SigmaStudio&, const SigmaStudio&) = default;
};
// Malformed REW settings; `equaliser_line` holds line 8 as found when that
// line was the fault.
struct Rew {
    std::optional<std::string> equaliser_line;
    friend bool operator==(const Rew&, const Rew&) = default;
};
struct FormattedRew {
    friend bool operator==(const FormattedRew&, const FormattedRew&) = default;
};
struct UnknownFormat {
    friend bool operator==(const UnknownFormat&, const UnknownFormat&) = default;
};
// The chosen file could not be read; the system's text.
struct Read {
    std::string error;
    friend bool operator==(const Read&, const Read&) = default;
};
// The chosen file holds `size` bytes, more than the `limit` an import reads.
struct TooLarge {
    std::uintmax_t size = 0;
    std::uintmax_t limit = 0;
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
};
// The file describes `found` EQ filters, more than the `most` that the
// channel holds (the parser itself stops at the largest channel's). Counting stops early in a file
// that goes on without end, so `found` is what the file holds as far as it was read.
struct TooManyFilters {
    std::size_t found = 0;
    std::size_t most = 0;
    friend bool operator==(const TooManyFilters&, const TooManyFilters&) = default;
};
struct NoFileChosen {
    friend bool operator==(const NoFileChosen&, const NoFileChosen&) = default;
};
struct NotUtf8 {
    friend bool operator==(const NotUtf8&, const NotUtf8&) = default;
};
} // namespace import_error

using FilterImportError =
    std::variant<import_error::MiniDsp, import_error::SigmaStudio, import_error::Rew,
                 import_error::FormattedRew, import_error::UnknownFormat, import_error::Read,
                 import_error::NoFileChosen, import_error::NotUtf8, import_error::TooLarge,
                 import_error::TooManyFilters>;

using ImportOutcome = base::Result<ImportedFilters, FilterImportError>;

// The most EQ filters one file may bring: what the largest channel of any
// unit holds. A file with more is refused before its rows are built.
inline constexpr std::size_t max_imported_filters = dsp_protocol::image::output_band_limit;

// Parses a decoded file. `skip_disabled` leaves out the filters the file
// marks as off; otherwise they are imported switched off.
[[nodiscard]] ImportOutcome parse_filter_file(std::string_view text, bool skip_disabled);

// The value rules of both REW forms, on one token; none when the token fails.
// Frequency in 0.1 Hz (truncated, 100..=400,000, no sign bit), gain in 0.1 dB
// (truncated, -1,200..=300), Q in 0.001 (halves away from zero,
// 100..=50,000, no sign bit), slope the index 0..=7 (6 to 48 dB/Oct; for
// Linkwitz-Riley 0..=3 for 12 to 48).
[[nodiscard]] std::optional<std::uint32_t> parse_frequency(std::string_view token);
[[nodiscard]] std::optional<std::int16_t> parse_gain(std::string_view token);
[[nodiscard]] std::optional<std::uint16_t> parse_q(std::string_view token);
[[nodiscard]] std::optional<std::uint8_t> parse_slope(std::string_view token, bool linkwitz_riley);

} // namespace merovane::filter_import
