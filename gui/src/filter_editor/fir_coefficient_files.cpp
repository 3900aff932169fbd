/*
 * Turns FIR coefficients, typed in the editor or read from a file, into a list of doubles that fit
 * single precision, or into an error. read_fir_file picks the form from the extension: binary
 * files are read whole under a size bound and decoded by element size, while text is streamed
 * through FirTextDecoder, with push called for each chunk and finish once at the end. Editor text
 * and text files share read_fir_number, but the editor is more lenient about layout. Import errors
 * stay structured until fir_import_error_text words them for the user.
 */
#include "gui/filter_editor/fir_coefficient_files.h"

#include "base/log.h"
#include "gui/config/loader.h"
#include "gui/file_ops/atomic_file.h"
#include "gui/filter_import/text_scan.h"
#include "gui/screen/telemetry/text_formats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace merovane::filter_editor {
namespace {

constexpr std::string_view target = "merovane::screen::filter_editor::editor_type::fir";

// Folds only the letters A to Z, so the result does not depend on the locale; other bytes must
// match exactly.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Removes one sign at most. "+-1" becomes "-1", whose remaining sign then fails the digit check in
// decimal_shape.
std::string_view strip_sign(std::string_view t) {
    if (!t.empty() && (t.front() == '+' || t.front() == '-'))
        t.remove_prefix(1);
    return t;
}

// Digits with an optional point (one digit at least), then an optional
// exponent: the decimal reader's own grammar accepts ".5" and "5." too.
bool decimal_shape(std::string_view t) {
    // Walks the text once with i and accepts only if i reaches the end, so spaces or trailing
    // letters are refused. "5.e3" passes with one digit and one exponent digit, "." fails for want
    // of a digit, and "1e" for want of an exponent.
    t = strip_sign(t);
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == t.size();
}

// A decimal the reader takes: it wants a digit before a point, so "+.5" and
// "-5." are given one.
std::optional<double> read_value(std::string_view t) {
    // The sign is taken off first and put back on the result, so the zero can go directly before
    // the point. "-5.e2" becomes "5.e2", then "5.0e2", is read as 500 and returned as -500.
    std::string s;
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (!t.empty() && t.front() == '.')
        s.push_back('0');
    s.append(t);
    const auto point = s.find('.');
    if (point != std::string::npos &&
        (point + 1 == s.size() || s[point + 1] == 'e' || s[point + 1] == 'E'))
        s.insert(point + 1, "0");
    auto v = filter_import::read_decimal(s);
    if (!v)
        return std::nullopt;
    return negative ? -*v : *v;
}

// Coefficients are kept as doubles but must be representable in magnitude as a float. Rounding and
// very small values are accepted; infinities and NaN are not.
bool fits_f32(double v) {
    return std::isfinite(v) &&
           std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

// A kind other than the two tested ends as Unparseable, so this is meant to be called only after a
// number was found not to be a Value.
FirImportError number_error(const std::filesystem::path& path, FirNumber::Kind kind) {
    if (kind == FirNumber::Kind::NonFinite)
        return fir_import::NonFinite{path};
    if (kind == FirNumber::Kind::OutOfRange)
        return fir_import::OutOfRange{path};
    return fir_import::Unparseable{path};
}

template <class F>
FirImportOutcome decode_binary(const std::filesystem::path& path, std::string_view content) {
    constexpr std::size_t size = sizeof(F);
    // Length is checked before the count, so a file that is both misaligned and too long is
    // reported as BadLength. Ten bytes of floats fail with 10 and 4. Empty content passes both
    // checks and yields an empty list.
    if (content.size() % size != 0)
        return FirImportError(fir_import::BadLength{path, content.size(), size});
    if (content.size() / size > max_imported_taps)
        return FirImportError(
            fir_import::TooManyTaps{path, content.size() / size, max_imported_taps});
    std::vector<double> values;
    values.reserve(content.size() / size);
    for (std::size_t at = 0; at < content.size(); at += size) {
        // The file's values are little-endian, so the bytes are reversed on a big-endian host.
        // Copying with memcpy avoids reading F through a pointer that may be misaligned.
        std::array<unsigned char, size> bytes{};
        std::memcpy(bytes.data(), content.data() + at, size);
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes.begin(), bytes.end());
        F value{};
        std::memcpy(&value, bytes.data(), size);
        const double wide = static_cast<double>(value);
        // Must come before fits_f32, which refuses non-finite values too and would have them
        // reported as OutOfRange. The range check matters for doubles, since a finite float always
        // fits.
        if (!std::isfinite(wide))
            return FirImportError(fir_import::NonFinite{path});
        if (!fits_f32(wide))
            return FirImportError(fir_import::OutOfRange{path});
        values.push_back(wide);
    }
    return values;
}

std::string file_name(const std::filesystem::path& path) {
    // Lossy: a name that is not UTF-8 still names the file in the toast.
    const std::string raw = path.filename().string();
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        // The lead byte suggests the length of the character and is_valid_utf8 confirms it. A bad
        // or cut-off sequence yields one replacement character and skips one byte only, so a good
        // character right after it is still kept.
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const auto piece = std::string_view(raw).substr(i, len);
        if (len <= raw.size() - i && config::is_valid_utf8(piece)) {
            out.append(piece);
            i += len;
        } else {
            out.append("\xEF\xBF\xBD");
            i += 1;
        }
    }
    return out;
}

} // namespace

