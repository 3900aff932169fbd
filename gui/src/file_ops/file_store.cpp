/*
 * Backs the file store with the real file system by handing writes and bounded reads to shared
 * helpers.
 */
#include "gui/file_ops/file_store.h"

namespace merovane::file_ops {

base::Result<void, IoError> LocalFileStore::write(const std::filesystem::path& path,
                                                  base::ByteSpan content) {
    return write_file_atomically(path, content);
}

base::Result<base::Bytes, ReadFailure> LocalFileStore::read(const std::filesystem::path& path,
                                                            std::size_t limit) {
    return read_file_bounded(path, limit);
}

bool LocalFileStore::exists(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as existing; failures
    // go to the error code instead of throwing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

} // namespace merovane::file_ops
