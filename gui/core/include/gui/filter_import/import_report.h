// What the EQ editor shows after an import: the error dialog text and the
// report of what was skipped. Pure; any thread.
#pragma once

#include "gui/filter_import/filter_file.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merovane::filter_import {

// A summary line and one bulleted line per skipped item.
struct ImportReport {
    std::string summary;
    std::vector<std::string> lines;
    friend bool operator==(const ImportReport&, const ImportReport&) = default;
};

// The EQ editor's pending notice: none, an error text, or a report.
namespace notice {
struct Error {
    std::string text;
    friend bool operator==(const Error&, const Error&) = default;
};
} // namespace notice
using ImportNotice = std::variant<std::monostate, notice::Error, ImportReport>;

// The dialog text of a failed import; none for `NoFileChosen`, which is
// silent. Logs the warning of a failed read.
[[nodiscard]] std::optional<std::string> import_error_modal(const FilterImportError& error);

// The report of an import that skipped something. `is_output`: the channel
// is an output, which takes crossovers.
[[nodiscard]] ImportReport build_import_report(std::size_t count, bool low_pass, bool high_pass,
                                               const std::vector<ImportException>& exceptions,
                                               std::size_t left_over_numbers, bool is_output);

// Whether the imported set needs the report rather than the success toast:
// something was skipped, or an input channel got crossovers it cannot hold.
[[nodiscard]] bool needs_import_report(const ImportedFilters& imported, bool is_output);

// "3 EQ filters imported successfully" ("1 EQ filter", "0 EQ filters").
[[nodiscard]] std::string import_success_toast(std::size_t count);

// The toast pushed when an output import brought at least one crossover.
inline constexpr std::string_view crossover_imported_toast = "New crossover imported successfully";

} // namespace merovane::filter_import