// Classifies a single number without trimming it, so surrounding spaces make it unreadable. "-inf"
// gives NonFinite, "1e39" gives OutOfRange because it exceeds the largest float, and empty text
// gives the default result.
FirNumber read_fir_number(std::string_view text) {
    const auto word = strip_sign(text);
    // These words have to be caught before the shape check, which would refuse them as plain bad
    // text and lose the more precise reason.
    if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity") ||
        equals_ignoring_case(word, "nan"))
        return {FirNumber::Kind::NonFinite, 0.0};
    if (!decimal_shape(text))
        return {};
    const auto v = read_value(text);
    if (!v)
        return {};
    if (!fits_f32(*v))
        return {FirNumber::Kind::OutOfRange, 0.0};
    return {FirNumber::Kind::Value, *v};
}

FirWorking parse_fir_editor_text(std::string_view text) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t line = 0;
    std::size_t start = 0;
    for (bool last = false; !last;) {
        auto end = text.find('\n', start);
        last = end == std::string_view::npos;
        const auto raw = text.substr(start, last ? std::string_view::npos : end - start);
        // On the last line end is npos and this wraps to 0, which does no harm because last has
        // already been set and the loop ends.
        start = end + 1;
        ++line;
        auto t = filter_import::trim_white_space(raw);
        if (t.empty())
            continue;
        // Accepts lines pasted from code or lists: "b0=0.5," loses the comma, then everything up
        // to the first equals sign, and leaves "0.5". A line of commas alone is not blank, so it
        // ends as an error.
        while (!t.empty() && t.back() == ',')
            t.remove_suffix(1);
        if (const auto eq = t.find('='); eq != std::string_view::npos)
            t = t.substr(eq + 1);
        const auto n = read_fir_number(t);
        if (n.kind != FirNumber::Kind::Value)
            return FirErrorLine{line};
        values.push_back(n.value);
    }
    return values;
}

std::optional<FirFileForm> fir_file_form(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // A name that only starts with a dot, such as ".txt", has no extension. Since the last dot
    // counts, "taps.old.CSV" is a csv.
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    if (ext.size() != 3)
        return std::nullopt;
    if (equals_ignoring_case(ext, "txt"))
        return FirFileForm::Txt;
    if (equals_ignoring_case(ext, "csv"))
        return FirFileForm::Csv;
    if (equals_ignoring_case(ext, "bin"))
        return FirFileForm::Bin;
    if (equals_ignoring_case(ext, "dbl"))
        return FirFileForm::Dbl;
    return std::nullopt;
}

