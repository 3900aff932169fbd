// One text table per enum: each enumerator beside its display text, checked
// at compile time to list the enumerators in order, and `to_string` as the
// one lookup name. Usage, next to the enum:
//   inline constexpr std::array<base::EnumText<Kind>, 2> kind_texts = {{
//       {Kind::A, "a"}, {Kind::B, "b"}}};
//   static_assert(base::tabled_in_order(kind_texts, Kind::B));
//   constexpr std::string_view to_string(Kind k) { return base::text_in(kind_texts, k); }
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace base {

template <class E>
struct EnumText {
    E value;
    std::string_view text;
};

// True when the table holds every enumerator from 0 to `last`, in order and
// once each, so that a lookup indexes it.
template <class E, std::size_t N>
constexpr bool tabled_in_order(const std::array<EnumText<E>, N>& table, E last) {
    if (N == 0 || static_cast<std::size_t>(last) != N - 1)
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (static_cast<std::size_t>(table[i].value) != i)
            return false;
    return true;
}

// The text of `value`; "unknown" for a value outside the enum (a cast from
// a number that names no enumerator).
template <class E, std::size_t N>
constexpr std::string_view text_in(const std::array<EnumText<E>, N>& table, E value) {
    const auto i = static_cast<std::size_t>(value);
    return i < N ? table[i].text : std::string_view("unknown");
}

} // namespace base
