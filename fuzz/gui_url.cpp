// Any text as an absolute URL. A URL that reads is written back in printable
// ASCII only (spaces only in an opaque path, as the standard keeps them),
// starts with its scheme, carries its host after "//", and
// reads back as itself: the serialised form is what the browser and the
// HTTP client are handed, so it must mean the same URL again.
#include "gui/self_update/url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace u = merovane::self_update;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto url = u::parse_absolute_url(input);
    if (!url) {
        if (url.error().empty())
            std::abort();
        return 0;
    }
    const std::string& href = url->text;
    for (const char c : href)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F ||
            (c == ' ' && (u::is_web_url(*url) || href.find("//") == url->scheme.size() + 1)))
            std::abort();
    if (!href.starts_with(url->scheme + ":"))
        std::abort();
    if (!url->host.empty() && href.find("//") != url->scheme.size() + 1)
        std::abort();
    if (!url->host.empty() && href.find(url->host) == std::string::npos)
        std::abort();
    if ((url->scheme == "http" || url->scheme == "https") && url->host.empty())
        std::abort();
    auto again = u::parse_absolute_url(href);
    if (!again || *again != *url)
        std::abort();
    return 0;
}
