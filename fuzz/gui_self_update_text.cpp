// Any bytes as the signature reply's body under any Content-Type, and any
// text trimmed of Unicode white space: the decoded text is always UTF-8,
// decoding UTF-8 that is already well-formed changes nothing, and trimming
// gives a part of the text that starts and ends with no white space and is
// its own trimmed form.
#include "gui/self_update/text_decoding.h"
#include "gui/self_update/white_space.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace u = merovane::self_update;
    // The first line is the Content-Type value, the rest the body.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto line_end = input.find('\n');
    const std::string_view content_type = input.substr(0, line_end);
    const std::string_view body =
        line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);

    const std::string charset = u::charset_of(content_type);
    for (const char c : charset)
        if (c >= 'A' && c <= 'Z')
            std::abort();
    const std::string text = u::decode_text(bytes_of(body), charset);
    if (!u::is_utf8(bytes_of(text)))
        std::abort();
    const std::string lossy = u::lossy_utf8(bytes_of(body));
    if (!u::is_utf8(bytes_of(lossy)) || (u::is_utf8(bytes_of(body)) && lossy != body))
        std::abort();
    if (u::is_utf8(bytes_of(body)) && u::decode_text(bytes_of(body), "utf-8") != body)
        std::abort();

    const std::string_view trimmed = u::trim_white_space(input);
    if (trimmed.size() > input.size() ||
        (!trimmed.empty() && input.find(trimmed) == std::string_view::npos))
        std::abort();
    if (u::trim_white_space(trimmed) != trimmed)
        std::abort();
    return 0;
}
