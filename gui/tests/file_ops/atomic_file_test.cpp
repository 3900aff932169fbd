/*
 * Exercises an atomic file writer, the cleanup of the temporary files it can leave behind, and two
 * size-limited readers, all on real files. Each test works in its own temporary folder, so no
 * files are shared between them. The write tests read the result back and count the folder's
 * entries, since a leftover temporary would show up as one entry too many. The cleanup tests plant
 * files by hand under names built from the target's name, a process id and a number, then check
 * which survive. The read tests cover both sides of the limit and paths that are not regular
 * files.
 */
#include "gui/file_ops/atomic_file.h"
#include "test_support.h"

#include <chrono>
#include <fcntl.h>
#include <fmt/format.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace merovane::file_ops {
namespace {

using merovane::testing::read_text;
using merovane::testing::TempFolder;
using merovane::testing::write_text;

// Points at the string's own characters without copying them, so the string has to outlive the
// call that takes the span. The length comes from the view, so a literal's terminating zero is not
// written.
base::ByteSpan span(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Counts direct children only, including dotfiles and folders, so a hidden temporary is counted
// but what lies inside a subfolder is not. A folder that does not exist makes the iterator throw.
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
    // Two writes leave one entry: the second replaced the first, and neither left a temporary
    // beside it.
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
    // The two are a.dat and the folder b.dat; "inner" lies one level down and is not counted. A
    // temporary left by the failed rename would make three.
    EXPECT_EQ(entries(folder), 2u);

    // The parent folder is not created on demand: its absence comes back as an error code.
    auto missing = write_file_atomically(tmp.path() / "nowhere" / "x", span("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
}

TEST(WriteFileAtomically, NewFilesGetTheUsualPermissions) {
    TempFolder tmp;
    auto path = tmp.path() / "perm";
    ASSERT_TRUE(write_file_atomically(path, span("x")));
    // The mask can only be read by setting another, so it is set to 0 and put back at once. It
    // belongs to the whole process, and a file created by another thread in between would miss it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With a mask of 022, for example, 0666 & ~022 gives 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Follows links, so for a link this is the target's mode. The wider 07777 also keeps the set-id
// and sticky bits, so one appearing by accident would fail a comparison. If stat fails, the test
// is marked failed and the zeroed struct yields 0.
mode_t mode_of(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(WriteFileAtomically, ALinkKeepsPointingAtTheFileThatGetsTheText) {
    TempFolder tmp;
    // dotfiles/Merovane.toml <- config/Merovane.toml (relative) and an
    // absolute second link in front of that one.
    write_text(tmp.path() / "dotfiles" / "Merovane.toml", "old");
    std::filesystem::create_directories(tmp.path() / "config");
    const auto link = tmp.path() / "config" / "Merovane.toml";
    // A relative target is resolved from the link's own folder, not the working directory, so this
    // leads from config up and into dotfiles.
    std::filesystem::create_symlink("../dotfiles/Merovane.toml", link);
    const auto outer = tmp.path() / "outer.toml";
    std::filesystem::create_symlink(link, outer);
    // The first pass goes through one link, the second through two. Each writes a different text,
    // so the second cannot pass on what the first left.
    for (const auto& written : {link, outer}) {
        const std::string text = "via " + written.filename().string();
        ASSERT_TRUE(write_file_atomically(written, span(text)));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(std::filesystem::is_symlink(outer));
        EXPECT_EQ(read_text(tmp.path() / "dotfiles" / "Merovane.toml"), text);
        EXPECT_EQ(entries(tmp.path() / "dotfiles"), 1u);
        EXPECT_EQ(entries(tmp.path() / "config"), 1u);
    }
    // A dangling link gets its target created; a loop is refused.
    std::filesystem::remove(tmp.path() / "dotfiles" / "Merovane.toml");
    ASSERT_TRUE(write_file_atomically(link, span("new")));
    EXPECT_EQ(read_text(tmp.path() / "dotfiles" / "Merovane.toml"), "new");
    // a points to b and b back to a, so following them never reaches a file.
    std::filesystem::create_symlink("b", tmp.path() / "a");
    std::filesystem::create_symlink("a", tmp.path() / "b");
    auto loop = write_file_atomically(tmp.path() / "a", span("x"));
    ASSERT_FALSE(loop);
    EXPECT_EQ(loop.error().code, std::errc::too_many_symbolic_link_levels);
}

TEST(WriteFileAtomically, AnExistingFileKeepsItsPermissions) {
    TempFolder tmp;
    const auto path = tmp.path() / "Merovane.toml";
    // 0444 shows that a read-only file can still be replaced: a rename needs write permission on
    // the folder, not on the file.
    for (mode_t mode : {0600, 0640, 0444}) {
        write_text(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(write_file_atomically(path, span("new")));
        EXPECT_EQ(mode_of(path), mode);
        EXPECT_EQ(read_text(path), "new");
        // Clears the name for the next round, and after the last one for the link made below,
        // which cannot be created over an existing file.
        std::filesystem::remove(path);
    }
    // Through a link the target's mode counts, and the link stays a link.
    write_text(tmp.path() / "target", "old");
    ASSERT_EQ(::chmod((tmp.path() / "target").c_str(), 0600), 0);
    std::filesystem::create_symlink("target", path);
    ASSERT_TRUE(write_file_atomically(path, span("new")));
    EXPECT_EQ(mode_of(tmp.path() / "target"), 0600u);
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyOursOfProcessesThatHaveGone) {
    TempFolder tmp;
    const auto path = tmp.path() / "Merovane.toml";
    write_text(path, "settings");
    // pid_max is at most 2^22, so this process id is never in use.
    const std::string gone = ".Merovane.toml.99999999.3.tmp";
    const std::string own = fmt::format(".Merovane.toml.{}.0.tmp", ::getpid());
    const std::string alive = ".Merovane.toml.1.0.tmp"; // init always runs
    // Each of these misses the pattern in one way: another file's name, a process id that is not a
    // number, no number after the id, no leading dot.
    const std::string others[] = {".Other.toml.99999999.3.tmp", ".Merovane.toml.x.3.tmp",
                                  ".Merovane.toml.99999999.tmp", "Merovane.toml.99999999.3.tmp"};
    for (const auto& name : {gone, own, alive})
        write_text(tmp.path() / name, "partial");
    for (const auto& name : others)
        write_text(tmp.path() / name, "partial");
    // The two are the vanished process's file and this process's own. With Stale, the own file
    // goes although the process is running and the file is fresh.
    EXPECT_EQ(remove_stale_temporary_files(path, OwnTemporaryFiles::Stale), 2u);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / gone));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / own));
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / alive));
    for (const auto& name : others)
        EXPECT_TRUE(std::filesystem::exists(tmp.path() / name)) << name;
    EXPECT_EQ(read_text(path), "settings");
}

