/*
 * Covers the step between editor messages and the work the application runs for them.
 * ends_file_dialog tells from a message whether an import is over, and the task functions turn a
 * requested task into something to run, or into nothing when there is no work.
 */
#include "gui/filter_editor/filter_editor_tasks.h"
#include "ui/executor.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

// Every message that ends an import, and only those, lets the application
// clear its file-dialog flag.
TEST(FilterEditorTasks, WhichMessagesEndAFileDialog) {
    using filter_import::ImportOutcome;
    const ImportOutcome none = base::Err(filter_import::import_error::NoFileChosen{});
    EXPECT_TRUE(
        ends_file_dialog(EqFiltersMessage(eq_filters::NewFilter{new_filter::Imported{none}})));
    EXPECT_TRUE(ends_file_dialog(
        EqFiltersMessage(eq_filters::NewFilter{new_filter::FilePicked{std::nullopt}})));
    // A chosen path does not end the import, as the file still has to be read. Imported does that
    // later.
    EXPECT_FALSE(ends_file_dialog(
        EqFiltersMessage(eq_filters::NewFilter{new_filter::FilePicked{"/x/a.txt"}})));
    EXPECT_FALSE(ends_file_dialog(EqFiltersMessage(eq_filters::NewFilter{new_filter::Import{}})));
    EXPECT_FALSE(ends_file_dialog(EqFiltersMessage(eq_filters::ChartViewChanged{})));

    // The FIR editor follows the same rule with its own message types.
    EXPECT_TRUE(ends_file_dialog(FirEditorMessage(fir::Imported{std::vector<double>{}})));
    EXPECT_TRUE(ends_file_dialog(FirEditorMessage(fir::FilePicked{std::nullopt})));
    EXPECT_FALSE(ends_file_dialog(FirEditorMessage(fir::FilePicked{"/x/a.bin"})));
    EXPECT_FALSE(ends_file_dialog(FirEditorMessage(fir::Import{})));
}

TEST(FilterEditorTasks, DialogsAndKeys) {
    const auto fir = fir_import_dialog();
    EXPECT_EQ(fir.title, "Select your FIR filter coefficients");
    ASSERT_EQ(fir.filters.size(), 1u);
    EXPECT_EQ(fir.filters[0].name, "Filter Coefficients");
    EXPECT_EQ(fir.filters[0].extensions, (std::vector<std::string>{"txt", "csv", "bin", "dbl"}));
    EXPECT_EQ(eq_import_dialog().title, "Select Biquads");
    // Neighbouring cards need different keys to be told apart.
    EXPECT_NE(eq_card_key(0), eq_card_key(1));
    // The second argument is the number of rows: with none there is nothing to snap to and the
    // task is empty. Picking a file does not depend on it.
    EXPECT_FALSE(eq_filters_task(eq_task::SnapFilterList{1, 1}, 3).is_none());
    EXPECT_TRUE(eq_filters_task(eq_task::SnapFilterList{1, 1}, 0).is_none());
    EXPECT_FALSE(eq_filters_task(eq_task::PickFile{}, 0).is_none());
    EXPECT_FALSE(fir_editor_task(fir_task::ReadFile{"/x"}).is_none());
    EXPECT_TRUE(fir_editor_task(std::monostate{}).is_none());
}

} // namespace
} // namespace merovane::filter_editor
