// A coefficient field driven by any sequence of typed texts (one per line)
// and commits (an empty line): the committed value is always storable, an
// edit never changes it, a commit leaves the canonical text of the value,
// and a committed text that reads as a storable number becomes exactly the
// value strtod gives it. Canonical texts read back as their value.
#include "dsp/section.h"
#include "gui/filter_import/coefficient_value.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

namespace fi = merovane::filter_import;

void check(bool condition) {
    if (!condition)
        std::abort();
}

bool storable(double value) {
    return dsp::narrow_to_f32(value).has_value();
}

void check_committed(const fi::CoefficientValue& field) {
    check(storable(field.value));
    check(field.valid && !field.modified);
    check(field.text == fi::canonical_coefficient_text(field.value));
    const auto back = fi::read_coefficient_text(field.text);
    check(back && *back == field.value && std::signbit(*back) == std::signbit(field.value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    fi::CoefficientValue field = fi::CoefficientValue::of(1.0);
    while (!input.empty()) {
        const auto end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (line.empty()) {
            const std::string text = field.text;
            const double before = field.value;
            fi::commit_coefficient(field);
            check_committed(field);
            if (text.find_first_not_of("0123456789-.e") == std::string::npos &&
                text.find_first_of("0123456789") != std::string::npos) {
                char* stop = nullptr;
                const double expected = std::strtod(text.c_str(), &stop);
                if (stop == text.c_str() + text.size() && storable(expected))
                    check(field.value == expected &&
                          std::signbit(field.value) == std::signbit(expected));
                else
                    check(field.value == before);
            }
            continue;
        }
        const double before = field.value;
        const std::string old_text = field.text;
        fi::edit_coefficient(field, line);
        check(field.value == before || (std::isnan(before) && std::isnan(field.value)));
        check(field.text == old_text || field.text.size() == line.size());
    }
    return 0;
}
