#include "gui/logger/line_format.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <source_location>

namespace merovane::logger {
namespace {

// 2026-12-15T03:04:05.000042Z
Clock::time_point instant() {
    return Clock::time_point(std::chrono::seconds(1797303845) + std::chrono::microseconds(42));
}

TEST(LineFormat, TimestampAndDateAreUtc) {
    EXPECT_EQ(utc_timestamp(instant()), "2026-12-15T03:04:05.000042Z");
    EXPECT_EQ(utc_date(instant()), "2026-12-15");
    EXPECT_EQ(utc_date(Clock::time_point(std::chrono::seconds(1797292799))), "2026-12-14");
}

TEST(LineFormat, TerminalAndFileLines) {
    std::vector<base::Field> fields{base::field("consecutive_failures", 3),
                                    base::field("path", "/tmp/a b")};
    base::Record record{base::Level::Info, "merovane::config", "Configuration file found", fields};
    LineFormatter terminal(LineStyle{false, false});
    EXPECT_EQ(terminal.format(instant(), record, "ignored"),
              "2026-12-15T03:04:05.000042Z  INFO merovane::config: Configuration file found "
              "consecutive_failures=3 path=/tmp/a b\n");

    LineFormatter file(LineStyle{false, true});
    std::vector<base::Field> none;
    base::Record error{base::Level::Error, "dsp_device", "lost", none};
    EXPECT_EQ(file.format(instant(), error, "main"),
              "2026-12-15T03:04:05.000042Z ERROR main dsp_device: lost\n");
    // Names are padded to the widest seen so far.
    EXPECT_EQ(file.format(instant(), error, "log-writer"),
              "2026-12-15T03:04:05.000042Z ERROR log-writer dsp_device: lost\n");
    EXPECT_EQ(file.format(instant(), error, "main"),
              "2026-12-15T03:04:05.000042Z ERROR main       dsp_device: lost\n");
}

TEST(LineFormat, TheFileShowsTheSourcePlaceWhereTheTerminalDoesNot) {
    std::vector<base::Field> none;
    const auto where = std::source_location::current();
    base::Record record{base::Level::Warn, "merovane::config", "saved", none, where};
    const std::string place = fmt::format("{}:{}: ", source_path(where.file_name()), where.line());
    EXPECT_TRUE(place.find("gui/tests/logger/line_format_test.cpp:") != std::string::npos);
    EXPECT_EQ(LineFormatter(LineStyle{false, true, true}).format(instant(), record, "main"),
              "2026-12-15T03:04:05.000042Z  WARN main merovane::config: " + place + "saved\n");
    EXPECT_EQ(LineFormatter(LineStyle{false, false}).format(instant(), record, {}),
              "2026-12-15T03:04:05.000042Z  WARN merovane::config: saved\n");
    // A record made by hand has no place to show.
    base::Record bare{base::Level::Warn, "t", "m", none};
    EXPECT_EQ(LineFormatter(LineStyle{false, false, true}).format(instant(), bare, {}),
              "2026-12-15T03:04:05.000042Z  WARN t: m\n");
    EXPECT_EQ(source_path("../../gui/src/a.cpp"), "gui/src/a.cpp");
    EXPECT_EQ(source_path("./x/../y.cpp"), "x/../y.cpp");
    EXPECT_EQ(source_path("/abs/b.cpp"), "/abs/b.cpp");
    // However this file was handed to the compiler, its path is shown from
    // the root of the tree.
    EXPECT_EQ(source_path(std::source_location::current().file_name()),
              "gui/tests/logger/line_format_test.cpp");
}

TEST(LineFormat, TheCompilerNamesFilesFromTheRootOfTheTree) {
    // Objects the compiler cache brings from another checkout, and the
    // package, must not carry any checkout's absolute path: the compiler maps
    // the tree's root away, so no path reaches a log line or the program.
    const std::string_view file = std::source_location::current().file_name();
    EXPECT_FALSE(file.starts_with("/")) << file;
    EXPECT_TRUE(file.ends_with("gui/tests/logger/line_format_test.cpp")) << file;
}

TEST(LineFormat, ColoursOnlyWhenAsked) {
    std::vector<base::Field> none;
    base::Record record{base::Level::Warn, "t", "m", none};
    auto coloured = LineFormatter(LineStyle{true, false}).format(instant(), record, {});
    EXPECT_NE(coloured.find("\x1b[33m WARN\x1b[0m"), std::string::npos);
    auto plain = LineFormatter(LineStyle{false, true}).format(instant(), record, "x");
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
}

} // namespace
} // namespace merovane::logger
