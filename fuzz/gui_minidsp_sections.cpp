// Any text as minidsp coefficients: sections whose values all have a finite
// single-precision form, and custom bands of one to four sections.
#include "dsp/section.h"
#include "gui/filter_import/coefficient_files.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto sections = merovane::filter_import::parse_minidsp_sections(text);
    if (!sections)
        return 0;
    for (const auto& s : *sections)
        for (double v : {s.b0, s.b1, s.b2, s.a1, s.a2})
            if (!dsp::narrow_to_f32(v))
                std::abort();
    for (const auto& filter : merovane::filter_import::sections_to_custom_filters(*sections)) {
        const auto& custom = std::get<dsp::eq::Custom>(filter);
        if (custom.sections.empty() || custom.sections.size() > 4)
            std::abort();
    }
    return 0;
}
