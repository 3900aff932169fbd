/*
 * Runs one import from the file dialog to the parsed filters. Each way the pick can fail is turned
 * into its own import error and returned at once, so parse_filter_file sees only content that was
 * read whole, within max_eq_file_bytes, and passed the UTF-8 check.
 */
#include "gui/filter_import/import_task.h"

#include "base/log.h"
#include "gui/config/loader.h"
#include "gui/file_ops/pick_and_read.h"

namespace merovane::filter_import {

file_ops::OpenDialog import_filters_dialog() {
    return file_ops::OpenDialog{"Select Biquads", {file_ops::FileFilter{"Filters", {"txt"}}}};
}

ImportOutcome import_filters(file_ops::FileDialogs& dialogs, file_ops::FileStore& files,
                             bool skip_disabled) {
    auto picked =
        file_ops::pick_and_read_file(dialogs, files, import_filters_dialog(), max_eq_file_bytes);
    if (std::holds_alternative<file_ops::NoFileChosen>(picked))
        return base::Err(import_error::NoFileChosen{});
    if (auto* failed = std::get_if<file_ops::PickReadFailed>(&picked))
        return base::Err(import_error::Read{failed->error});
    if (auto* too_large = std::get_if<file_ops::PickTooLarge>(&picked))
        return base::Err(import_error::TooLarge{too_large->size, too_large->limit});
    const auto& content = std::get<file_ops::PickedFile>(picked).content;
    // The view borrows the bytes held by picked, which therefore has to stay alive and unchanged
    // until parsing is done.
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    if (!config::is_valid_utf8(text))
        return base::Err(import_error::NotUtf8{});
    return parse_filter_file(text, skip_disabled);
}

} // namespace merovane::filter_import
