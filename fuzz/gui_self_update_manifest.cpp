// Any bytes as an update manifest that passed its signature check: the
// reader must give a Manifest or a ManifestError, never crash, and the
// version check must only ever accept the version it was given. Of what
// may follow a valid manifest only white space is taken.
#include "gui/self_update/manifest.h"
#include "gui/self_update/text_decoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace u = merovane::self_update;
    if (!u::is_utf8(std::span<const std::uint8_t>(data, size)))
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto manifest = u::parse_manifest(text);
    if (!manifest) {
        (void)u::manifest_error_text(manifest.error());
        return 0;
    }
    if (manifest->schema != u::supported_manifest_schema)
        std::abort();
    for (std::string_view tail : {std::string_view("x"), std::string_view("\0", 1),
                                  std::string_view("\0x", 2), std::string_view("[]")})
        if (u::parse_manifest(std::string(text) + std::string(tail)))
            std::abort();
    if (!u::parse_manifest(std::string(text) + "\n "))
        std::abort();
    auto version = merovane::self_update::parse_version(manifest->version);
    auto checked = u::check_manifest_version(manifest->version, {26, 9, 2});
    if (checked.has_value() && version != u::Version{26, 9, 2})
        std::abort();
    return 0;
}
