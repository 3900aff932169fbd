/*
 * Checks what the user is told after an import and how the import task reaches its result. The
 * task asks a dialog for a path, reads the file within a size cap, decodes it as UTF-8 and parses
 * it, and each step can end in its own error. Those errors become modal texts, some with a log
 * event, while a successful import becomes either a short toast or a report of what was skipped.
 * The report depends on the channel, because input channels take no crossovers.
 */
#include "base/log_capture.h"
#include "gui/filter_import/import_report.h"
#include "gui/filter_import/import_task.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace merovane::filter_import {
namespace {

// Every modal text checked below begins with this, so the cases spell out only what differs.
const std::string prefix = "There was an error importing your filters.\n\n";

TEST(ImportErrorModal, TextsPerError) {
    // Closing the dialog is a choice and not a fault, so no modal is shown.
    EXPECT_EQ(import_error_modal(import_error::NoFileChosen{}), std::nullopt);
    EXPECT_EQ(import_error_modal(import_error::NotUtf8{}),
              prefix + "Error parsing the file as valid UTF-8 text encoding.");
    EXPECT_EQ(import_error_modal(import_error::UnknownFormat{}),
              prefix + "Unable to identify the format of the given file.");
    EXPECT_EQ(import_error_modal(import_error::Rew{"Equaliser: Generic"}),
              prefix +
                  "Attempted to parse the file as EQ filter settings from REW, but an invalid "
                  "equaliser was found: \"Equaliser: Generic\".\n\nMake sure that you design your "
                  "filters specifying a \"Generic\" manufacturer and \"Extended\" model.");
}

TEST(ImportErrorModal, ReadFailureIsLoggedWithItsText) {
    // The capture has to exist before the call, or the event would be missed.
    base::ScopedLogCapture capture;
    // The system's reason, "Permission denied", is kept out of the text the user sees.
    EXPECT_EQ(import_error_modal(import_error::Read{"Permission denied"}),
              prefix + "Unable to read the filter file from disk");
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].level, base::Level::Warn);
    EXPECT_EQ(capture.events()[0].target, "merovane::modal::eq_editor::import_error");
    EXPECT_EQ(capture.events()[0].message,
              "unable to read filter selected EQ filters file from disk");
}

TEST(ImportReport, OutputAndInputChannelsOfTheSameFile) {
    // Two high-pass lines, one LP and three other filters.
    const std::vector<ImportException> exceptions{exception::ExtraHighPass{},
                                                  exception::UnsupportedType{"LP"}};
    // The second argument stands for a low pass and the third for a high pass, and the last one is
    // true for an output channel. Here the extra high pass is named as an exception because the
    // first was imported.
    auto output = build_import_report(3, false, true, exceptions, 0, true);
    EXPECT_EQ(output.summary,
              "3 EQ filters imported, along with a high pass filter into the Crossover Editor."
              "\n\nHowever, there were some exceptions:");
    EXPECT_EQ(output.lines,
              (std::vector<std::string>{
                  "• Only 1 high pass filter can be imported in a set of filters. Additional high "
                  "pass filters have been skipped.",
                  "• An unsupported filter of the type \"LP\" has been skipped."}));

    // On an input channel no crossover is imported, so a line about the one that was kept would be
    // wrong. The extra high pass is folded into a single skipped line, and it makes that line
    // plural: "High pass filters".
    auto input = build_import_report(3, false, true, exceptions, 0, false);
    EXPECT_EQ(input.summary, "3 EQ filters imported.\n\nHowever, there were some exceptions:");
    EXPECT_EQ(input.lines,
              (std::vector<std::string>{
                  "• High pass filters skipped - crossover filters are not compatible with input "
                  "channels.",
                  "• An unsupported filter of the type \"LP\" has been skipped."}));
}

TEST(ImportReport, CrossoverPhrasesAndPlurals) {
    // The closing sentence about exceptions is added even when the list is empty, so
    // needs_import_report has to tell beforehand whether there is something to report.
    EXPECT_EQ(build_import_report(1, true, true, {}, 0, true).summary,
              "1 EQ filter imported, along with high and low pass crossover filters into the "
              "Crossover Editor.\n\nHowever, there were some exceptions:");
    // Cutting at 60 characters ends the comparison right after "into the", which leaves the count
    // and the crossover phrase under test. Zero takes the plural.
    EXPECT_EQ(build_import_report(0, true, false, {}, 0, true).summary.substr(0, 60),
              "0 EQ filters imported, along with a low pass filter into the");
    EXPECT_EQ(build_import_report(2, true, true, {}, 0, false).lines,
              std::vector<std::string>{"• High and low pass filters skipped - crossover filters "
                                       "are not compatible with input channels."});
    // With one low pass and no extra one the line is singular, unlike the case above where both
    // kinds are skipped.
    EXPECT_EQ(build_import_report(2, true, false, {}, 0, false).lines,
              std::vector<std::string>{"• Low pass filter skipped - crossover filters are not "
                                       "compatible with input channels."});
    EXPECT_EQ(build_import_report(2, false, false, {}, 3, true).lines,
              std::vector<std::string>{"• 3 numbers after the last complete section of "
                                       "coefficients have been skipped."});
    EXPECT_EQ(import_success_toast(1), "1 EQ filter imported successfully");
    EXPECT_EQ(import_success_toast(0), "0 EQ filters imported successfully");
}

