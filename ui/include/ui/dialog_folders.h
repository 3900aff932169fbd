// Where a file dialog opens: the folder last chosen from for the same kind
// of file, else the home folder. Users keep profiles, EQ exports and FIR
// coefficients in folders of their own, and a dialog that opened in the
// process's working folder would send them looking every time.
#pragma once

#include "ui/services.h"

#include <filesystem>
#include <map>
#include <string>

namespace ui {

// Remembers one folder per kind of file, for this run only. A kind is a
// dialog's list of filters, so a profile's export and its import share
// their folder and an EQ import keeps its own. Must be used on one thread.
class DialogFolders {
public:
    explicit DialogFolders(std::filesystem::path home);

    // The folder `request` opens in: its own when it names one, else the one
    // last remembered for its kind while that is still a folder, else home.
    [[nodiscard]] std::filesystem::path folder_for(const FileDialogRequest& request) const;

    // Records the user's answer: the chosen folder for a folder dialog, the
    // chosen file's folder otherwise.
    void remember(const FileDialogRequest& request, const std::filesystem::path& chosen);

private:
    std::filesystem::path home_;
    std::map<std::string, std::filesystem::path> last_;
};

} // namespace ui
