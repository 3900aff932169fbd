/*
 * Splits a raw poll response into named byte regions and prints each as hex. dump_regions picks
 * the layout from the response length alone, and poll_response_dump then clips each region to the
 * bytes that arrived, so a short response can still be dumped.
 */
#include "gui/screen/telemetry/poll_response_dump.h"

#include <algorithm>
#include <fmt/format.h>

namespace merovane::screen::telemetry {

namespace {

constexpr std::size_t long_frame = 104;
constexpr std::size_t bytes_per_row = 16;

// Row labels are offsets into the whole response, so a region starting at 20 has rows 20, 36, 52
// and so on. The end must not pass the end of the response, as the bytes are read by plain
// indexing.
std::string hex_rows(base::ByteSpan response, std::size_t start, std::size_t end) {
    std::string out;
    for (std::size_t row = start; row < end; row += bytes_per_row) {
        if (row != start)
            out.push_back('\n');
        out += fmt::format("{:>3}  ", row);
        const std::size_t row_end = std::min(end, row + bytes_per_row);
        for (std::size_t i = row; i < row_end; ++i) {
            if (i != row)
                out.push_back(' ');
            out += fmt::format("{:02X}", response[i]);
        }
    }
    return out;
}

} // namespace

std::vector<DumpRegion> dump_regions(std::size_t length) {
    std::vector<DumpRegion> regions = {
        {"Global settings", 0, 10},
        {"USB sample rate", 10, 14},
        {"USB sample resolution", 14, 18},
        {"Magic", 18, 20},
    };
    // At this exact length the payload is one byte longer, which moves the UART stats from 93 to
    // 94.
    if (length == long_frame) {
        regions.push_back({"ADSP payload", 20, 94});
        regions.push_back({"UART Rx stats", 94, 104});
        return regions;
    }
    regions.push_back({"ADSP payload", 20, 93});
    // One byte of the stats is enough to list the region: a length of 94 gives 93..103 in the
    // header but a single byte of hex.
    if (length >= 94)
        regions.push_back({"UART Rx stats", 93, 103});
    // Length 104 has already returned above, so the shortest response with trailing bytes is 105,
    // with two of them.
    if (length >= 105)
        regions.push_back({"Unexpected trailing bytes", 103, length});
    return regions;
}

std::vector<DumpBlock> poll_response_dump(base::ByteSpan response) {
    std::vector<DumpBlock> blocks;
    for (const DumpRegion& region : dump_regions(response.size())) {
        DumpBlock block;
        block.header = fmt::format("{} ({}..{})", region.name, region.start, region.end);
        const std::size_t shown_end = std::min(response.size(), region.end);
        // A region that lies wholly beyond the response keeps its header with its nominal bounds,
        // and its hex stays empty.
        if (region.start < shown_end)
            block.hex = hex_rows(response, region.start, shown_end);
        blocks.push_back(std::move(block));
    }
    return blocks;
}

} // namespace merovane::screen::telemetry
