/*
 * Picks the folder a file dialog opens in: the request's own directory, else the one last
 * remembered for the same filters, else home.
 */
#include "ui/dialog_folders.h"

#include <system_error>

namespace ui {
namespace {

// Names and extensions joined with separators no filter text holds.
std::string kind_of(const FileDialogRequest& request) {
    std::string key;
    // Order counts, and requests without filters all share the empty key.
    for (const auto& filter : request.filters) {
        key += filter.name;
        for (const auto& extension : filter.extensions)
            key += '\x1f' + extension;
        key += '\x1e';
    }
    return key;
}

bool is_folder(const std::filesystem::path& path) {
    // With an error_code, a failed lookup gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

DialogFolders::DialogFolders(std::filesystem::path home) : home_(std::move(home)) {}

std::filesystem::path DialogFolders::folder_for(const FileDialogRequest& request) const {
    if (!request.directory.empty())
        return request.directory;
    if (const auto it = last_.find(kind_of(request)); it != last_.end() && is_folder(it->second))
        return it->second;
    return home_;
}

void DialogFolders::remember(const FileDialogRequest& request,
                             const std::filesystem::path& chosen) {
    // Outside Folder mode /a/b.txt stores /a; a bare b.txt has an empty parent, so the earlier
    // entry stays.
    auto folder = request.mode == FileDialogMode::Folder ? chosen : chosen.parent_path();
    if (!folder.empty())
        last_[kind_of(request)] = std::move(folder);
}

} // namespace ui