// separator_ is computed from csv_, and members are initialised in declaration order, so csv_ must
// stay declared before separator_ in the class.
FirTextDecoder::FirTextDecoder(std::filesystem::path path, FirFileForm form)
    : path_(std::move(path)), csv_(form == FirFileForm::Csv), separator_(csv_ ? ',' : '\n') {}

// Takes the next chunk, which may be cut anywhere, even inside a number or a character. Returns
// false once an error is stored, which finish then reports. Past the tap limit it goes on
// returning true, because the rest is still needed for the total.
bool FirTextDecoder::push(std::string_view chunk) {
    if (error_)
        return false;
    if (counting_) {
        count(chunk);
        return true;
    }
    std::size_t start = 0;
    for (;;) {
        const auto end = chunk.find(separator_, start);
        if (end == std::string_view::npos)
            break;
        const auto piece = chunk.substr(start, end - start);
        // A piece lying wholly within the chunk is decoded in place. Otherwise its start is
        // waiting in carry_: after "0.1" and then "25" with a separator, the joined "0.125" is
        // decoded. carry_ is cleared after take, which reads from it through a view.
        if (carry_.empty()) {
            take(piece, true);
        } else {
            carry_.append(piece);
            take(carry_, true);
            carry_.clear();
        }
        start = end + 1;
        if (error_)
            return false;
        // The piece that overflowed the list is already in found_, so counting starts just behind
        // its separator. The flag tells finish that a last piece may remain to be added.
        if (counting_) {
            counted_past_separator_ = true;
            count(chunk.substr(start));
            return true;
        }
    }
    // What follows the last separator waits for the next chunk. Checking the size before appending
    // bounds the memory used by a file without separators.
    const auto rest = chunk.substr(start);
    // Room for the line end a last piece may still lose.
    if (carry_.size() + rest.size() > max_fir_text_piece + 2) {
        error_ = fir_import::Unparseable{path_};
        return false;
    }
    carry_.append(rest);
    return true;
}

// Handles one complete piece and leaves its outcome in the members: a new value, an error, or the
// switch to counting. Unlike the editor it trims nothing, so a blank line inside a txt file or a
// space after a comma is an error.
void FirTextDecoder::take(std::string_view piece, bool terminated) {
    // A carriage return is dropped only from a txt line that ended in a line feed, since only
    // there is it part of the line end.
    if (!csv_ && terminated && piece.ends_with('\r'))
        piece.remove_suffix(1);
    // UTF-8 is checked here, on the whole piece, because a chunk boundary may fall in the middle
    // of a character.
    if (piece.size() > max_fir_text_piece || !config::is_valid_utf8(piece)) {
        error_ = fir_import::Unparseable{path_};
        return;
    }
    // The list is full and one more piece has come. From here on pieces are counted and no longer
    // parsed, so the error can state how many the file holds.
    if (values_.size() == max_imported_taps) {
        counting_ = true;
        found_ = values_.size() + 1;
        return;
    }
    const auto n = read_fir_number(piece);
    if (n.kind != FirNumber::Kind::Value) {
        error_ = number_error(path_, n.kind);
        return;
    }
    values_.push_back(n.value);
}

// Each separator closes one piece, so separators are what is counted. An empty rest leaves
// open_tail_ alone, keeping the answer from the last bytes that were seen.
void FirTextDecoder::count(std::string_view rest) {
    found_ += static_cast<std::size_t>(std::count(rest.begin(), rest.end(), separator_));
    if (!rest.empty())
        open_tail_ = rest.back() != separator_;
}

