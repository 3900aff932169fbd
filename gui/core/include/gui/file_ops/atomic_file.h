// Whole-file writes that never leave a truncated file, and size-bounded reads.
#pragma once

#include "base/bytes.h"
#include "base/result.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace merovane::file_ops {

// A failed file operation: the system's error and its display text.
struct IoError {
    std::error_code code;
    std::string text;

    friend bool operator==(const IoError&, const IoError&) = default;
};

// Replaces the file at `path` with `content`: writes a temporary file in the
// same folder, flushes it to disk and renames it over the target, so a crash
// or a full disk leaves either the old file or the new one, never part of one.
// When `path` is a symbolic link, the file it points to is replaced and the
// link stays. An existing file keeps its permission bits; a new one gets 0666
// less the umask. Fails with the first system error; the temporary file is
// removed on failure.
[[nodiscard]] base::Result<void, IoError> write_file_atomically(const std::filesystem::path& path,
                                                                base::ByteSpan content);

// Whether this process's own temporary files may belong to a write under way:
// not before its first write (at start-up), but while it saves.
enum class OwnTemporaryFiles { Stale, InUse };

// A temporary file left this long without a write belongs to no write under
// way, whatever process now has the id its name carries.
inline constexpr std::chrono::minutes stale_temporary_file_age{10};

// Removes the temporary files that writes of `path` left behind when they
// were killed midway (".<name>.<pid>.<n>.tmp" beside it, or beside the file
// a link at `path` points to), except those of a process that still runs,
// unless older than stale_temporary_file_age. Nothing else in the folder is
// touched. Returns how many it removed.
std::size_t remove_stale_temporary_files(const std::filesystem::path& path, OwnTemporaryFiles own);

// Why a bounded read failed: the file holds more than `limit` bytes. `size`
// is what it holds (at least limit + 1 for a file that grew while read).
struct ReadTooLarge {
    std::uintmax_t limit;
    std::uintmax_t size = 0;
    friend bool operator==(const ReadTooLarge&, const ReadTooLarge&) = default;
};

// Reads the whole file when it holds at most `limit` bytes; a longer file is
// refused as ReadTooLarge without being read whole. Only a regular file is
// read: anything else (a pipe, a device, a folder) is refused as an IoError
// without waiting for data, as the open never blocks. The memory taken is
// what the file holds, not the limit.
struct ReadFailure {
    std::variant<IoError, ReadTooLarge> reason;
};
[[nodiscard]] base::Result<base::Bytes, ReadFailure>
read_file_bounded(const std::filesystem::path& path, std::size_t limit);

// Reads the file as read_file_bounded does, handing `take` one piece of at
// most `chunk_bytes` at a time in order, until the file ends or `take`
// returns false; a large file is never held whole (fresh memory the size
// of the file costs more than reading it). Returns the bytes handed on. A
// file that turns out longer than `limit` fails as ReadTooLarge; `take`
// has then seen at most the first `limit` bytes.
[[nodiscard]] base::Result<std::uintmax_t, ReadFailure>
read_file_in_chunks(const std::filesystem::path& path, std::size_t limit, std::size_t chunk_bytes,
                    const std::function<bool(std::string_view)>& take);

} // namespace merovane::file_ops
