// FIR coefficients as text and files: the number grammar, the lenient text
// of the editor, and the four file forms (txt, csv, bin, dbl) with their
// read cap. Pure apart from the file read; any thread.
#pragma once

#include "dsp_protocol/profile/image_layout.h"
#include "gui/filter_editor/fir_editor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace merovane::filter_editor {

// The largest FIR file read: 16 times the longest filter any unit runs in
// its densest form, small enough that a wrong choice cannot exhaust memory.
inline constexpr std::size_t max_fir_file_bytes = 64 * 1024 * 1024;

// The most coefficients one file may bring: the longest filter the largest
// channel of any unit holds. A file with more is refused as it is read, so
// that no list of millions of values is ever built.
inline constexpr std::size_t max_imported_taps = dsp_protocol::image::output_fir_capacity;

// One number: a decimal (sign, digits with an optional point, exponent), or
// the words inf, infinity and nan in any case, which read as non-finite.
// A decimal beyond single precision is refused as out of range: the unit
// would run it as an infinity.
struct FirNumber {
    enum class Kind : std::uint8_t { Value, NotANumber, NonFinite, OutOfRange };
    Kind kind = Kind::NotANumber;
    double value = 0.0;
};
[[nodiscard]] FirNumber read_fir_number(std::string_view text);

// The editor's text: per line, white space trimmed, blank lines skipped,
// trailing commas removed, a "name=" prefix dropped; the first line that is
// not one finite number stops the parse with its 1-based number.
[[nodiscard]] FirWorking parse_fir_editor_text(std::string_view text);

namespace fir_import {
struct NoFileChosen {
    friend bool operator==(const NoFileChosen&, const NoFileChosen&) = default;
};
// The system's text.
struct Read {
    std::shared_ptr<const std::string> error;
    friend bool operator==(const Read& a, const Read& b) {
        return a.error == b.error || (a.error && b.error && *a.error == *b.error);
    }
};
struct UnknownExtension {
    std::filesystem::path path;
    friend bool operator==(const UnknownExtension&, const UnknownExtension&) = default;
};
struct BadLength {
    std::filesystem::path path;
    std::size_t length = 0;
    std::size_t element_size = 4;
    friend bool operator==(const BadLength&, const BadLength&) = default;
};
struct NonFinite {
    std::filesystem::path path;
    friend bool operator==(const NonFinite&, const NonFinite&) = default;
};
struct Unparseable {
    std::filesystem::path path;
    friend bool operator==(const Unparseable&, const Unparseable&) = default;
};
// The file holds `size` bytes, more than the `limit` read.
struct TooLarge {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::uintmax_t limit = 0;
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
};
// The file holds `found` coefficients (pieces of text or values), more than
// the `most` a channel holds.
struct TooManyTaps {
    std::filesystem::path path;
    std::size_t found = 0;
    std::size_t most = 0;
    friend bool operator==(const TooManyTaps&, const TooManyTaps&) = default;
};
// A finite value too large for single precision (1e39).
struct OutOfRange {
    std::filesystem::path path;
    friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
};
// A text file with no coefficient at all: importing it would clear the
// channel's filter under a success notice.
struct Empty {
    std::filesystem::path path;
    friend bool operator==(const Empty&, const Empty&) = default;
};
} // namespace fir_import

using FirImportError =
    std::variant<fir_import::NoFileChosen, fir_import::Read, fir_import::UnknownExtension,
                 fir_import::BadLength, fir_import::NonFinite, fir_import::Unparseable,
                 fir_import::TooLarge, fir_import::TooManyTaps, fir_import::OutOfRange,
                 fir_import::Empty>;
using FirImportOutcome = std::variant<std::vector<double>, FirImportError>;

enum class FirFileForm : std::uint8_t { Txt, Csv, Bin, Dbl };

// The form named by the last path component's extension (after its last
// ".", which must not be the first character; three letters, any case).
[[nodiscard]] std::optional<FirFileForm> fir_file_form(const std::filesystem::path& path);

// The longest piece of a txt or csv file read as a number: far more than
// any coefficient needs, so a longer piece is refused as it is read rather
// than gathered.
inline constexpr std::size_t max_fir_text_piece = 1024;

// Decodes a txt or csv file from chunks of any size, in order, as they are
// read, so that a file is never held whole. The pieces (txt: lines, a
// carriage return before the line feed dropped; csv: between commas, one
// final line feed dropped) are read as numbers; the first that is not one,
// is not UTF-8 or is longer than max_fir_text_piece settles the outcome,
// and so does the piece one more than a channel holds, after which the
// rest is only counted.
class FirTextDecoder {
public:
    // `form` is Txt or Csv.
    FirTextDecoder(std::filesystem::path path, FirFileForm form);
    // Takes the next chunk; false once the outcome is settled and the rest
    // of the file need not be read.
    bool push(std::string_view chunk);
    [[nodiscard]] FirImportOutcome finish();

private:
    void take(std::string_view piece, bool terminated);
    void count(std::string_view rest);

    std::filesystem::path path_;
    bool csv_;
    char separator_;
    std::string carry_; // the piece not yet ended by a separator
    std::vector<double> values_;
    std::optional<FirImportError> error_;
    // Counting: the pieces found since one more than a channel holds.
    bool counting_ = false;
    bool counted_past_separator_ = false;
    bool open_tail_ = false; // counted bytes after the last separator
    std::size_t found_ = 0;
};

// Decodes a file's content by its form.
[[nodiscard]] FirImportOutcome decode_fir_file(const std::filesystem::path& path,
                                               std::string_view content);

// Reads the chosen file (at most max_fir_file_bytes) and decodes it; a name
// without a known extension is refused before anything is read.
// Blocks: run it on the pool for blocking work.
[[nodiscard]] FirImportOutcome read_fir_file(const std::filesystem::path& path);

// The toast of a failed import, none for NoFileChosen. Logs a read failure.
[[nodiscard]] std::optional<std::string> fir_import_error_text(const FirImportError& error);

} // namespace merovane::filter_editor
