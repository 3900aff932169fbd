// ProfileName and ChannelName: the fixed-width name fields of a profile image.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dsp_protocol {

// Owns exactly N bytes as the image holds them. The name is the bytes before
// the first zero (all N when there is none); bytes after that zero are kept
// as they are and written back unchanged. The parser and the builder refuse a
// name byte of 0x80 or above; holding one is possible so that a refusal can
// name it.
template <std::size_t N>
class FixedName {
public:
    static constexpr std::size_t size = N;

    // The empty name: N zero bytes.
    constexpr FixedName() = default;
    explicit constexpr FixedName(const std::array<std::uint8_t, N>& bytes) : bytes_(bytes) {}

    // The name for `text`, zero-padded; nothing when the text is longer than
    // N, contains a zero byte or a byte of 0x80 or above.
    [[nodiscard]] static std::optional<FixedName> from_text(std::string_view text) {
        if (text.size() > N)
            return std::nullopt;
        std::array<std::uint8_t, N> bytes{};
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto byte = static_cast<std::uint8_t>(text[i]);
            if (byte == 0 || byte >= 0x80)
                return std::nullopt;
            bytes[i] = byte;
        }
        return FixedName(bytes);
    }

    [[nodiscard]] constexpr const std::array<std::uint8_t, N>& bytes() const { return bytes_; }

    // The bytes before the first zero. Cannot fail: both the parser and the
    // builder hold those bytes to ASCII.
    [[nodiscard]] std::string text() const {
        auto end = std::find(bytes_.begin(), bytes_.end(), std::uint8_t{0});
        return std::string(bytes_.begin(), end);
    }

    // The first byte of the name (before the first zero) that is not ASCII.
    [[nodiscard]] constexpr std::optional<std::uint8_t> first_non_ascii() const {
        for (auto byte : bytes_) {
            if (byte == 0)
                break;
            if (byte >= 0x80)
                return byte;
        }
        return std::nullopt;
    }

    friend constexpr bool operator==(const FixedName&, const FixedName&) = default;

private:
    std::array<std::uint8_t, N> bytes_{};
};

using ProfileName = FixedName<14>;
using ChannelName = FixedName<12>;

} // namespace dsp_protocol
