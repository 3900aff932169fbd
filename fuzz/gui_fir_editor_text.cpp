// Any text typed or pasted into the FIR editor. It reads as a list of finite
// single-precision values that the editor's own text form gives back, or as
// the number of a line that exists, before which every line reads.
#include "gui/filter_editor/fir_coefficient_files.h"
#include "gui/filter_editor/fir_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <variant>
#include <vector>

using namespace merovane::filter_editor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto working = parse_fir_editor_text(text);
    if (const auto* values = std::get_if<std::vector<double>>(&working)) {
        for (const double v : *values)
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                std::abort();
        const auto again = parse_fir_editor_text(format_coefficients(*values));
        const auto* again_values = std::get_if<std::vector<double>>(&again);
        if (!again_values || *again_values != *values)
            std::abort();
        return 0;
    }
    const auto line = std::get<FirErrorLine>(working).line;
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (line < 1 || line > lines)
        std::abort();
    // The lines before the one named read on their own.
    std::size_t start = 0;
    for (std::size_t n = 1; n < line; ++n)
        start = text.find('\n', start) + 1;
    const auto before = text.substr(0, start);
    if (!std::holds_alternative<std::vector<double>>(parse_fir_editor_text(before)))
        std::abort();
    // And the one named does not.
    const auto end = text.find('\n', start);
    const auto named = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!std::holds_alternative<FirErrorLine>(parse_fir_editor_text(named)))
        std::abort();
    return 0;
}
