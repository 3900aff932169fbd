// Asking the user for one file and reading it whole, with a size cap: the
// first half of every file import.
#pragma once

#include "base/bytes.h"
#include "gui/file_ops/file_dialogs.h"
#include "gui/file_ops/file_store.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace merovane::file_ops {

struct PickedFile {
    std::filesystem::path path;
    base::Bytes content;
};
struct NoFileChosen {};
// The system's text.
struct PickReadFailed {
    std::string error;
};
// The chosen file holds `size` bytes, more than the `limit` read.
struct PickTooLarge {
    std::uintmax_t size = 0;
    std::uintmax_t limit = 0;
};
using PickAndReadOutcome = std::variant<PickedFile, NoFileChosen, PickReadFailed, PickTooLarge>;

// Shows the open dialog and reads the chosen file when it holds at most
// `limit` bytes. Blocks: run it on the pool for blocking work.
[[nodiscard]] PickAndReadOutcome pick_and_read_file(FileDialogs& dialogs, FileStore& files,
                                                    const OpenDialog& dialog, std::size_t limit);

} // namespace merovane::file_ops
