#include "gui/filter_editor/fir_coefficient_files.h"

#include "base/log.h"
#include "gui/config/loader.h"
#include "gui/file_ops/file_store.h"
#include "gui/filter_import/text_scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <limits>

namespace merovane::filter_editor {
namespace {

constexpr std::string_view target = "merovane::screen::filter_editor::editor_type::fir";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

std::string_view strip_sign(std::string_view t) {
    if (!t.empty() && (t.front() == '+' || t.front() == '-'))
        t.remove_prefix(1);
    return t;
}

// Digits with an optional point (one digit at least), then an optional
// exponent: the decimal reader's own grammar accepts ".5" and "5." too.
bool decimal_shape(std::string_view t) {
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

bool fits_f32(double v) {
    return std::isfinite(v) &&
           std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

FirImportError number_error(const std::filesystem::path& path, FirNumber::Kind kind) {
    if (kind == FirNumber::Kind::NonFinite)
        return fir_import::NonFinite{path};
    if (kind == FirNumber::Kind::OutOfRange)
        return fir_import::OutOfRange{path};
    return fir_import::Unparseable{path};
}

// Reads the pieces `next` gives one at a time: the first that is not a
// number ends the read, and so does one piece more than a channel holds, so
// a file of millions of pieces never becomes a list of them.
template <class Pieces>
FirImportOutcome decode_pieces(const std::filesystem::path& path, Pieces& pieces) {
    std::vector<double> values;
    while (auto piece = pieces.next()) {
        if (values.size() == max_imported_taps)
            return FirImportError(fir_import::TooManyTaps{
                path, values.size() + 1 + pieces.count_rest(), max_imported_taps});
        const auto n = read_fir_number(*piece);
        if (n.kind != FirNumber::Kind::Value)
            return number_error(path, n.kind);
        values.push_back(n.value);
    }
    return values;
}

// The pieces between commas, the last one included however empty.
class CommaPieces {
public:
    explicit CommaPieces(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next() {
        if (done_)
            return std::nullopt;
        const auto end = text_.find(',', start_);
        if (end == std::string_view::npos) {
            done_ = true;
            return text_.substr(start_);
        }
        auto piece = text_.substr(start_, end - start_);
        start_ = end + 1;
        return piece;
    }
    std::size_t count_rest() const {
        if (done_)
            return 0;
        const auto rest = text_.substr(start_);
        return static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ',')) + 1;
    }

private:
    std::string_view text_;
    std::size_t start_ = 0;
    bool done_ = false;
};

template <class F>
FirImportOutcome decode_binary(const std::filesystem::path& path, std::string_view content) {
    constexpr std::size_t size = sizeof(F);
    if (content.size() % size != 0)
        return FirImportError(fir_import::BadLength{path, content.size(), size});
    if (content.size() / size > max_imported_taps)
        return FirImportError(
            fir_import::TooManyTaps{path, content.size() / size, max_imported_taps});
    std::vector<double> values;
    values.reserve(content.size() / size);
    for (std::size_t at = 0; at < content.size(); at += size) {
        std::array<unsigned char, size> bytes{};
        std::memcpy(bytes.data(), content.data() + at, size);
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes.begin(), bytes.end());
        F value{};
        std::memcpy(&value, bytes.data(), size);
        const double wide = static_cast<double>(value);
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

FirNumber read_fir_number(std::string_view text) {
    const auto word = strip_sign(text);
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
        start = end + 1;
        ++line;
        auto t = filter_import::trim_white_space(raw);
        if (t.empty())
            continue;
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

FirImportOutcome decode_fir_file(const std::filesystem::path& path, std::string_view content) {
    const auto form = fir_file_form(path);
    if (!form)
        return FirImportError(fir_import::UnknownExtension{path});
    switch (*form) {
    case FirFileForm::Bin:
        return decode_binary<float>(path, content);
    case FirFileForm::Dbl:
        return decode_binary<double>(path, content);
    case FirFileForm::Txt: {
        if (!config::is_valid_utf8(content))
            return FirImportError(fir_import::Unparseable{path});
        filter_import::LineCursor lines(content);
        auto outcome = decode_pieces(path, lines);
        if (const auto* values = std::get_if<std::vector<double>>(&outcome);
            values && values->empty())
            return FirImportError(fir_import::Empty{path});
        return outcome;
    }
    case FirFileForm::Csv: {
        if (!config::is_valid_utf8(content))
            return FirImportError(fir_import::Unparseable{path});
        // Nearly every csv ends its last line; a line feed is no separator
        // anywhere else.
        if (content.ends_with("\r\n"))
            content.remove_suffix(2);
        else if (content.ends_with('\n'))
            content.remove_suffix(1);
        CommaPieces pieces(content);
        return decode_pieces(path, pieces);
    }
    }
    return FirImportError(fir_import::UnknownExtension{path});
}

FirImportOutcome read_fir_file(const std::filesystem::path& path) {
    if (!fir_file_form(path))
        return FirImportError(fir_import::UnknownExtension{path});
    file_ops::LocalFileStore files;
    auto content = files.read(path, max_fir_file_bytes);
    if (!content) {
        const auto& reason = content.error().reason;
        if (const auto* too_large = std::get_if<file_ops::ReadTooLarge>(&reason))
            return FirImportError(fir_import::TooLarge{path, too_large->size, too_large->limit});
        return FirImportError(fir_import::Read{
            std::make_shared<const std::string>(std::get<file_ops::IoError>(reason).text)});
    }
    const auto& bytes = content.value();
    return decode_fir_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> fir_import_error_text(const FirImportError& error) {
    struct Texts {
        std::optional<std::string> operator()(const fir_import::NoFileChosen&) const {
            return std::nullopt;
        }
        std::optional<std::string> operator()(const fir_import::Read& e) const {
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
            return fmt::format("\"{}\" is {} bytes long, more than the {} bytes a coefficient "
                               "file may hold",
                               file_name(e.path), e.size, e.limit);
        }
        std::optional<std::string> operator()(const fir_import::TooManyTaps& e) const {
            return fmt::format("\"{}\" holds {} coefficients, more than the {} taps a channel "
                               "can hold",
                               file_name(e.path), e.found, e.most);
        }
        std::optional<std::string> operator()(const fir_import::OutOfRange& e) const {
            return fmt::format("\"{}\" contains a coefficient too large for single precision",
                               file_name(e.path));
        }
        std::optional<std::string> operator()(const fir_import::Empty& e) const {
            return fmt::format("\"{}\" holds no coefficients", file_name(e.path));
        }
    };
    return std::visit(Texts{}, error);
}

} // namespace merovane::filter_editor