// While this process saves, its own recent files and those of another
// running process may be writes under way; a file nobody wrote to for long
// is stale whoever's id it carries.
TEST(RemoveStaleTemporaryFiles, KeepsWritesThatMayBeUnderWay) {
    TempFolder tmp;
    const auto path = tmp.path() / "Merovane.toml";
    write_text(path, "settings");
    const std::string own = fmt::format(".Merovane.toml.{}.0.tmp", ::getpid());
    const std::string own_old = fmt::format(".Merovane.toml.{}.1.tmp", ::getpid());
    const std::string alive = ".Merovane.toml.1.0.tmp";
    const std::string alive_old = ".Merovane.toml.1.1.tmp";
    const std::string gone = ".Merovane.toml.99999999.3.tmp";
    for (const auto& name : {own, own_old, alive, alive_old, gone})
        write_text(tmp.path() / name, "partial");
    // A minute beyond the age limit keeps the files clear of the boundary. The times are set after
    // the writing, which would otherwise reset them to now.
    const auto long_ago = std::filesystem::file_time_type::clock::now() - stale_temporary_file_age -
                          std::chrono::minutes(1);
    for (const auto& name : {own_old, alive_old})
        std::filesystem::last_write_time(tmp.path() / name, long_ago);
    // The three are both old files and the one whose process has gone; that last one is fresh, so
    // age is not what condemns it.
    EXPECT_EQ(remove_stale_temporary_files(path, OwnTemporaryFiles::InUse), 3u);
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / own));
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / alive));
    for (const auto& name : {own_old, alive_old, gone})
        EXPECT_FALSE(std::filesystem::exists(tmp.path() / name)) << name;

    // Through a link, the leftovers lie beside the file it points to, named
    // after it; the link's folder is not searched for them.
    std::filesystem::create_directories(tmp.path() / "dotfiles");
    write_text(tmp.path() / "dotfiles" / "merovane.toml", "settings");
    std::filesystem::create_symlink(tmp.path() / "dotfiles" / "merovane.toml",
                                    tmp.path() / "Linked.toml");
    write_text(tmp.path() / "dotfiles" / ".merovane.toml.99999999.0.tmp", "partial");
    write_text(tmp.path() / ".Linked.toml.99999999.0.tmp", "not a write's");
    // Only the leftover in dotfiles counts. The one named after the link stays, even though its
    // process id is just as dead.
    EXPECT_EQ(remove_stale_temporary_files(tmp.path() / "Linked.toml", OwnTemporaryFiles::Stale),
              1u);
    EXPECT_FALSE(
        std::filesystem::exists(tmp.path() / "dotfiles" / ".merovane.toml.99999999.0.tmp"));
    EXPECT_TRUE(std::filesystem::exists(tmp.path() / ".Linked.toml.99999999.0.tmp"));
}

