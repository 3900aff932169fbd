#include "dsp_protocol/profile/device_profile.h"

#include "base/panic.h"

#include <array>

namespace dsp_protocol {
namespace {

struct SourceRow {
    OutputSource source;
    std::uint8_t mask;
    std::string_view text;
};

constexpr std::array<SourceRow, 4> source_rows{{
    {OutputSource::Left, 1, "Left input"},
    {OutputSource::Right, 2, "Right input"},
    {OutputSource::LeftPlusRight, 3, "Left + Right"},
    {OutputSource::NoSource, 0, "no source"},
}};

const SourceRow& source_row(OutputSource source) {
    for (const auto& row : source_rows)
        if (row.source == source)
            return row;
    base::panic("an OutputSource value outside its enumerators");
}

constexpr std::array<std::string_view, 8> dac_filter_shape_texts{
    "Minimum Phase",
    "Linear Phase Fast Roll Off Apodising",
    "Linear Phase Fast Roll Off",
    "Linear Phase Fast Roll Off Low Ripple",
    "Linear Phase Slow Roll Off",
    "Minimum Phase Fast Roll Off",
    "Minimum Phase Slow Roll Off",
    "Minimum Phase Slow Roll Off Low Dispersion",
};

} // namespace

std::string_view to_string(AudioOutput output) {
    switch (output) {
    case AudioOutput::Analogue:
        return "Analogue";
    case AudioOutput::Spdif:
        return "S/PDIF";
    }
    base::panic("an AudioOutput value outside its enumerators");
}

std::string_view to_string(DacFilterShape shape) {
    auto index = static_cast<std::size_t>(shape);
    if (index >= dac_filter_shape_texts.size())
        base::panic("a DacFilterShape value outside its enumerators");
    return dac_filter_shape_texts[index];
}

std::string_view to_string(OutputSource source) {
    return source_row(source).text;
}

std::uint8_t output_source_mask(OutputSource source) {
    return source_row(source).mask;
}

OutputSource output_source_from_mask(std::uint8_t mask) {
    for (const auto& row : source_rows)
        if (row.mask == (mask & 0x03))
            return row.source;
    base::panic("every two-bit source mask names a source");
}

} // namespace dsp_protocol
