/*
 * Asks the user for a file, reads it up to a size limit and turns each way this can end into its
 * own outcome type.
 */
#include "gui/file_ops/pick_and_read.h"

namespace merovane::file_ops {
PickAndReadOutcome pick_and_read_file(FileDialogs& dialogs, FileStore& files,
                                      const OpenDialog& dialog, std::size_t limit) {
    auto path = dialogs.open_file(dialog);
    if (!path)
        return NoFileChosen{};
    auto content = files.read(*path, limit);
    if (!content) {
        const auto& reason = content.error().reason;
        if (const auto* io = std::get_if<IoError>(&reason))
            return PickReadFailed{io->text};
        // std::get throws on any other alternative, so a new kind of read failure needs its own
        // branch above.
        const auto& too_large = std::get<ReadTooLarge>(reason);
        return PickTooLarge{too_large.size, too_large.limit};
    }
    return PickedFile{*path, std::move(content).value()};
}

} // namespace merovane::file_ops
