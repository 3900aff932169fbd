// The size-bounded file read that every file the application opens goes
// through. The first two bytes give the limit; the rest is the file. A file
// within the limit reads back exactly; a longer one is refused as too large
// with the limit it was read under.
#include "gui/file_ops/atomic_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t limit = static_cast<std::size_t>(data[0]) << 8 | data[1];
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("merovane-fuzz-read-" + std::to_string(::getpid()));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }
    const auto read = merovane::file_ops::read_file_bounded(path, limit);
    std::filesystem::remove(path);
    const std::size_t length = size - 2;
    if (length <= limit) {
        if (!read || read->size() != length || !std::equal(read->begin(), read->end(), data + 2))
            std::abort();
    } else {
        if (read)
            std::abort();
        const auto* too_large = std::get_if<merovane::file_ops::ReadTooLarge>(&read.error().reason);
        if (too_large == nullptr || too_large->limit != limit)
            std::abort();
    }
    return 0;
}
