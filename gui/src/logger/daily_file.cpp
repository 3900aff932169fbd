/*
 * Appends log lines to one file per UTC day and limits how many such files stay in the folder.
 * DailyFileWriter::open creates the folder and opens the first file; after that, write checks the
 * date on each call and switches files through open_for, which prunes old ones first. fd_ and
 * date_ change together and describe the file now open.
 */
#include "gui/logger/daily_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace merovane::logger {
namespace {

struct Candidate {
    std::int64_t created_ns;
    std::string name;
};

// The file's birth time where the file system records one, else its status
// change time.
std::int64_t creation_time(const std::filesystem::path& path) {
    struct statx info {};
    // stx_mask tells which of the requested times the file system really supplied.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) == 0) {
        const auto& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    // A file that can't be examined counts as the oldest, so it is among the first to be removed.
    return 0;
}

std::string system_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

} // namespace

base::Result<DailyFileWriter, std::string> DailyFileWriter::open(Options options) {
    std::error_code error;
    std::filesystem::create_directories(options.folder, error);
    if (error)
        return base::Err(error.message());
    DailyFileWriter writer(std::move(options));
    BASE_TRY(writer.open_for(utc_date(writer.options_.now())));
    return writer;
}

DailyFileWriter::DailyFileWriter(DailyFileWriter&& other) noexcept
    : options_(std::move(other.options_)), date_(std::move(other.date_)), fd_(other.fd_) {
    // Leaves the moved-from writer without a descriptor, so its destructor doesn't close the file
    // that now belongs to this one.
    other.fd_ = -1;
}

DailyFileWriter::~DailyFileWriter() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string DailyFileWriter::file_name(Clock::time_point at) const {
    return fmt::format("{}.{}.{}", options_.prefix, utc_date(at), options_.suffix);
}

// Uses date_ and not the clock, so after a failed switch it still names the file being written.
std::filesystem::path DailyFileWriter::current_path() const {
    return options_.folder / fmt::format("{}.{}.{}", options_.prefix, date_, options_.suffix);
}

void DailyFileWriter::prune(const std::string& keep) const {
    std::vector<Candidate> files;
    bool keep_exists = false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options_.folder, error)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || !name.starts_with(options_.prefix) ||
            !name.ends_with(options_.suffix))
            continue;
        if (name == keep) {
            keep_exists = true;
            continue;
        }
        files.push_back({creation_time(entry.path()), name});
    }
    // Down to one less than the limit before the file is opened, counting the
    // file about to be opened when it exists already (a restart on the same
    // day), which itself always stays.
    std::size_t allowed = options_.max_files > 0 ? options_.max_files - 1 : 0;
    if (keep_exists && allowed > 0)
        --allowed;
    if (files.size() <= allowed)
        return;
    // Oldest first; equal times fall back to the name so that the order is definite.
    std::sort(files.begin(), files.end(), [](const Candidate& a, const Candidate& b) {
        return a.created_ns != b.created_ns ? a.created_ns < b.created_ns : a.name < b.name;
    });
    // Removes from the old end until allowed files are left: with 7 files and 4 allowed, indexes 0
    // to 2 go. A failed removal doesn't stop the rest.
    for (std::size_t i = 0; i + allowed < files.size(); ++i)
        std::filesystem::remove(options_.folder / files[i].name, error);
}

base::Result<void, std::string> DailyFileWriter::open_for(const std::string& date) {
    const std::string name = fmt::format("{}.{}.{}", options_.prefix, date, options_.suffix);
    prune(name);
    // O_APPEND continues an existing file of the same day after a restart. The old descriptor is
    // closed only once this succeeds, so a failure leaves the writer as it was.
    int fd =
        ::open((options_.folder / name).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return base::Err(system_text(errno));
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
    date_ = date;
    return {};
}

void DailyFileWriter::write(std::string_view line) {
    const std::string today = utc_date(options_.now());
    // date_ stays old when the switch fails, so the next call tries again.
    if (today != date_)
        (void)open_for(today); // on failure the old day's file keeps the lines
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // A write may take only part of the line: if 60 of 100 bytes went out, the next round
        // starts at byte 60. Errors other than an interruption drop the remainder silently.
        done += static_cast<std::size_t>(n);
    }
}

} // namespace merovane::logger
