// The last raw poll response cut into the named regions of the frame
// layout, byte by byte in hex, so that a frame that does not decode can be
// read by eye. Built from the bytes alone: nothing is decoded.
#pragma once

#include "base/bytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merovane::screen::telemetry {

// A named range [start, end) of a response; `end` is nominal and may lie past
// the bytes received.
struct DumpRegion {
    std::string_view name;
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const DumpRegion&, const DumpRegion&) = default;
};

// The regions of a response of `length` bytes: the 74-byte ADSP payload at
// 104 bytes; otherwise the 73-byte one, the UART counters from 94 bytes on
// and the trailing bytes from 105 on.
[[nodiscard]] std::vector<DumpRegion> dump_regions(std::size_t length);

struct DumpBlock {
    // "ADSP payload (20..94)", drawn muted.
    std::string header;
    // Rows of 16 bytes joined by line feeds, each "  20  C1 AF ..." with the
    // offset right-aligned in three characters (monospace); none when the
    // region lies wholly past the end ("absent", muted).
    std::optional<std::string> hex;
    friend bool operator==(const DumpBlock&, const DumpBlock&) = default;
};

// One block per region, in layout order (drawn 12 apart, header over content 4 apart).
[[nodiscard]] std::vector<DumpBlock> poll_response_dump(base::ByteSpan response);

} // namespace merovane::screen::telemetry
