// Any bytes as the version endpoint's reply body: the reader must give a
// VersionResponse or an error, a positional reply must read like the object
// form it stands for, and of what may follow a valid reply only white space
// is taken (a NUL byte is no end of the input).
#include "gui/self_update/version_response.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace c = merovane::self_update;
    std::string_view body(reinterpret_cast<const char*>(data), size);
    auto reply = c::parse_version_response(body);
    if (!reply)
        return 0;
    for (std::string_view tail : {std::string_view("x"), std::string_view("\0", 1),
                                  std::string_view("\0{}", 3), std::string_view("{}")})
        if (c::parse_version_response(std::string(body) + std::string(tail)))
            std::abort();
    if (!c::parse_version_response(std::string(body) + " \t\r\n"))
        std::abort();
    // Written back in the array form with the URL's serialised text, the
    // reply must read the same.
    std::string url = "\"";
    for (const char ch : reply->url.text) {
        if (ch == '"' || ch == '\\')
            url += '\\';
        url += ch;
    }
    url += '"';
    const std::string again = "[[" + std::to_string(reply->version.major) + "," +
                              std::to_string(reply->version.minor) + "," +
                              std::to_string(reply->version.patch) + "]," + url + "]";
    auto back = c::parse_version_response(again);
    if (!back || back->version != reply->version || back->url != reply->url)
        std::abort();
    return 0;
}
