// Whole-file access as the profile file tasks use it, injected so that tests
// can fail writes and reads at will.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "gui/file_ops/atomic_file.h"

#include <filesystem>

namespace merovane::file_ops {

// Blocking file operations; run on the pool for blocking work.
class FileStore {
public:
    virtual ~FileStore() = default;
    // Replaces the file's content as one step (never a truncated file).
    [[nodiscard]] virtual base::Result<void, IoError> write(const std::filesystem::path& path,
                                                            base::ByteSpan content) = 0;
    // Reads the file when it has at most `limit` bytes.
    [[nodiscard]] virtual base::Result<base::Bytes, ReadFailure>
    read(const std::filesystem::path& path, std::size_t limit) = 0;
    [[nodiscard]] virtual bool exists(const std::filesystem::path& path) = 0;
};

// The local file system, through write_file_atomically and read_file_bounded.
class LocalFileStore final : public FileStore {
public:
    base::Result<void, IoError> write(const std::filesystem::path& path,
                                      base::ByteSpan content) override;
    base::Result<base::Bytes, ReadFailure> read(const std::filesystem::path& path,
                                                std::size_t limit) override;
    bool exists(const std::filesystem::path& path) override;
};

} // namespace merovane::file_ops
