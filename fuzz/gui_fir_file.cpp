// A FIR coefficients file in each of its four forms (byte 0 picks the name's
// extension, the rest is the content). A file that imports holds at most a
// channel's taps, every one finite and within single precision, and its text
// form reads back to the same list, in the editor and as a .txt or .csv
// file; a refusal names a cause its content can have.
#include "gui/filter_editor/fir_coefficient_files.h"
#include "gui/filter_editor/fir_editor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace merovane::filter_editor;

constexpr const char* names[] = {"taps.txt", "taps.csv", "taps.bin", "taps.dbl",
                                 "TAPS.TXT", "taps.Csv", "taps.wav", "taps"};

void check_imported(const std::vector<double>& values) {
    if (values.size() > max_imported_taps)
        std::abort();
    for (const double v : values)
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            std::abort();
}

// The list written out and read again by each reader of text.
void check_round_trip(const std::vector<double>& values) {
    const std::string lines = format_coefficients(values);
    const auto edited = parse_fir_editor_text(lines);
    const auto* edited_values = std::get_if<std::vector<double>>(&edited);
    if (!edited_values || *edited_values != values)
        std::abort();
    if (values.empty())
        return;
    const auto as_txt = decode_fir_file("again.txt", lines);
    const auto* txt_values = std::get_if<std::vector<double>>(&as_txt);
    if (!txt_values || *txt_values != values)
        std::abort();
    std::string commas = lines;
    for (char& c : commas)
        if (c == '\n')
            c = ',';
    const auto as_csv = decode_fir_file("again.csv", commas + "\n");
    const auto* csv_values = std::get_if<std::vector<double>>(&as_csv);
    if (!csv_values || *csv_values != values)
        std::abort();
}

void check_refusal(const FirImportError& error, std::string_view name, std::string_view content) {
    const auto form = fir_file_form(std::string(name));
    if (std::holds_alternative<fir_import::UnknownExtension>(error) != !form)
        std::abort();
    if (const auto* bad = std::get_if<fir_import::BadLength>(&error);
        bad && (bad->length != content.size() || content.size() % bad->element_size == 0))
        std::abort();
    if (const auto* many = std::get_if<fir_import::TooManyTaps>(&error);
        many && (many->found <= many->most || many->most != max_imported_taps))
        std::abort();
    // A decode reads no file: these come only from the disk.
    if (std::holds_alternative<fir_import::Read>(error) ||
        std::holds_alternative<fir_import::TooLarge>(error) ||
        std::holds_alternative<fir_import::NoFileChosen>(error))
        std::abort();
    if (std::holds_alternative<fir_import::Empty>(error) && form != FirFileForm::Txt)
        std::abort();
    if (!fir_import_error_text(error))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view name = names[data[0] % std::size(names)];
    const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto outcome = decode_fir_file(std::string(name), content);
    if (const auto* values = std::get_if<std::vector<double>>(&outcome)) {
        check_imported(*values);
        check_round_trip(*values);
    } else {
        check_refusal(std::get<FirImportError>(outcome), name, content);
    }
    return 0;
}
