/*
 * Checks that a text table lists an enum's values in order up to a named last one, and that lookup
 * finds their texts.
 */
#include "base/enum_text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

enum class Shade { Light, Mid, Dark };

TEST(EnumText, OnlyATableOfEveryEnumeratorInOrderPasses) {
    using T = EnumText<Shade>;
    constexpr std::array<T, 3> good = {
        {{Shade::Light, "l"}, {Shade::Mid, "m"}, {Shade::Dark, "d"}}};
    constexpr std::array<T, 3> swapped = {
        {{Shade::Light, "l"}, {Shade::Dark, "d"}, {Shade::Mid, "m"}}};
    constexpr std::array<T, 3> twice = {
        {{Shade::Light, "l"}, {Shade::Mid, "m"}, {Shade::Mid, "m"}}};
    constexpr std::array<T, 2> short_of_one = {{{Shade::Light, "l"}, {Shade::Mid, "m"}}};
    // These checks run at compile time, so a wrong answer stops the build.
    static_assert(tabled_in_order(good, Shade::Dark));
    static_assert(!tabled_in_order(swapped, Shade::Dark));
    static_assert(!tabled_in_order(twice, Shade::Dark));
    // A table that stops before the last enumerator fails against it.
    static_assert(!tabled_in_order(short_of_one, Shade::Dark));
    // The same two-row table passes when Mid is named as the last value.
    static_assert(tabled_in_order(short_of_one, Shade::Mid));

    EXPECT_EQ(text_in(good, Shade::Mid), "m");
    EXPECT_EQ(text_in(good, Shade::Dark), "d");
    // 7 matches no row, so lookup falls back to a fixed text.
    EXPECT_EQ(text_in(good, static_cast<Shade>(7)), "unknown");
}

} // namespace
} // namespace base
