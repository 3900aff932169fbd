// The log file of the current UTC day, in a folder that keeps at most a fixed
// number of daily files.
#pragma once

#include "base/result.h"
#include "gui/logger/line_format.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace merovane::logger {

// Appends lines to "<prefix>.YYYY-MM-DD.<suffix>" for the UTC date of each
// write. When it opens and whenever the date changes it first deletes the
// oldest files (by creation time, then name) among the regular files whose
// names begin with the prefix and end with the suffix until `max_files` - 1
// remain (the file it is about to open counted, and kept, when it exists),
// then opens the file. Owns its descriptor; used by one thread.
class DailyFileWriter {
public:
    using Now = std::function<Clock::time_point()>;

    struct Options {
        std::filesystem::path folder;
        std::string prefix = "Merovane";
        std::string suffix = "log";
        std::size_t max_files = 7;
        Now now = [] { return Clock::now(); };
    };

    // Creates the folder with its parents and opens today's file; fails with
    // the system's text.
    [[nodiscard]] static base::Result<DailyFileWriter, std::string> open(Options options);

    DailyFileWriter(DailyFileWriter&& other) noexcept;
    DailyFileWriter& operator=(DailyFileWriter&&) = delete;
    DailyFileWriter(const DailyFileWriter&) = delete;
    ~DailyFileWriter();

    // Appends one line; a failed write loses the line and nothing else.
    void write(std::string_view line);

    [[nodiscard]] std::filesystem::path current_path() const;
    [[nodiscard]] std::string file_name(Clock::time_point at) const;

private:
    explicit DailyFileWriter(Options options) : options_(std::move(options)) {}
    base::Result<void, std::string> open_for(const std::string& date);
    void prune(const std::string& keep) const;

    Options options_;
    std::string date_;
    int fd_ = -1;
};

} // namespace merovane::logger
