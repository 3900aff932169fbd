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

} // namespace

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
