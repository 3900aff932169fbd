// MEROVANE_LOG text: the first line the directives, the rest targets to
// ask about. A filter that parses answers every target without failing, and
// lets nothing through that is more verbose than its most verbose directive.
#include "gui/logger/directives.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto line_end = text.find('\n');
    const auto directives = text.substr(0, line_end);
    const auto filter = merovane::logger::LevelFilter::parse(directives);
    if (!filter)
        return 0;
    const auto most = filter->most_verbose();
    std::string_view rest = line_end == std::string_view::npos ? "" : text.substr(line_end + 1);
    for (;;) {
        const auto end = rest.find('\n');
        const auto target = rest.substr(0, end);
        for (auto level : {base::Level::Error, base::Level::Warn, base::Level::Info,
                           base::Level::Debug, base::Level::Trace})
            if (filter->enabled(level, target) && level < most)
                std::abort();
        if (end == std::string_view::npos)
            break;
        rest = rest.substr(end + 1);
    }
    return 0;
}
