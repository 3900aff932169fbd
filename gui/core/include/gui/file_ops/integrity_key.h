// The key of the integrity tag that seals exported profile files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::file_ops {

// A 32-byte HMAC-SHA256 key. The built-in value is the same in every
// installation so that files move between them; it therefore detects damaged
// and foreign files but is no secret. Never log or display it.
class IntegrityKey {
public:
    static constexpr std::size_t size = 32;

    [[nodiscard]] static IntegrityKey built_in();
    // Reads 64 hexadecimal digits; anything else gives nothing.
    [[nodiscard]] static std::optional<IntegrityKey> from_hex(std::string_view hex);

    explicit IntegrityKey(const std::array<std::uint8_t, size>& bytes) : bytes_(bytes) {}

    [[nodiscard]] const std::array<std::uint8_t, size>& bytes() const { return bytes_; }
    [[nodiscard]] bool is_built_in() const { return *this == built_in(); }
    // 64 lower-case hexadecimal digits, for the settings writer only.
    [[nodiscard]] std::string to_hex() const;

    friend bool operator==(const IntegrityKey&, const IntegrityKey&) = default;

private:
    std::array<std::uint8_t, size> bytes_;
};

} // namespace merovane::file_ops
