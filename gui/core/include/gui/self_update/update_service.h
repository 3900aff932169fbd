// Where the update service lives and the release key this build trusts:
// build settings, with placeholders under the reserved ".invalid" domain
// and no key by default, in which case no update is ever offered.
#pragma once

#include "gui/self_update/https_get.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace merovane::self_update {

struct UpdateService {
    // The API host's base URL; the version endpoint is "/get-latest-version".
    std::string api_base;
    // The download host's base URL; the manifest is "/merovane/latest.json".
    std::string download_base;
    // The release public key, 44 characters of standard base64; empty when
    // the build has none.
    std::string release_key;
    HttpsSettings https;
};

inline constexpr std::string_view version_endpoint_path = "/get-latest-version";
inline constexpr std::string_view manifest_path = "/merovane/latest.json";
inline constexpr std::string_view signature_path = "/merovane/latest.json.sig";

// Body caps: more than any genuine reply needs.
inline constexpr std::size_t max_version_reply_bytes = 64 * 1024;
inline constexpr std::size_t max_manifest_bytes = 1024 * 1024;
inline constexpr std::size_t max_signature_bytes = 4 * 1024;

// The service this build was configured with.
[[nodiscard]] UpdateService built_in_update_service();

// Whether `base` names a real https host: an absolute https URL whose host
// is not under ".invalid" (the placeholders of an unconfigured build).
[[nodiscard]] bool is_configured_base(std::string_view base);

// `base` without a trailing "/", followed by `path`.
[[nodiscard]] std::string endpoint_url(std::string_view base, std::string_view path);

} // namespace merovane::self_update