TEST(ImportReport, ACrossoverDroppedFromAnInputIsReported) {
    ImportedFilters imported;
    // A default crossover is enough, since its presence and not its settings decides whether a
    // report is needed.
    imported.high_pass = dsp::Crossover{};
    EXPECT_TRUE(needs_import_report(imported, false));
    EXPECT_FALSE(needs_import_report(imported, true));
    // The crossover is cleared first so that the left-over numbers alone must ask for the report,
    // even on an output channel.
    imported.high_pass.reset();
    imported.left_over_numbers = 2;
    EXPECT_TRUE(needs_import_report(imported, true));
}

// Scripted dialog answers over real files.
class OneAnswer final : public file_ops::FileDialogs {
public:
    explicit OneAnswer(std::optional<std::filesystem::path> answer) : answer_(std::move(answer)) {}
    std::optional<std::filesystem::path> save_file(const file_ops::SaveDialog&) override {
        // Importing has no need to save, so this answers as if the dialog had been cancelled.
        return std::nullopt;
    }
    std::optional<std::filesystem::path> open_file(const file_ops::OpenDialog& dialog) override {
        // Kept so that a test can check which dialog was shown; it stays empty if the task never
        // asks.
        asked = dialog;
        return answer_;
    }
    std::optional<file_ops::OpenDialog> asked;

private:
    std::optional<std::filesystem::path> answer_;
};

TEST(ImportTask, DialogReadAndDecode) {
    testing::TempFolder folder;
    file_ops::LocalFileStore files;
    const auto write = [&](const char* name, std::string_view content) {
        auto path = folder.path() / name;
        // Binary mode keeps the bytes and line ends as given. The unnamed stream closes at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };

    OneAnswer none(std::nullopt);
    EXPECT_EQ(import_filters(none, files, false).error(),
              FilterImportError(import_error::NoFileChosen{}));
    ASSERT_TRUE(none.asked);
    EXPECT_EQ(*none.asked, import_filters_dialog());
    EXPECT_EQ(none.asked->title, "Select Biquads");

    // The last byte is an accented letter in Latin-1, but in UTF-8 it opens a longer sequence that
    // never follows.
    OneAnswer not_utf8(write("latin1.txt", "Filter \xE9"));
    EXPECT_EQ(import_filters(not_utf8, files, false).error(),
              FilterImportError(import_error::NotUtf8{}));

    OneAnswer missing(folder.path() / "gone.txt");
    auto failed = import_filters(missing, files, false);
    ASSERT_FALSE(failed.has_value());
    // Only the kind of error is compared, because the system's wording differs between platforms.
    EXPECT_TRUE(std::holds_alternative<import_error::Read>(failed.error()));

    OneAnswer sigma(write("sigma.txt", "10\n0\n0\n0\n0\n"));
    auto parsed = import_filters(sigma, files, false);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed.value().eq_filters.size(), 1u);
}

TEST(ImportTask, AFileOverTheCapIsNeverReadWhole) {
    testing::TempFolder folder;
    file_ops::LocalFileStore files;
    const auto path = folder.path() / "huge.txt";
    {
        // The inner block closes the stream, so the whole length is on disk before the import
        // looks at it.
        std::ofstream out(path, std::ios::binary);
        out << "1\n";
        // Seeking past the end gives the file its length without writing the bytes between. The
        // two written after the gap make it max_eq_file_bytes + 10 + 2, the 12 over the cap that
        // the error must report.
        out.seekp(static_cast<std::streamoff>(max_eq_file_bytes) + 10);
        out << "0\n";
    }
    OneAnswer answer(path);
    auto result = import_filters(answer, files, false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              FilterImportError(import_error::TooLarge{max_eq_file_bytes + 12, max_eq_file_bytes}));
}

TEST(ImportErrorModal, ATooLargeFileIsSaidToBeSoAndItsSizeLogged) {
    base::ScopedLogCapture capture;
    EXPECT_EQ(import_error_modal(import_error::TooLarge{20000000, 16777216}),
              prefix + "The file is too large to be a filter file: it is 20000000 bytes long, and "
                       "at most 16777216 bytes are read.");
    // Counted before the second modal call below, so whatever that call may log does not matter
    // here.
    ASSERT_EQ(capture.events().size(), 1u);
    EXPECT_EQ(capture.events()[0].level, base::Level::Warn);
    // The numbers are logged as separate 64-bit fields, so the type matters to the comparison as
    // well as the value.
    EXPECT_EQ(capture.events()[0].fields,
              (std::vector<base::Field>{base::field("size", std::uint64_t{20000000}),
                                        base::field("limit", std::uint64_t{16777216})}));
    EXPECT_EQ(import_error_modal(import_error::TooManyFilters{289260, 64}),
              prefix + "The file holds 289260 EQ filters, more than the 64 that this channel can "
                       "hold.");
}

} // namespace
} // namespace merovane::filter_import
