// What the import benchmarks share: a file dialog that answers with the one
// file chosen, and the header of a Room EQ filter file.
#pragma once

#include "gui/file_ops/file_dialogs.h"

#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace merovane::bench_files {

// The dialog's answer: the file chosen, to open; nothing to save.
class ChosenFile final : public file_ops::FileDialogs {
public:
    explicit ChosenFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::optional<std::filesystem::path> save_file(const file_ops::SaveDialog&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> open_file(const file_ops::OpenDialog&) override {
        return path_;
    }

private:
    std::filesystem::path path_;
};

// The lines a Room EQ filter file opens with, before its filters.
[[nodiscard]] inline std::string rew_header(std::string_view equaliser = "Equaliser: Extended") {
    return fmt::format("Filter Settings file\n\nRoom EQ V5.20\nDated: today\n\nNotes:\n\n{}\n"
                       "Average 1\n",
                       equaliser);
}

} // namespace merovane::bench_files
