/*
 * Supplies the update service settings fixed at compile time, decides whether a base address can
 * be used, and joins endpoint paths onto one. A build that leaves the bases undefined gets hosts
 * under ".invalid", which is_configured_base refuses.
 */
#include "gui/self_update/update_service.h"

#include "gui/self_update/url.h"

#ifndef MEROVANE_UPDATE_API_BASE
#define MEROVANE_UPDATE_API_BASE "https://api.merovane.invalid"
#endif
#ifndef MEROVANE_UPDATE_DOWNLOAD_BASE
#define MEROVANE_UPDATE_DOWNLOAD_BASE "https://downloads.merovane.invalid"
#endif
#ifndef MEROVANE_RELEASE_PUBLIC_KEY
#define MEROVANE_RELEASE_PUBLIC_KEY ""
#endif

namespace merovane::self_update {

UpdateService built_in_update_service() {
    return UpdateService{MEROVANE_UPDATE_API_BASE, MEROVANE_UPDATE_DOWNLOAD_BASE,
                         MEROVANE_RELEASE_PUBLIC_KEY, HttpsSettings{}};
}

bool is_configured_base(std::string_view base) {
    auto url = parse_absolute_url(base);
    if (!url || url->scheme != "https" || url->host.empty())
        return false;
    // The parser has already lower-cased this host. One trailing dot is dropped first, so
    // "x.invalid." is refused just as "x.invalid" is.
    std::string_view host = url->host;
    if (host.ends_with("."))
        host.remove_suffix(1);
    return host != "invalid" && !host.ends_with(".invalid");
}

std::string endpoint_url(std::string_view base, std::string_view path) {
    while (base.ends_with("/"))
        base.remove_suffix(1);
    return std::string(base) + std::string(path);
}

} // namespace merovane::self_update
