/*
 * Runs a log writer against a clock the test controls and inspects the files it leaves in a
 * temporary folder. The writer picks its file from the UTC date at each write, starts a new one
 * when the date changes, and removes the oldest of its own files both at opening and when rolling
 * over.
 */
#include "gui/logger/daily_file.h"
#include "test_support.h"

#include <fmt/format.h>
#include <set>

namespace merovane::logger {
namespace {

using merovane::testing::read_text;
using merovane::testing::TempFolder;

// Noon leaves twelve hours on either side, so tests can step up to a midnight or just short of it.
Clock::time_point day(int n) {
    // 2026-12-15T12:00:00Z plus n days.
    return Clock::time_point(std::chrono::seconds(1797336000 + n * 86400));
}

std::set<std::string> names(const std::filesystem::path& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

TEST(DailyFile, NamedByUtcDateAndRolledWhenTheDateChanges) {
    TempFolder tmp;
    // The pointer is shared with the clock function below, so assigning through it moves the
    // writer's time without reopening it.
    auto now = std::make_shared<Clock::time_point>(day(0));
    DailyFileWriter::Options options;
    // Neither of these folders exists yet, so the writer has to create both.
    options.folder = tmp.path() / "Merovane" / "logs";
    options.now = [now] { return *now; };
    auto writer = DailyFileWriter::open(options);
    ASSERT_TRUE(writer) << writer.error();
    writer->write("one\n");
    *now = day(0) + std::chrono::hours(11) + std::chrono::minutes(59); // 23:59 UTC
    writer->write("two\n");
    *now = day(1) - std::chrono::hours(12); // midnight UTC
    writer->write("three\n");
    // The write at 23:59 stays in the first file, and the one at exactly midnight belongs to the
    // new day.
    EXPECT_EQ(names(options.folder),
              (std::set<std::string>{"Merovane.2026-12-15.log", "Merovane.2026-12-16.log"}));
    EXPECT_EQ(read_text(options.folder / "Merovane.2026-12-15.log"), "one\ntwo\n");
    EXPECT_EQ(read_text(options.folder / "Merovane.2026-12-16.log"), "three\n");
    EXPECT_EQ(writer->current_path(), options.folder / "Merovane.2026-12-16.log");
}

TEST(DailyFile, EightDaysLeaveSevenFilesAndOthersAreKept) {
    TempFolder tmp;
    auto now = std::make_shared<Clock::time_point>(day(0));
    DailyFileWriter::Options options;
    options.folder = tmp.path();
    options.now = [now] { return *now; };
    merovane::testing::write_text(tmp.path() / "notes.txt", "not a log");
    // Same date pattern but another prefix, so pruning has to match the whole name and not just
    // the date.
    merovane::testing::write_text(tmp.path() / "Other.2026-01-01.log", "not ours");
    auto writer = DailyFileWriter::open(options);
    ASSERT_TRUE(writer);
    for (int d = 0; d < 8; ++d) {
        *now = day(d);
        writer->write("line\n");
    }
    auto files = names(tmp.path());
    // Seven logs, from the 16th to the 22nd, plus the two files that are not the writer's.
    EXPECT_EQ(files.size(), 9u);
    EXPECT_FALSE(files.contains("Merovane.2026-12-15.log"));
    for (auto name : {"Merovane.2026-12-16.log", "Merovane.2026-12-22.log", "notes.txt",
                      "Other.2026-01-01.log"})
        EXPECT_TRUE(files.contains(name)) << name;
}

TEST(DailyFile, StartingPrunesOldFilesAndAppendsToToday) {
    TempFolder tmp;
    // Nine November files and today's make ten, so four must go: the 1st to the 4th.
    for (int d = 0; d < 9; ++d)
        merovane::testing::write_text(tmp.path() / fmt::format("Merovane.2026-11-{:02}.log", d + 1),
                                      "old\n");
    merovane::testing::write_text(tmp.path() / "Merovane.2026-12-15.log", "earlier\n");
    DailyFileWriter::Options options;
    options.folder = tmp.path();
    options.now = [] { return day(0); };
    auto writer = DailyFileWriter::open(options);
    ASSERT_TRUE(writer);
    writer->write("later\n");
    // Today's file counts: the oldest go until six remain, today's included.
    auto files = names(tmp.path());
    // One fewer than the seven kept after a rollover, since pruning at the start leaves six.
    EXPECT_EQ(files.size(), 6u);
    EXPECT_TRUE(files.contains("Merovane.2026-11-05.log"));
    EXPECT_TRUE(files.contains("Merovane.2026-11-09.log"));
    EXPECT_FALSE(files.contains("Merovane.2026-11-04.log"));
    EXPECT_EQ(read_text(tmp.path() / "Merovane.2026-12-15.log"), "earlier\nlater\n");
}

TEST(DailyFile, UnusableFolderFails) {
    TempFolder tmp;
    // A plain file stands where a folder is needed, so the path below it cannot be created and
    // opening has to return an error with a text.
    merovane::testing::write_text(tmp.path() / "file", "x");
    DailyFileWriter::Options options;
    options.folder = tmp.path() / "file" / "logs";
    auto writer = DailyFileWriter::open(options);
    ASSERT_FALSE(writer);
    EXPECT_FALSE(writer.error().empty());
}

} // namespace
} // namespace merovane::logger
