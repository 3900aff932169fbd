// The file dialogs the application asks for, behind an interface so that the
// desktop's dialogs (portal or Qt) plug in and tests script the answers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace merovane::file_ops {

// A named filter with its extensions, without dots ("DSP Profile", {"dat"}).
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// A save dialog: its title, the proposed file name and the filters. No
// starting folder and no parent window.
struct SaveDialog {
    std::string title;
    std::string proposed_name;
    std::vector<FileFilter> filters;
    friend bool operator==(const SaveDialog&, const SaveDialog&) = default;
};

// An open dialog that picks one file.
struct OpenDialog {
    std::string title;
    std::vector<FileFilter> filters;
    friend bool operator==(const OpenDialog&, const OpenDialog&) = default;
};

// Shows a dialog and blocks the calling (background) thread until the user
// answers; nothing when the dialog was closed without a choice. A save dialog
// asks itself before its chosen file is replaced.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    [[nodiscard]] virtual std::optional<std::filesystem::path>
    save_file(const SaveDialog& dialog) = 0;
    [[nodiscard]] virtual std::optional<std::filesystem::path>
    open_file(const OpenDialog& dialog) = 0;
};

// The dialogs of profile files: filter "DSP Profile" with extension "dat".
[[nodiscard]] SaveDialog profile_save_dialog(std::string_view base_name);
[[nodiscard]] OpenDialog profile_open_dialog();

} // namespace merovane::file_ops
