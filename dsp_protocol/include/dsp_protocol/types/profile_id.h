// ProfileId: the number of one of a unit's four profile slots, 1 to 4.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace dsp_protocol {

// Holds only 1, 2, 3 or 4: a ProfileId that exists is valid. Decoders that
// read a slot byte refuse other bytes in their own words.
class ProfileId {
public:
    static constexpr std::size_t slot_count = 4;

    // The slot of that number, or nothing for any byte outside 1..=4.
    [[nodiscard]] static constexpr std::optional<ProfileId> from_byte(std::uint8_t byte) {
        if (byte < 1 || byte > slot_count)
            return std::nullopt;
        return ProfileId(byte);
    }

    // The four slots in the order 1, 2, 3, 4.
    [[nodiscard]] static constexpr std::array<ProfileId, slot_count> iter() {
        return {ProfileId(1), ProfileId(2), ProfileId(3), ProfileId(4)};
    }

    // The slot number, also the wValue of the slot requests.
    [[nodiscard]] constexpr std::uint8_t value() const { return value_; }

    friend constexpr auto operator<=>(const ProfileId&, const ProfileId&) = default;

private:
    explicit constexpr ProfileId(std::uint8_t value) : value_(value) {}
    std::uint8_t value_;
};

// "Profile 3".
[[nodiscard]] std::string to_string(ProfileId id);

} // namespace dsp_protocol
