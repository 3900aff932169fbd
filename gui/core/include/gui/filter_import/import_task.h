// The EQ filter import as one blocking step: the open dialog, the capped
// read, the UTF-8 check and the parse.
#pragma once

#include "gui/file_ops/file_dialogs.h"
#include "gui/file_ops/file_store.h"
#include "gui/filter_import/filter_file.h"

#include <cstddef>

namespace merovane::filter_import {

// The largest EQ file read: far above any real export, small enough that a
// wrong choice cannot exhaust memory.
inline constexpr std::size_t max_eq_file_bytes = 16 * 1024 * 1024;

// The open dialog of the import: "Select Biquads", filter "Filters" (txt).
[[nodiscard]] file_ops::OpenDialog import_filters_dialog();

// Asks for a file and imports it; every failure is an outcome, a read
// failure carries the system's text. Blocks: run it on the pool for blocking work.
[[nodiscard]] ImportOutcome import_filters(file_ops::FileDialogs& dialogs,
                                           file_ops::FileStore& files, bool skip_disabled);

} // namespace merovane::filter_import
