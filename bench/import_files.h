// The header of a Room EQ filter file, which the import benchmarks' files
// open with.
#pragma once

#include <fmt/format.h>
#include <string>
#include <string_view>

namespace merovane::bench_files {

[[nodiscard]] inline std::string rew_header(std::string_view equaliser = "Equaliser: Extended") {
    return fmt::format("Filter Settings file\n\nRoom EQ V5.20\nDated: today\n\nNotes:\n\n{}\n"
                       "Average 1\n",
                       equaliser);
}

} // namespace merovane::bench_files
