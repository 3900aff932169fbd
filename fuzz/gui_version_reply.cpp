// Any bytes as the version endpoint's reply body: the reader must give a
// VersionResponse or an error, and a positional reply must read like the
// object form it stands for.
#include "gui/check_for_application_updates/version_response.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace c = merovane::check_for_application_updates;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto reply = c::parse_version_response(body);
    if (!reply)
        return 0;
    // Written back in the array form, the reply must read the same.
    std::string again =
        "[[" + std::to_string(reply->version.major) + "," + std::to_string(reply->version.minor) +
        "," + std::to_string(reply->version.patch) + "],\"https://" + reply->url.host + "/\"]";
    auto back = c::parse_version_response(again);
    if (reply->url.scheme == "https" &&
        reply->url.host.find_first_of("\"\\") == std::string::npos && !reply->url.host.empty() &&
        (!back || back->version != reply->version))
        std::abort();
    return 0;
}