TEST(ReadFileBounded, ReadsUpToTheLimitAndRefusesMore) {
    TempFolder tmp;
    write_text(tmp.path() / "ten", "0123456789");
    // The limit is inclusive: ten bytes pass at 10 and are refused at 9.
    auto exact = read_file_bounded(tmp.path() / "ten", 10);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), 10u);
    auto over = read_file_bounded(tmp.path() / "ten", 9);
    ASSERT_FALSE(over);
    ASSERT_TRUE(std::holds_alternative<ReadTooLarge>(over.error().reason));
    // The refusal tells the file's size, not only the limit.
    EXPECT_EQ(std::get<ReadTooLarge>(over.error().reason), (ReadTooLarge{9, 10}));

    auto missing = read_file_bounded(tmp.path() / "none", 10);
    ASSERT_FALSE(missing);
    ASSERT_TRUE(std::holds_alternative<IoError>(missing.error().reason));
    EXPECT_EQ(std::get<IoError>(missing.error().reason).code, std::errc::no_such_file_or_directory);

    auto folder = read_file_bounded(tmp.path(), 10);
    ASSERT_FALSE(folder);
    EXPECT_TRUE(std::holds_alternative<IoError>(folder.error().reason));
}

TEST(ReadFileBounded, TakesMemoryForWhatTheFileHoldsNotForTheLimit) {
    TempFolder tmp;
    write_text(tmp.path() / "small", "fifteen bytes!!");
    // A buffer of the limit would be a terabyte here.
    auto read = read_file_bounded(tmp.path() / "small", std::size_t{1} << 41);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 15u);
}

// Opening a named pipe for reading normally blocks until someone opens it for writing, so a reader
// has to find out what the path is without such a wait.
TEST(ReadFileBounded, RefusesAPipeWithoutWaitingForAWriter) {
    TempFolder tmp;
    const auto pipe = tmp.path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Reading on a second thread lets the test time out. The future's destructor waits for that
    // thread, so a blocked read must be released before the test returns, or the test would hang
    // there.
    auto reading = std::async(std::launch::async, [&] { return read_file_bounded(pipe, 100); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets a blocked read end so that the test can report it.
        const int writer = ::open(pipe.c_str(), O_WRONLY);
        ::close(writer);
        FAIL() << "reading a named pipe blocked";
    }
    auto read = reading.get();
    ASSERT_FALSE(read);
    ASSERT_TRUE(std::holds_alternative<IoError>(read.error().reason));
    EXPECT_EQ(std::get<IoError>(read.error().reason).text, "not a regular file");

    // This device never runs out of bytes. It is refused as an I/O error, not as a file over the
    // limit.
    auto device = read_file_bounded("/dev/zero", 100);
    ASSERT_FALSE(device);
    EXPECT_TRUE(std::holds_alternative<IoError>(device.error().reason));
}

TEST(ReadFileInChunks, HandsOnTheFileInOrderUntilToldToStop) {
    TempFolder tmp;
    write_text(tmp.path() / "ten", "0123456789");
    std::vector<std::string> chunks;
    // The limit is 10 and the chunk size 4, so ten bytes arrive as 4, 4 and 2. Each chunk is
    // copied into a string because the view is only handed over for the call.
    auto all = read_file_in_chunks(tmp.path() / "ten", 10, 4, [&](std::string_view c) {
        chunks.emplace_back(c);
        return true;
    });
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, 10u);
    EXPECT_EQ(chunks, (std::vector<std::string>{"0123", "4567", "89"}));

    chunks.clear();
    auto stopped = read_file_in_chunks(tmp.path() / "ten", 10, 4, [&](std::string_view c) {
        chunks.emplace_back(c);
        return false;
    });
    ASSERT_TRUE(stopped);
    // Stopping early counts as success, and the total includes the chunk at which the callback
    // said stop.
    EXPECT_EQ(*stopped, 4u);
    EXPECT_EQ(chunks, (std::vector<std::string>{"0123"}));
}

TEST(ReadFileInChunks, RefusesWhatTheBoundedReadRefusesBeforeReading) {
    TempFolder tmp;
    write_text(tmp.path() / "ten", "0123456789");
    const auto pipe = tmp.path() / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    bool handed = false;
    // The assignment yields true, so one expression both records the call and asks for more.
    const auto take = [&](std::string_view) { return handed = true; };

    // Two chunks of 4 would fit under 9, but the size is checked first, so nothing is handed on.
    auto over = read_file_in_chunks(tmp.path() / "ten", 9, 4, take);
    ASSERT_FALSE(over);
    EXPECT_EQ(std::get<ReadTooLarge>(over.error().reason), (ReadTooLarge{9, 10}));
    auto fifo = read_file_in_chunks(pipe, 100, 4, take);
    ASSERT_FALSE(fifo);
    EXPECT_EQ(std::get<IoError>(fifo.error().reason).text, "not a regular file");
    auto folder = read_file_in_chunks(tmp.path(), 100, 4, take);
    ASSERT_FALSE(folder);
    EXPECT_TRUE(std::holds_alternative<IoError>(folder.error().reason));
    // One flag covers all three refusals, since nothing resets it in between.
    EXPECT_FALSE(handed);
}

} // namespace
} // namespace merovane::file_ops
