#include "base/log_capture.h"
#include "base/panic.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

struct PanicUnwind {
    std::string text;
};

TEST(Panic, CallsTheInstalledHookWithTheText) {
    std::string seen;
    auto previous = base::set_panic_hook([&](std::string_view text) {
        seen = text;
        throw PanicUnwind{std::string(text)};
    });
    try {
        base::panic("zpk2sos failed to consume all the poles.");
        FAIL() << "panic returned";
    } catch (const PanicUnwind& p) {
        EXPECT_EQ(p.text, "zpk2sos failed to consume all the poles.");
    }
    EXPECT_EQ(seen, "zpk2sos failed to consume all the poles.");
    base::set_panic_hook(std::move(previous));
}

TEST(PanicDeathTest, DefaultHookLogsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(base::panic("invariant broken"), "panic: invariant broken");
}

TEST(PanicDeathTest, AHookThatReturnsStillAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            base::set_panic_hook([](std::string_view) {});
            base::panic("returned from hook");
        },
        "panic: returned from hook");
}

} // namespace
