// Any text as a decimal number, read against the C library's strtod. On
// texts of digits, points, signs and exponent letters only, the two grammars
// agree: the reader takes exactly what strtod reads to its end, and gives
// the same double, out-of-range magnitudes included (an infinity or a zero
// of the number's sign). parse_decimal is the reader without infinities.
#include "gui/filter_import/text_scan.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool in_decimal_alphabet(std::string_view text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = merovane::filter_import::read_decimal(text);
    const auto finite = merovane::filter_import::parse_decimal(text);
    if (finite.has_value() != (value.has_value() && std::isfinite(*value)))
        std::abort();
    if (finite && (*finite != *value || std::signbit(*finite) != std::signbit(*value)))
        std::abort();
    if (!in_decimal_alphabet(text)) {
        if (value)
            std::abort();
        return 0;
    }
    // strtod stops at an embedded NUL, which the alphabet rules out.
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    const bool whole = !text.empty() && end == text.c_str() + text.size();
    if (value.has_value() != whole)
        std::abort();
    if (value && (*value != expected || std::signbit(*value) != std::signbit(expected)))
        std::abort();
    return 0;
}