// Settles the last piece, which no separator closed, and gives the result. Call it once, after the
// last push, since it moves the values out.
FirImportOutcome FirTextDecoder::finish() {
    if (!error_ && !counting_) {
        std::string_view last = carry_;
        if (csv_) {
            // Nearly every csv ends its last line; a line feed is no
            // separator anywhere else.
            if (last.ends_with("\r\n"))
                last.remove_suffix(2);
            else if (last.ends_with('\n'))
                last.remove_suffix(1);
            // Done even when nothing is left, so an empty csv, or one ending in a comma, has an
            // empty last piece and is refused as unparseable. "1,2" with a line end leaves "2"
            // here. For txt, an empty rest just means the last line was closed.
            take(last, false);
        } else if (!last.empty()) {
            take(last, false);
        }
    } else if (counting_ && counted_past_separator_) {
        // The last piece: a csv always has one after its last comma, a txt
        // when bytes follow its last line feed.
        if (csv_ || open_tail_)
            ++found_;
    }
    // Tested after the last piece was taken, because that call can itself store an error or find
    // the list already full.
    if (error_)
        return *error_;
    if (counting_)
        return FirImportError(fir_import::TooManyTaps{path_, found_, max_imported_taps});
    if (!csv_ && values_.empty())
        return FirImportError(fir_import::Empty{path_});
    return std::move(values_);
}

// Decodes content already in memory; the path serves for the extension and for naming the file in
// errors.
FirImportOutcome decode_fir_file(const std::filesystem::path& path, std::string_view content) {
    const auto form = fir_file_form(path);
    if (!form)
        return FirImportError(fir_import::UnknownExtension{path});
    switch (*form) {
    case FirFileForm::Bin:
        return decode_binary<float>(path, content);
    case FirFileForm::Dbl:
        return decode_binary<double>(path, content);
    case FirFileForm::Txt:
    case FirFileForm::Csv: {
        FirTextDecoder decoder(path, *form);
        // The returned flag can be ignored because finish reports an error stored by push.
        decoder.push(content);
        return decoder.finish();
    }
    }
    return FirImportError(fir_import::UnknownExtension{path});
}

