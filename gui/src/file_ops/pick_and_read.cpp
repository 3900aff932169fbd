#include "gui/file_ops/pick_and_read.h"

#include <fmt/format.h>

namespace merovane::file_ops {
namespace {

std::string size_text(std::size_t bytes) {
    if (bytes % (1024 * 1024) == 0)
        return fmt::format("{} MiB", bytes / (1024 * 1024));
    return fmt::format("{} bytes", bytes);
}

} // namespace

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
        return PickReadFailed{
            fmt::format("the file is larger than the {} an import may hold", size_text(limit))};
    }
    return PickedFile{*path, std::move(content).value()};
}

} // namespace merovane::file_ops
