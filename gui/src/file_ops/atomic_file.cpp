#include "gui/file_ops/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merovane::file_ops {
namespace {

IoError io_error(int error) {
    std::error_code code(error, std::generic_category());
    return IoError{code, code.message()};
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

} // namespace

base::Result<void, IoError> write_file_atomically(const std::filesystem::path& path,
                                                  base::ByteSpan content) {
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

base::Result<base::Bytes, ReadFailure> read_file_bounded(const std::filesystem::path& path,
                                                         std::size_t limit) {
    Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return base::Err(ReadFailure{io_error(errno)});
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return base::Err(ReadFailure{io_error(errno)});
    if (S_ISDIR(status.st_mode))
        return base::Err(ReadFailure{io_error(EISDIR)});
    if (status.st_size > 0 && static_cast<std::uintmax_t>(status.st_size) > limit)
        return base::Err(ReadFailure{ReadTooLarge{limit}});
    // Read one byte past the limit so that a file that grew, or one whose size
    // the status does not tell (a pipe), is still refused.
    base::Bytes data(limit + 1);
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::read(file.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return base::Err(ReadFailure{io_error(errno)});
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    if (done > limit)
        return base::Err(ReadFailure{ReadTooLarge{limit}});
    data.resize(done);
    return data;
}

} // namespace merovane::file_ops
