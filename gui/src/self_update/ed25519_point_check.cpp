#include "ed25519_point_check.h"

namespace merovane::self_update {

namespace {

// An element of the field of p = 2^255 - 19 in five limbs of 51 bits. Only
// the decoding check uses it, on public data, so nothing here needs to run
// in constant time.
struct Fe {
    std::array<std::uint64_t, 5> l{};
};

constexpr std::uint64_t mask51 = (std::uint64_t{1} << 51) - 1;

Fe carry(Fe a) {
    // Three passes leave every limb below 2^51 whatever the input.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            a.l[i + 1] += a.l[i] >> 51;
            a.l[i] &= mask51;
        }
        a.l[0] += 19 * (a.l[4] >> 51);
        a.l[4] &= mask51;
    }
    return a;
}

Fe add(const Fe& a, const Fe& b) {
    Fe r;
    for (int i = 0; i < 5; ++i)
        r.l[i] = a.l[i] + b.l[i];
    return carry(r);
}

Fe sub(const Fe& a, const Fe& b) {
    // Adding 2p first keeps every limb from going below zero.
    Fe r;
    r.l[0] = a.l[0] + 0xFFFFFFFFFFFDAull - b.l[0];
    for (int i = 1; i < 5; ++i)
        r.l[i] = a.l[i] + 0xFFFFFFFFFFFFEull - b.l[i];
    return carry(r);
}

Fe mul(const Fe& a, const Fe& b) {
    __extension__ typedef unsigned __int128 u128;
    std::array<u128, 5> t{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            u128 product = static_cast<u128>(a.l[i]) * b.l[j];
            int k = i + j;
            // 2^255 = 19 (mod p), so limbs past the fifth wrap around times 19.
            if (k >= 5)
                t[k - 5] += product * 19;
            else
                t[k] += product;
        }
    }
    Fe r;
    u128 c = 0;
    for (int i = 0; i < 5; ++i) {
        t[i] += c;
        r.l[i] = static_cast<std::uint64_t>(t[i]) & mask51;
        c = t[i] >> 51;
    }
    r.l[0] += static_cast<std::uint64_t>(c) * 19;
    return carry(r);
}

Fe from_u64(std::uint64_t v) {
    Fe r;
    r.l[0] = v & mask51;
    r.l[1] = v >> 51;
    return r;
}

// `bytes` little-endian, bit 255 ignored.
Fe from_bytes(const std::array<std::uint8_t, 32>& bytes) {
    Fe r;
    for (int bit = 0; bit < 255; ++bit)
        if ((bytes[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1)
            r.l[static_cast<std::size_t>(bit / 51)] |= std::uint64_t{1} << (bit % 51);
    return r;
}

std::array<std::uint8_t, 32> to_bytes(Fe a) {
    a = carry(a);
    // Now a < 2^255 + small; subtract p once or twice to reach the canonical value.
    for (int round = 0; round < 2; ++round) {
        bool at_least_p = a.l[0] >= 0x7FFFFFFFFFFEDull && a.l[1] == mask51 && a.l[2] == mask51 &&
                          a.l[3] == mask51 && a.l[4] == mask51;
        if (at_least_p) {
            a.l[0] -= 0x7FFFFFFFFFFEDull;
            a.l[1] = a.l[2] = a.l[3] = a.l[4] = 0;
        }
    }
    std::array<std::uint8_t, 32> out{};
    for (int bit = 0; bit < 255; ++bit)
        if ((a.l[static_cast<std::size_t>(bit / 51)] >> (bit % 51)) & 1)
            out[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(1u << (bit % 8));
    return out;
}

// a^e with e given little-endian.
Fe power(const Fe& a, const std::array<std::uint8_t, 32>& e) {
    Fe r = from_u64(1);
    for (int bit = 255; bit >= 0; --bit) {
        r = mul(r, r);
        if ((e[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1)
            r = mul(r, a);
    }
    return r;
}

constexpr std::array<std::uint8_t, 32> filled(std::uint8_t first, std::uint8_t last) {
    std::array<std::uint8_t, 32> out{};
    for (auto& b : out)
        b = 0xFF;
    out[0] = first;
    out[31] = last;
    return out;
}

constexpr auto p_bytes = filled(0xED, 0x7F);
constexpr auto p_minus_2 = filled(0xEB, 0x7F);
constexpr auto p_minus_1_half = filled(0xF6, 0x3F);

bool is_zero(const Fe& a) {
    return to_bytes(a) == std::array<std::uint8_t, 32>{};
}

Fe invert(const Fe& a) {
    return power(a, p_minus_2);
}

} // namespace

bool is_ed25519_point(const std::array<std::uint8_t, 32>& encoded) {
    bool x_sign = (encoded[31] & 0x80) != 0;
    std::array<std::uint8_t, 32> y_bytes = encoded;
    y_bytes[31] &= 0x7F;
    // y must be below p: compare from the most significant byte down.
    for (int i = 31; i >= 0; --i) {
        auto k = static_cast<std::size_t>(i);
        if (y_bytes[k] < p_bytes[k])
            break;
        if (y_bytes[k] > p_bytes[k] || i == 0)
            return false;
    }
    Fe y = from_bytes(y_bytes);
    Fe one = from_u64(1);
    // d = -121665 / 121666
    Fe d = mul(sub(Fe{}, from_u64(121665)), invert(from_u64(121666)));
    Fe yy = mul(y, y);
    Fe u = sub(yy, one);
    Fe v = add(mul(d, yy), one);
    // x^2 = u / v; v is never zero, since -1/d is not a square.
    Fe xx = mul(u, invert(v));
    if (is_zero(xx))
        return !x_sign;
    // Euler's criterion: a non-zero square has xx^((p-1)/2) = 1.
    return to_bytes(power(xx, p_minus_1_half)) == to_bytes(one);
}

} // namespace merovane::self_update
