// Any text read as a settings file: the loader must always give a Config.
#include "gui/config/loader.h"
#include "gui/config/writer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!merovane::config::is_valid_utf8(text))
        return 0;
    auto config = merovane::config::config_from_text(text);
    // What was read must save and read back unchanged (a NaN never equals
    // itself, so records holding one are skipped).
    const auto& w = config.window;
    for (float v : {w.position.first, w.position.second, w.size.first, w.size.second,
                    w.filter_editor_position.first, w.filter_editor_position.second,
                    w.filter_editor_size.first, w.filter_editor_size.second,
                    w.telemetry_position.first, w.telemetry_position.second, w.telemetry_size.first,
                    w.telemetry_size.second, w.scale_factor})
        if (std::isnan(v))
            return 0;
    auto again = merovane::config::config_from_text(merovane::config::config_to_toml(config));
    if (!(again == config))
        std::abort();
    return 0;
}
