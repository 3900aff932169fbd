/*
 * Checks how a panic reaches the installed hook and what happens afterwards. Most tests install a
 * hook that throws, which turns a panic into an exception they can catch, and then restore the
 * previous hook. The death tests cover the cases that end the process, and so run them in a child.
 */
#include "base/log_capture.h"
#include "base/panic.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Distinct from base::PanicUnwind, this type shows that a hook may throw a type of its own and
// have it arrive unchanged.
struct PanicUnwind {
    std::string text;
};

TEST(Panic, CallsTheInstalledHookWithTheText) {
    std::string seen;
    // The hook refers to a local variable, so the previous hook must be back in place before this
    // test returns.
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

TEST(Panic, ALocatedHookLearnsWhereThePanicWasRaised) {
    std::source_location seen;
    auto previous = base::set_panic_hook(
        base::LocatedPanicHook([&](std::string_view text, const std::source_location& where) {
            seen = where;
            throw base::PanicUnwind(std::string(text));
        }));
    // The offset must name the line of the panic call below. Adding or removing a line between the
    // two breaks the comparison.
    const auto line = __LINE__ + 2;
    try {
        base::panic("index out of range");
    } catch (const base::PanicUnwind& p) {
        EXPECT_STREQ(p.what(), "index out of range");
    }
    EXPECT_EQ(seen.line(), line);
    EXPECT_NE(std::string_view(seen.file_name()).find("panic_test.cpp"), std::string_view::npos);
    // A plain hook installed over it is still told the text.
    std::string text;
    auto located = base::set_panic_hook([&](std::string_view t) {
        text = t;
        throw base::PanicUnwind(std::string(t));
    });
    // Replacing a located hook with a plain one still hands back a callable previous hook.
    EXPECT_TRUE(located);
    EXPECT_THROW(base::panic("plain"), base::PanicUnwind);
    EXPECT_EQ(text, "plain");
    base::set_panic_hook(std::move(previous));
}

TEST(Panic, AJobAtTheTopOfAThreadEndsAloneWhateverEscapesIt) {
    std::vector<std::string> panics;
    auto previous = base::set_panic_hook([&](std::string_view text) {
        panics.emplace_back(text);
        throw base::PanicUnwind(std::string(text));
    });
    bool after = false;
    base::run_job_at_top([] { base::panic("in the job"); });
    base::run_job_at_top([] { throw std::runtime_error("escaped"); });
    base::run_job_at_top([] { throw 42; });
    base::run_job_at_top([&] { after = true; });
    EXPECT_TRUE(after);
    // Each failing job adds one entry, so the exception thrown by the hook is neither reported
    // again nor let out of run_job_at_top. Other exceptions go through the same hook with a text
    // made for them.
    EXPECT_EQ(panics, (std::vector<std::string>{"in the job", "uncaught exception: escaped",
                                                "<non-string panic payload>"}));
    base::set_panic_hook(std::move(previous));
}

TEST(PanicDeathTest, DefaultHookLogsAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression, hence the escaped bracket and the wildcard for the
    // directory.
    EXPECT_DEATH(base::panic("invariant broken"),
                 "panic: invariant broken \\(at .*panic_test.cpp:");
}

TEST(PanicDeathTest, AHookThatReturnsStillAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The hook is replaced only in the child process, so the parent has nothing to restore.
    EXPECT_DEATH(
        {
            base::set_panic_hook([](std::string_view) {});
            base::panic("returned from hook");
        },
        "panic: returned from hook");
}

} // namespace
