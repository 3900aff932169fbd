#include "gui/file_ops/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fmt/format.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace merovane::file_ops {
namespace {

IoError io_error(int error) {
    std::error_code code(error, std::generic_category());
    return IoError{code, code.message()};
}

// What reading a pipe, a socket or a device reports: such a file may never
// end, or block the reader for good.
IoError not_regular_file() {
    return IoError{std::make_error_code(std::errc::invalid_argument), "not a regular file"};
}

// Closes a descriptor on scope exit.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error close gives (a late write error).
    int close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool write_all(int fd, base::ByteSpan content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::filesystem::path temporary_name(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    return path.parent_path() /
           fmt::format(".{}.{}.{}.tmp", path.filename().string(), ::getpid(), counter.fetch_add(1));
}

// Follows the chain of symbolic links at `path` to the file they end at (which
// may not exist yet). A link's relative target counts from the link's folder.
base::Result<std::filesystem::path, IoError> link_target(const std::filesystem::path& path) {
    constexpr int max_links = 40; // the kernel's own limit
    std::filesystem::path current = path;
    for (int hops = 0; hops <= max_links; ++hops) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::error_code error;
        auto next = std::filesystem::read_symlink(current, error);
        if (error)
            return base::Err(io_error(error.value()));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return base::Err(io_error(ELOOP));
}

// Digits only, at least one.
bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

base::Result<void, IoError> write_file_atomically(const std::filesystem::path& link,
                                                  base::ByteSpan content) {
    // A linked file (a user's dotfiles) keeps its link: the new text replaces
    // the file the link points to.
    const std::filesystem::path path = BASE_TRY(link_target(link));
    // An existing file keeps its permissions (a user may have made it private);
    // a new one gets the usual mode less the umask.
    std::optional<mode_t> keep_mode;
    if (struct stat status{}; ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        keep_mode = status.st_mode & 07777;
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = temporary_name(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return base::Err(io_error(errno));
    }
    if (fd < 0)
        return base::Err(io_error(EEXIST));
    Fd file(fd);
    auto fail = [&](int error) -> base::Result<void, IoError> {
        ::unlink(temp.c_str());
        return base::Err(io_error(error));
    };
    if (keep_mode && ::fchmod(file.get(), *keep_mode) != 0)
        return fail(errno);
    if (!write_all(file.get(), content))
        return fail(errno);
    if (::fsync(file.get()) != 0)
        return fail(errno);
    if (file.close() != 0)
        return fail(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail(errno);
    // Make the rename itself durable; a failure here leaves a complete file.
    auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

std::size_t remove_stale_temporary_files(const std::filesystem::path& file, OwnTemporaryFiles own) {
    // Writes put them beside the file a link points to.
    auto target = link_target(file);
    const std::filesystem::path path = target ? *target : file;
    // ".<name>.<pid>.<n>.tmp", as temporary_name makes them.
    const std::string prefix = "." + path.filename().string() + ".";
    const auto now = std::filesystem::file_time_type::clock::now();
    std::size_t removed = 0;
    std::error_code error;
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp"))
            continue;
        std::string_view middle(name);
        middle = middle.substr(prefix.size(), middle.size() - prefix.size() - 4);
        const auto point = middle.find('.');
        if (point == std::string_view::npos || !all_digits(middle.substr(0, point)) ||
            !all_digits(middle.substr(point + 1)))
            continue;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored))
            continue;
        const std::string_view pid_text = middle.substr(0, point);
        if (pid_text.size() > 9)
            continue;
        // A save of a process still running may be in progress, unless its
        // file has not been written to for far longer than any save takes
        // (its process id has been reused since). One of a process that has
        // gone is stale, and so is one of an earlier process with our id.
        const auto written = std::filesystem::last_write_time(entry.path(), ignored);
        const bool old = !ignored && now - written > stale_temporary_file_age;
        const auto pid = static_cast<pid_t>(std::stol(std::string(pid_text)));
        const bool running = pid == ::getpid() ? own == OwnTemporaryFiles::InUse
                                               : pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
        if (running && !old)
            continue;
        if (std::filesystem::remove(entry.path(), ignored))
            ++removed;
    }
    return removed;
}

namespace {

// Opens a regular file for reading and learns its size; refuses anything
// else and a file over the limit, without waiting or reading.
struct OpenedForRead {
    Fd file;
    std::uintmax_t size = 0;
};
base::Result<std::unique_ptr<OpenedForRead>, ReadFailure>
open_for_read(const std::filesystem::path& path, std::size_t limit) {
    // Non-blocking: opening a named pipe would otherwise wait for a writer.
    std::unique_ptr<OpenedForRead> opened(new OpenedForRead{
        Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)), 0});
    if (opened->file.get() < 0)
        return base::Err(ReadFailure{io_error(errno)});
    struct stat status {};
    if (::fstat(opened->file.get(), &status) != 0)
        return base::Err(ReadFailure{io_error(errno)});
    if (S_ISDIR(status.st_mode))
        return base::Err(ReadFailure{io_error(EISDIR)});
    if (!S_ISREG(status.st_mode))
        return base::Err(ReadFailure{not_regular_file()});
    opened->size = static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0));
    if (opened->size > limit)
        return base::Err(ReadFailure{ReadTooLarge{limit, opened->size}});
    return opened;
}

// One read into `into`, retried when a signal interrupts it.
base::Result<std::size_t, ReadFailure> read_some(int fd, std::uint8_t* into, std::size_t room) {
    for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return base::Err(ReadFailure{io_error(errno)});
    }
}

} // namespace

base::Result<base::Bytes, ReadFailure> read_file_bounded(const std::filesystem::path& path,
                                                         std::size_t limit) {
    auto opened = BASE_TRY(open_for_read(path, limit));
    // Room for what the file holds and one byte more, so that a file that grew
    // since the status is seen to; it grows by doubling up to one past the limit.
    base::Bytes data(static_cast<std::size_t>(opened->size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == data.size()) {
            if (data.size() > limit)
                break;
            data.resize(std::min(data.size() * 2, limit + 1));
        }
        const std::size_t n =
            BASE_TRY(read_some(opened->file.get(), data.data() + done, data.size() - done));
        if (n == 0)
            break;
        done += n;
    }
    if (done > limit)
        return base::Err(ReadFailure{ReadTooLarge{limit, done}});
    data.resize(done);
    return data;
}

base::Result<std::uintmax_t, ReadFailure>
read_file_in_chunks(const std::filesystem::path& path, std::size_t limit, std::size_t chunk_bytes,
                    const std::function<bool(std::string_view)>& take) {
    auto opened = BASE_TRY(open_for_read(path, limit));
    base::Bytes buffer(std::max<std::size_t>(chunk_bytes, 1));
    std::uintmax_t done = 0;
    for (;;) {
        const std::size_t n = BASE_TRY(read_some(opened->file.get(), buffer.data(), buffer.size()));
        if (n == 0)
            return done;
        if (done + n > limit)
            return base::Err(ReadFailure{ReadTooLarge{limit, done + n}});
        done += n;
        if (!take(std::string_view(reinterpret_cast<const char*>(buffer.data()), n)))
            return done;
    }
}

} // namespace merovane::file_ops
