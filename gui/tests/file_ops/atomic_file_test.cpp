#include "gui/file_ops/atomic_file.h"
#include "test_support.h"

#include <sys/stat.h>

namespace merovane::file_ops {
namespace {

using merovane::testing::read_text;
using merovane::testing::TempFolder;
using merovane::testing::write_text;

base::ByteSpan span(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

TEST(WriteFileAtomically, CreatesAndReplacesWholeFiles) {
    TempFolder tmp;
    auto path = tmp.path() / "a.dat";
    ASSERT_TRUE(write_file_atomically(path, span("first, longer content")));
    EXPECT_EQ(read_text(path), "first, longer content");
    ASSERT_TRUE(write_file_atomically(path, span("second")));
    EXPECT_EQ(read_text(path), "second");
    EXPECT_EQ(entries(tmp.path()), 1u);
}

TEST(WriteFileAtomically, FailureKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder tmp;
    auto folder = tmp.path() / "sub";
    write_text(folder / "a.dat", "old");
    // A folder in the target's place makes the rename fail after the write.
    std::filesystem::create_directories(folder / "b.dat" / "inner");
    auto result = write_file_atomically(folder / "b.dat", span("new"));
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().text.empty());
    EXPECT_EQ(read_text(folder / "a.dat"), "old");
    EXPECT_EQ(entries(folder), 2u);

    auto missing = write_file_atomically(tmp.path() / "nowhere" / "x", span("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

TEST(WriteFileAtomically, NewFilesGetTheUsualPermissions) {
    TempFolder tmp;
    auto path = tmp.path() / "perm";
    ASSERT_TRUE(write_file_atomically(path, span("x")));
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(ReadFileBounded, ReadsUpToTheLimitAndRefusesMore) {
    TempFolder tmp;
    write_text(tmp.path() / "ten", "0123456789");
    auto exact = read_file_bounded(tmp.path() / "ten", 10);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), 10u);
    auto over = read_file_bounded(tmp.path() / "ten", 9);
    ASSERT_FALSE(over);
    EXPECT_TRUE(std::holds_alternative<ReadTooLarge>(over.error().reason));

    auto missing = read_file_bounded(tmp.path() / "none", 10);
    ASSERT_FALSE(missing);
    ASSERT_TRUE(std::holds_alternative<IoError>(missing.error().reason));
    EXPECT_EQ(std::get<IoError>(missing.error().reason).code, std::errc::no_such_file_or_directory);

    auto folder = read_file_bounded(tmp.path(), 10);
    ASSERT_FALSE(folder);
    EXPECT_TRUE(std::holds_alternative<IoError>(folder.error().reason));
}

} // namespace
} // namespace merovane::file_ops
