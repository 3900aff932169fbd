/*
 * Logs events through the free functions and inspects what a scoped capture recorded. A capture
 * becomes the current subscriber when constructed and puts the former one back when destroyed, so
 * captures nest by scope. The tests cover the stored types and texts of fields, filtering by
 * level, and logging from several threads.
 */
#include "base/log.h"
#include "base/log_capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace {

enum class Mode : std::uint8_t { Normal = 0, Recovery = 3 };

TEST(Log, CaptureRecordsLevelTargetMessageAndFields) {
    base::ScopedLogCapture log;
    base::warn("dsp_device::session::supervisor", "Open failed; retrying",
               base::field("consecutive_failures", 3), base::field("serial", "ABCD-0001"),
               base::field("ok", false), base::field("ratio", 0.5),
               base::field("frames", std::uint64_t{1} << 40), base::field("mode", Mode::Recovery));
    auto events = log.events();
    ASSERT_EQ(events.size(), 1u);
    const auto& e = events[0];
    EXPECT_EQ(e.level, base::Level::Warn);
    EXPECT_EQ(e.target, "dsp_device::session::supervisor");
    EXPECT_EQ(e.message, "Open failed; retrying");
    ASSERT_EQ(e.fields.size(), 6u);
    EXPECT_EQ(e.fields[0].name, "consecutive_failures");
    // The int argument is kept as a signed 64-bit value, so the expected value has to be built
    // from that type to compare equal.
    EXPECT_EQ(*e.find("consecutive_failures"), base::FieldValue(std::int64_t{3}));
    EXPECT_EQ(*e.find("serial"), base::FieldValue(std::string("ABCD-0001")));
    EXPECT_EQ(*e.find("ok"), base::FieldValue(false));
    EXPECT_EQ(base::field_text(*e.find("ratio")), "0.5");
    // 2 to the power 40 does not fit in 32 bits, so a narrowed count would show here.
    EXPECT_EQ(base::field_text(*e.find("frames")), "1099511627776");
    EXPECT_EQ(base::field_text(*e.find("mode")), "3");
    // An unknown name gives a null pointer, so a caller must check the result before dereferencing
    // it.
    EXPECT_EQ(e.find("missing"), nullptr);
}

// A float must be formatted as a float: widened to double first, 1.05f would print as
// 1.0499999523162842.
TEST(Log, SinglePrecisionFieldsShowTheirShortestText) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {1.05f, "1.05"},
        {0.1f, "0.1"},
        {2.0f, "2"},
        {-0.0f, "-0"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        {-120.5f, "-120.5"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::field_text(base::field("v", c.value).value), c.text) << c.text;
    EXPECT_EQ(base::field_text(base::field("v", std::nanf("")).value), "nan");
    // A double keeps every digit it has.
    EXPECT_EQ(base::field_text(base::field("v", double{1.05f}).value), "1.0499999523162842");
}

TEST(Log, EventsBelowTheSubscribersLevelAreNotRecorded) {
    // The threshold is inclusive: Info itself is recorded, while Debug and Trace are dropped.
    base::ScopedLogCapture log(base::Level::Info);
    base::debug("t", "hidden");
    base::trace("t", "hidden too");
    base::info("t", "shown");
    base::error("t", "shown too");
    auto events = log.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, "shown");
    EXPECT_EQ(events[1].level, base::Level::Error);
}

TEST(Log, ScopedCaptureRestoresThePreviousSubscriber) {
    auto before = base::current_subscriber();
    {
        base::ScopedLogCapture outer;
        {
            base::ScopedLogCapture inner;
            base::info("t", "inner");
            EXPECT_EQ(inner.events().size(), 1u);
        }
        base::info("t", "outer");
        // One event is expected because the inner capture replaced this one for its lifetime and
        // did not pass its event outwards.
        auto events = outer.events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, "outer");
    }
    EXPECT_EQ(base::current_subscriber(), before);
}

TEST(Log, EventsFromManyThreadsAreAllRecorded) {
    base::ScopedLogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i)
                base::info("t", "tick", base::field("thread", t));
        });
    // All writers are joined before the count is read, so it is final: 4 threads times 250 events
    // is 1000.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(log.with_message("tick").size(), 1000u);
}

TEST(Log, LevelNames) {
    EXPECT_EQ(base::to_string(base::Level::Trace), "TRACE");
    EXPECT_EQ(base::to_string(base::Level::Warn), "WARN");
    EXPECT_EQ(base::to_string(base::Level::Error), "ERROR");
}

} // namespace