namespace {

// Anything other than ReadTooLarge is taken to be an IoError, and std::get throws if it is not.
// The text is held by a shared pointer, so copies of the error share one string.
FirImportError read_failure(const std::filesystem::path& path,
                            const file_ops::ReadFailure& failure) {
    if (const auto* too_large = std::get_if<file_ops::ReadTooLarge>(&failure.reason))
        return fir_import::TooLarge{path, too_large->size, too_large->limit};
    return fir_import::Read{
        std::make_shared<const std::string>(std::get<file_ops::IoError>(failure.reason).text)};
}

// A binary file's taps are known from its size, so one too long for any
// channel is refused without being read.
FirImportOutcome read_binary_file(const std::filesystem::path& path, std::size_t element_size) {
    // The bound is the size of a full tap list, so a file that reads successfully cannot hold too
    // many taps. One that exceeds it is sorted into an error below from its size alone.
    auto content = file_ops::read_file_bounded(path, max_imported_taps * element_size);
    if (!content) {
        const auto* over = std::get_if<file_ops::ReadTooLarge>(&content.error().reason);
        if (!over)
            return read_failure(path, content.error());
        // The general file limit comes first, then the length, then the tap count, the last two in
        // the same order as in decode_binary. A dbl file one tap over the limit is a multiple of 8
        // and is reported with that count.
        if (over->size > max_fir_file_bytes)
            return FirImportError(fir_import::TooLarge{path, over->size, max_fir_file_bytes});
        const auto size = static_cast<std::size_t>(over->size);
        if (size % element_size != 0)
            return FirImportError(fir_import::BadLength{path, size, element_size});
        return FirImportError(
            fir_import::TooManyTaps{path, size / element_size, max_imported_taps});
    }
    const auto& bytes = content.value();
    return decode_fir_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The text is decoded as it is read, in chunks small enough to stay in the
// cache.
constexpr std::size_t text_chunk_bytes = 256 * 1024;

} // namespace

// Reads and decodes a file from disk. The extension is checked before the file is opened, so an
// unknown one is reported even if the file could not be read.
FirImportOutcome read_fir_file(const std::filesystem::path& path) {
    const auto form = fir_file_form(path);
    if (!form)
        return FirImportError(fir_import::UnknownExtension{path});
    if (*form == FirFileForm::Bin)
        return read_binary_file(path, sizeof(float));
    if (*form == FirFileForm::Dbl)
        return read_binary_file(path, sizeof(double));
    FirTextDecoder decoder(path, *form);
    // The callback refers to the local decoder, which keeps its state between chunks and lives
    // until finish is called below.
    auto read = file_ops::read_file_in_chunks(
        path, max_fir_file_bytes, text_chunk_bytes,
        [&decoder](std::string_view chunk) { return decoder.push(chunk); });
    // A failed read is reported ahead of anything the decoder gathered, since a partly read file
    // must not pass for a complete list.
    if (!read)
        return read_failure(path, read.error());
    return decoder.finish();
}

// Returns the text to show, or nullopt when no file was chosen, as that calls for no message.
// Failed reads and oversized files are also written to the log as warnings.
std::optional<std::string> fir_import_error_text(const FirImportError& error) {
    struct Texts {
        std::optional<std::string> operator()(const fir_import::NoFileChosen&) const {
            return std::nullopt;
        }
        std::optional<std::string> operator()(const fir_import::Read& e) const {
            // The system's own error text goes to the log, while the user gets a general sentence.
            // A null pointer is logged as an empty string.
            base::warn(target, "unable to read FIR coefficients file from disk",
                       base::field("error", e.error ? *e.error : std::string()));
            return "Unable to read the selected file from disk";
        }
        std::optional<std::string> operator()(const fir_import::UnknownExtension& e) const {
            return fmt::format("\"{}\" has an unrecognised file extension - expected one of "
                               ".txt, .csv, .bin or .dbl",
                               file_name(e.path));
        }
        std::optional<std::string> operator()(const fir_import::BadLength& e) const {
            return fmt::format("\"{}\" is {} bytes long, which isn't a multiple of {}",
                               file_name(e.path), e.length, e.element_size);
        }
        std::optional<std::string> operator()(const fir_import::NonFinite& e) const {
            return fmt::format("\"{}\" contains a non-finite coefficient (NaN or infinity)",
                               file_name(e.path));
        }
        std::optional<std::string> operator()(const fir_import::Unparseable& e) const {
            return fmt::format("\"{}\" couldn't be parsed as a list of numbers", file_name(e.path));
        }
        std::optional<std::string> operator()(const fir_import::TooLarge& e) const {
            base::warn(target, "FIR coefficients file too large to import",
                       base::field("size", e.size), base::field("limit", e.limit));
            // Numbers written as the FIR pane writes its tap counts.
            using screen::telemetry::format_thousands;
            return fmt::format("\"{}\" is {} bytes long, more than the {} bytes a coefficient "
                               "file may hold",
                               file_name(e.path), format_thousands(e.size),
                               format_thousands(e.limit));
        }
        std::optional<std::string> operator()(const fir_import::TooManyTaps& e) const {
            using screen::telemetry::format_thousands;
            return fmt::format("\"{}\" holds {} coefficients, more than the {} taps this channel "
                               "can hold",
                               file_name(e.path), format_thousands(e.found),
                               format_thousands(e.most));
        }
        std::optional<std::string> operator()(const fir_import::OutOfRange& e) const {
            return fmt::format("\"{}\" contains a coefficient too large for single precision",
                               file_name(e.path));
        }
        std::optional<std::string> operator()(const fir_import::Empty& e) const {
            return fmt::format("\"{}\" holds no coefficients", file_name(e.path));
        }
    };
    // Each alternative of the error needs a matching overload in Texts; adding a new one without
    // it does not compile.
    return std::visit(Texts{}, error);
}

} // namespace merovane::filter_editor
