/*
 * Follows FIR coefficients from raw input to a committed filter. The first tests cover the
 * parsers: single numbers, the lenient editor text, and the stricter file forms, whether decoded
 * whole, in chunks or from disk. The fixture tests then send messages through fir_editor_update
 * and watch the editor, a linked partner channel, the dialog flag and the returned task. Picking
 * and reading a file are only described by tasks, so each test plays the outside world and sends
 * the follow-up message itself.
 */
#include "gui/filter_editor/fir_update.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using NumberKind = FirNumber::Kind;

// The whole text must be one number, so stray spaces, commas and hex prefixes are refused instead
// of being read up to the bad character. Range is judged against float: the largest is about
// 3.4028e38, so -3.5e38 is out of range though a double holds it. Underflow is no error, and
// 1e-400 reads as 0.
TEST(FirNumbers, Grammar) {
    struct Case {
        std::string_view text;
        NumberKind kind;
        double value;
    };
    const Case cases[] = {
        {"0.5", NumberKind::Value, 0.5},
        {"-1e-3", NumberKind::Value, -0.001},
        {"+2", NumberKind::Value, 2.0},
        {".5", NumberKind::Value, 0.5},
        {"5.", NumberKind::Value, 5.0},
        {"-.25E+1", NumberKind::Value, -2.5},
        {"1e5", NumberKind::Value, 1e5},
        {".", NumberKind::NotANumber, 0},
        {"", NumberKind::NotANumber, 0},
        {"1e", NumberKind::NotANumber, 0},
        {" 1", NumberKind::NotANumber, 0},
        {"1,5", NumberKind::NotANumber, 0},
        {"0x10", NumberKind::NotANumber, 0},
        {"1 000", NumberKind::NotANumber, 0},
        {"--1", NumberKind::NotANumber, 0},
        {"nan", NumberKind::NonFinite, 0},
        {"-INF", NumberKind::NonFinite, 0},
        {"Infinity", NumberKind::NonFinite, 0},
        // Beyond single precision the unit would run an infinity; the value
        // itself is finite.
        {"1e39", NumberKind::OutOfRange, 0},
        {"-3.5e38", NumberKind::OutOfRange, 0},
        {"1e400", NumberKind::OutOfRange, 0},
        {"1e-400", NumberKind::Value, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto n = read_fir_number(c.text);
        EXPECT_EQ(n.kind, c.kind);
        // The value column in the failing rows is a filler, so it is compared only when a number
        // is expected.
        if (c.kind == NumberKind::Value) {
            EXPECT_EQ(n.value, c.value);
        }
    }
}

// Blank lines, outer spaces, a prefix such as "b1=" and trailing commas are dropped before a line
// is read as a number. What remains must be exact: "1 ," loses its comma but keeps the space and
// fails, as does the space after the sign in "b1= 0.25". Failing lines are counted from 1.
TEST(FirEditorText, LenientLinesAndTheFirstFailingLine) {
    struct Case {
        std::string_view text;
        FirWorking working;
    };
    const Case cases[] = {
        {"0.5\n\nb1=0.25,\n  -1e-3  ", std::vector<double>{0.5, 0.25, -0.001}},
        {"", std::vector<double>{}},
        {"1\nb1= 0.25", FirErrorLine{2}},
        {"1\n2\nnan", FirErrorLine{3}},
        {"inf", FirErrorLine{1}},
        {"1 ,", FirErrorLine{1}},
        {"1,2", FirErrorLine{1}},
        {"1,,,\r\n2", std::vector<double>{1.0, 2.0}},
        {"1e39", FirErrorLine{1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_fir_editor_text(c.text), c.working);
    }
}

// Packs the values as the host lays them out in memory, four bytes each, to form the content of a
// .bin file. The doubles helper does the same with eight bytes for .dbl.
std::string floats(std::initializer_list<float> v) {
    std::string s(v.size() * 4, '\0');
    std::memcpy(s.data(), std::data(v), s.size());
    return s;
}
std::string doubles(std::initializer_list<double> v) {
    std::string s(v.size() * 8, '\0');
    std::memcpy(s.data(), std::data(v), s.size());
    return s;
}

// File text gets none of the editor's leniency: a blank line or a space beside a number makes the
// file unparseable. The extension picks the form regardless of case, and a name like ".bin" counts
// as having none, because a leading dot starts a file name, not an extension. BadLength carries
// the actual length and the element size, so 6 bytes of floats give 6 and 4.
TEST(FirFiles, FormsAndTheirRules) {
    using namespace fir_import;
    struct Case {
        std::string name;
        std::string content;
        FirImportOutcome outcome;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases{
        {"a.txt", "0.5\r\n-1\r\n", std::vector<double>{0.5, -1.0}},
        {"a.TXT", "0.5\n-1", std::vector<double>{0.5, -1.0}},
        // An empty text would clear the channel's filter under a success.
        {"a.txt", "", FirImportError(Empty{"a.txt"})},
        {"a.txt", "\n", FirImportError(Unparseable{"a.txt"})},
        {"a.txt", "1\n\n2", FirImportError(Unparseable{"a.txt"})},
        {"a.txt", "1 \n2", FirImportError(Unparseable{"a.txt"})},
        {"a.txt", "1\nnan", FirImportError(NonFinite{"a.txt"})},
        {"a.txt", "\xff\n", FirImportError(Unparseable{"a.txt"})},
        {"a.csv", "0.5,0.25", std::vector<double>{0.5, 0.25}},
        // One final line ending, as nearly every csv has; none other.
        {"a.csv", "0.5,0.25\n", std::vector<double>{0.5, 0.25}},
        {"a.csv", "0.5,0.25\r\n", std::vector<double>{0.5, 0.25}},
        {"a.csv", "0.5,0.25\n\n", FirImportError(Unparseable{"a.csv"})},
        {"a.csv", "0.5\n,0.25", FirImportError(Unparseable{"a.csv"})},
        {"a.csv", "\n", FirImportError(Unparseable{"a.csv"})},
        {"a.csv", "0.5,", FirImportError(Unparseable{"a.csv"})},
        {"a.csv", "", FirImportError(Unparseable{"a.csv"})},
        {"a.csv", "1e39", FirImportError(OutOfRange{"a.csv"})},
        {"a.csv", "1,-inf", FirImportError(NonFinite{"a.csv"})},
        {"a.bin", floats({0.5f, -2.0f}), std::vector<double>{0.5, -2.0}},
        {"a.bin", std::string(6, '\0'), FirImportError(BadLength{"a.bin", 6, 4})},
        {"a.bin", floats({1.0f, static_cast<float>(inf)}), FirImportError(NonFinite{"a.bin"})},
        {"a.dbl", "", std::vector<double>{}},
        {"a.dbl", doubles({0.125, 3.0}), std::vector<double>{0.125, 3.0}},
        {"a.dbl", std::string(12, '\0'), FirImportError(BadLength{"a.dbl", 12, 8})},
        {"a.dbl", doubles({1e39}), FirImportError(OutOfRange{"a.dbl"})},
        {"a.dbl", doubles({0.5, -inf}), FirImportError(NonFinite{"a.dbl"})},
        {"a.text", "1", FirImportError(UnknownExtension{"a.text"})},
        {"noext", "1", FirImportError(UnknownExtension{"noext"})},
        {".bin", "", FirImportError(UnknownExtension{".bin"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.content.size()));
        EXPECT_EQ(decode_fir_file(c.name, c.content), c.outcome);
    }
}

// The messages show just the file name, not its directory, and group digits by thousands. The byte
// 0xFF cannot occur in UTF-8, so it is replaced by U+FFFD, whose encoding is EF BF BD. Choosing no
// file yields no text at all, which lets a cancelled dialog pass silently.
TEST(FirFiles, ErrorTexts) {
    using namespace fir_import;
    struct Case {
        FirImportError error;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {NoFileChosen{}, std::nullopt},
        {Read{std::make_shared<const std::string>("denied")},
         "Unable to read the selected file from disk"},
        {UnknownExtension{"/x/y/f.text"},
         "\"f.text\" has an unrecognised file extension - expected one of .txt, .csv, .bin or "
         ".dbl"},
        {BadLength{"/x/f.bin", 6, 4}, "\"f.bin\" is 6 bytes long, which isn't a multiple of 4"},
        {NonFinite{"f.dbl"}, "\"f.dbl\" contains a non-finite coefficient (NaN or infinity)"},
        {Unparseable{"f.csv"}, "\"f.csv\" couldn't be parsed as a list of numbers"},
        {Unparseable{"f\xff.csv"}, "\"f\xEF\xBF\xBD.csv\" couldn't be parsed as a list of numbers"},
        {TooLarge{"/x/f.bin", 70000000, 67108864},
         "\"f.bin\" is 70,000,000 bytes long, more than the 67,108,864 bytes a coefficient file "
         "may hold"},
        {TooManyTaps{"f.txt", 16777216, 36864}, "\"f.txt\" holds 16,777,216 coefficients, more "
                                                "than the 36,864 taps this channel can hold"},
        {TooManyTaps{"f.txt", 40000, 36864},
         "\"f.txt\" holds 40,000 coefficients, more than the 36,864 taps this channel can hold"},
        {OutOfRange{"f.csv"}, "\"f.csv\" contains a coefficient too large for single precision"},
        {Empty{"f.txt"}, "\"f.txt\" holds no coefficients"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fir_import_error_text(c.error), c.text);
}

TEST(FirFiles, ReadingIsCappedAndTooLargeIsSaidSo) {
    // The process id keeps test runs that overlap on one machine out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("merovane_fir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto small = dir / "small.txt";
    std::ofstream(small) << "0.5\n0.25\n";
    EXPECT_EQ(read_fir_file(small), FirImportOutcome(std::vector<double>{0.5, 0.25}));

    const auto big = dir / "big.bin";
    // resize_file needs an existing file, so the left side of the comma creates it and the right
    // side yields its path. The 4 extra bytes keep the length a multiple of the float size,
    // leaving the cap as the one rule broken.
    std::filesystem::resize_file((std::ofstream(big), big), max_fir_file_bytes + 4);
    EXPECT_EQ(read_fir_file(big), FirImportOutcome(FirImportError(fir_import::TooLarge{
                                      big, max_fir_file_bytes + 4, max_fir_file_bytes})));

    // The extension is judged before anything is read: a film is no read
    // failure, and a missing film is not looked for.
    const auto film = dir / "movie.mkv";
    std::filesystem::resize_file((std::ofstream(film), film), max_fir_file_bytes + 4);
    EXPECT_EQ(read_fir_file(film),
              FirImportOutcome(FirImportError(fir_import::UnknownExtension{film})));
    EXPECT_EQ(read_fir_file(dir / "gone.mkv"),
              FirImportOutcome(FirImportError(fir_import::UnknownExtension{dir / "gone.mkv"})));

    // The extension is a known one here, so the reader does try to open the file, and the failure
    // comes back as Read. Just the kind of error is checked, not the detail it carries.
    const auto missing = read_fir_file(dir / "missing.txt");
    EXPECT_TRUE(std::holds_alternative<fir_import::Read>(std::get<FirImportError>(missing)));
    // A failed EXPECT does not leave the test, so the directory is still removed. An ASSERT above
    // would return early and leave it behind.
    std::filesystem::remove_all(dir);
}

// The limit itself is accepted and one more is refused. The error reports the full number in the
// file, not the point where the limit was passed: the full list plus "1\n2\n3" gives the limit
// plus 3. The decoder therefore has to keep counting after it has more values than it may return.
TEST(FirFiles, MoreCoefficientsThanAnyChannelHoldsAreRefusedWithTheirCount) {
    using namespace fir_import;
    std::string lines;
    std::string commas;
    for (std::size_t i = 0; i < max_imported_taps; ++i) {
        lines += "0.5\n";
        commas += i == 0 ? "0.5" : ",0.5";
    }
    // Zero bytes are the encoding of 0.0 in both widths, so these strings are valid files of
    // exactly the allowed number of taps.
    const std::string floats_full(max_imported_taps * 4, '\0');
    const std::string doubles_full(max_imported_taps * 8, '\0');
    struct Case {
        std::string name;
        std::string content;
        FirImportOutcome outcome;
    };
    const std::vector<Case> cases{
        {"full.txt", lines, std::vector<double>(max_imported_taps, 0.5)},
        {"over.txt", lines + "1\n2\n3",
         FirImportError(TooManyTaps{"over.txt", max_imported_taps + 3, max_imported_taps})},
        {"full.csv", commas, std::vector<double>(max_imported_taps, 0.5)},
        {"over.csv", commas + ",1,2",
         FirImportError(TooManyTaps{"over.csv", max_imported_taps + 2, max_imported_taps})},
        {"full.bin", floats_full, std::vector<double>(max_imported_taps, 0.0)},
        {"over.bin", floats_full + floats({1.0f}),
         FirImportError(TooManyTaps{"over.bin", max_imported_taps + 1, max_imported_taps})},
        {"over.dbl", doubles_full + doubles({1.0}),
         FirImportError(TooManyTaps{"over.dbl", max_imported_taps + 1, max_imported_taps})},
        // A file that fails early says why, however long it is.
        {"feeds.txt", std::string(max_imported_taps * 2, '\n'),
         FirImportError(Unparseable{"feeds.txt"})},
        {"commas.csv", std::string(max_imported_taps * 2, ','),
         FirImportError(Unparseable{"commas.csv"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_fir_file(c.name, c.content), c.outcome);
    }
}

// What the decoder makes of `content` handed on in chunks of `size` bytes.
FirImportOutcome decode_in_chunks(const std::string& name, std::string_view content,
                                  std::size_t size) {
    // The form is dereferenced unchecked, so callers must pass a name whose extension has a form,
    // here .txt or .csv.
    FirTextDecoder decoder(name, *fir_file_form(name));
    for (std::size_t at = 0; at < content.size(); at += size)
        if (!decoder.push(content.substr(at, size)))
            break;
    // A push that returns false means the outcome is settled, so the remaining content can be
    // skipped. Empty content is never pushed at all, which leaves finish to judge it.
    return decoder.finish();
}

// Chunk borders must not influence the outcome. Single-byte chunks separate the two characters of
// a line ending and the three bytes of the UTF-8 sequence E2 82 AC, so the decoder has to carry
// unfinished pieces from one push to the next. The long texts also make it keep its count across
// many pushes.
TEST(FirFiles, TextReadInChunksDecodesAsTheWholeText) {
    using namespace fir_import;
    std::string lines;
    std::string commas;
    for (std::size_t i = 0; i < max_imported_taps; ++i) {
        lines += "0.5\r\n";
        commas += i == 0 ? "0.5" : ",0.5";
    }
    const std::vector<std::pair<std::string, std::string>> files{
        {"a.txt", "0.5\r\n-1\r\n"},
        {"a.txt", "0.5\n-1"},
        {"a.txt", "0.5\n-1\r"},
        {"a.txt", ""},
        {"a.txt", "\n"},
        {"a.txt", "1\n\n2"},
        {"a.txt", "1\nnan\n\xff"},
        {"a.txt", "1\n\xe2\x82\xac\n"},
        {"a.csv", "0.5,0.25\r\n"},
        {"a.csv", "0.5,0.25\n\n"},
        {"a.csv", "0.5\n,0.25"},
        {"a.csv", "0.5,"},
        {"a.csv", ""},
        {"a.csv", "1,1e39"},
        {"over.txt", lines + "1\n2\n3"},
        {"over.txt", lines + "1\n2\n"},
        {"over.txt", lines + "1"},
        {"over.csv", commas + ",1,2\n"},
        {"over.csv", commas + ",1"},
    };
    for (const auto& [name, content] : files) {
        // The expected outcome comes from the decoder itself, so the loop proves agreement between
        // chunked and whole input, not that either is right. The fixed expectations after the loop
        // pin down the counts.
        const auto whole = decode_fir_file(name, content);
        for (const std::size_t size : {1, 2, 3, 5, 4096}) {
            SCOPED_TRACE(name + " " + std::to_string(content.size()) + " in chunks of " +
                         std::to_string(size));
            EXPECT_EQ(decode_in_chunks(name, content, size), whole);
        }
    }
    // The counts above are those of the whole text.
    EXPECT_EQ(decode_fir_file("over.txt", lines + "1\n2\n"),
              FirImportOutcome(FirImportError(
                  TooManyTaps{"over.txt", max_imported_taps + 2, max_imported_taps})));
    // A last number without a line ending still counts, while the ending after the final "2" above
    // adds nothing: one extra here, two there.
    EXPECT_EQ(decode_fir_file("over.txt", lines + "1"),
              FirImportOutcome(FirImportError(
                  TooManyTaps{"over.txt", max_imported_taps + 1, max_imported_taps})));
}

TEST(FirFiles, APieceLongerThanAnyNumberNeedsIsRefusedUngathered) {
    using namespace fir_import;
    // Two characters of "0.", then the limit minus 3 zeros, then the "5" add up to exactly the
    // limit. The value is too small for a double and reads as 0.0. Separators and line endings do
    // not count towards the length, as the two accepted files show.
    const std::string longest = "0." + std::string(max_fir_text_piece - 3, '0') + "5";
    ASSERT_EQ(longest.size(), max_fir_text_piece);
    EXPECT_EQ(decode_fir_file("a.txt", longest + "\r\n" + longest),
              FirImportOutcome(std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(decode_fir_file("a.csv", longest + "," + longest + "\r\n"),
              FirImportOutcome(std::vector<double>{0.0, 0.0}));
    for (const std::string name : {"a.txt", "a.csv"}) {
        SCOPED_TRACE(name);
        // One more zero would not alter the value, so it is the length alone that gets this text
        // refused.
        EXPECT_EQ(decode_fir_file(name, longest + "0"),
                  FirImportOutcome(FirImportError(Unparseable{name})));
        // A digit-only piece of megabytes: settled by its first chunks.
        FirTextDecoder decoder(name, *fir_file_form(name));
        const std::string digits(4096, '1');
        std::size_t pushed = 0;
        // The bound of 1000 ends the loop even if the decoder kept accepting, so a regression
        // fails the check below instead of hanging the test.
        while (pushed < 1000 && decoder.push(digits))
            ++pushed;
        // Zero counted pushes means the very first chunk was turned down: its 4096 digits already
        // exceed the allowed piece length.
        EXPECT_LT(pushed, 1u);
        EXPECT_EQ(decoder.finish(), FirImportOutcome(FirImportError(Unparseable{name})));
    }
}

TEST(FirFiles, FilesAreDecodedAsTheyAreReadAndBinaryOnesJudgedByTheirSize) {
    using namespace fir_import;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("merovane_fir_sizes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Numbers across the reader's chunks: one long text file decodes whole.
    std::string lines;
    // Each line is 18 bytes, so numbers are likely to straddle the reader's chunk borders. The
    // values are compared exactly, and a number cut in two or rounded to float on the way would
    // differ.
    std::vector<double> values;
    for (std::size_t i = 0; i < max_imported_taps; ++i) {
        lines += "0.123456789012345\n";
        values.push_back(0.123456789012345);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(dir / "long.txt") << lines;
    EXPECT_EQ(read_fir_file(dir / "long.txt"), FirImportOutcome(values));
    std::ofstream(dir / "over.txt") << lines << "1\n2";
    EXPECT_EQ(read_fir_file(dir / "over.txt"),
              FirImportOutcome(FirImportError(
                  TooManyTaps{dir / "over.txt", max_imported_taps + 2, max_imported_taps})));

    // Binary files of sizes no channel takes (sparse, so nothing is written).
    struct Case {
        std::string name;
        std::uintmax_t size;
        FirImportError error;
    };
    const std::uintmax_t cap = max_fir_file_bytes;
    // The rows fix the order of the size checks: the byte cap first, then the element size, then
    // the tap count. One byte under the cap is far too many taps but is reported as BadLength,
    // since it holds no whole number of floats. Half a double past the tap limit is likewise
    // BadLength, and 8 bytes over the cap is TooLarge although it divides evenly.
    const std::vector<Case> cases{
        {"over.bin", max_imported_taps * 4 + 4,
         TooManyTaps{dir / "over.bin", max_imported_taps + 1, max_imported_taps}},
        {"cap.bin", cap, TooManyTaps{dir / "cap.bin", cap / 4, max_imported_taps}},
        {"cap.dbl", cap, TooManyTaps{dir / "cap.dbl", cap / 8, max_imported_taps}},
        {"odd.bin", cap - 1, BadLength{dir / "odd.bin", cap - 1, 4}},
        {"odd.dbl", max_imported_taps * 8 + 4,
         BadLength{dir / "odd.dbl", max_imported_taps * 8 + 4, 8}},
        {"huge.dbl", cap + 8, TooLarge{dir / "huge.dbl", cap + 8, cap}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        std::filesystem::resize_file((std::ofstream(path), path), c.size);
        EXPECT_EQ(read_fir_file(path), FirImportOutcome(c.error));
    }
    std::filesystem::remove_all(dir);
}

// Holds one channel's editor, a second to act as its partner, and the context the update function
// works with. The link starts as null, so a change stays in the one editor until a test points
// context.linked at the partner. The two start with different taps, which makes a copy visible.
struct FirUpdate : ::testing::Test {
    FirEditor editor = fir_editor_from({{0.5f, 0.25f}, true});
    FirEditor partner = fir_editor_from({{1.0f}, true});
    bool dialog_open = false;
    std::uint8_t next = 0;
    // The context refers to dialog_open rather than copying it, so tests can set the flag and also
    // read what an update did to it. The lambda numbers toasts 1, 2, 3 in the first byte, giving
    // the few made in a test distinct ids.
    FirEditorContext context{nullptr, dialog_open, [this] {
                                 app::ToastId id{};
                                 id[0] = ++next;
                                 return id;
                             }};
    // Tests that care about the follow-up work read the task from the returned update; the others
    // look at the editors afterwards.
    FirEditorUpdate send(FirEditorMessage m) {
        return fir_editor_update(editor, std::move(m), context);
    }
};

// Even with a partner linked, typing reaches neither the committed list nor the partner. The
// second argument of fir_can_apply is the channel's tap limit: three readable taps pass with 3 and
// fail with 2.
TEST_F(FirUpdate, TypingChangesOnlyTheTextAndWorkingCopy) {
    context.linked = &partner;
    const auto committed = editor.committed;
    send(fir::Edit{"1\n2\n3"});
    EXPECT_EQ(editor.working, FirWorking(std::vector<double>{1, 2, 3}));
    EXPECT_EQ(editor.committed, committed);
    EXPECT_EQ(partner.text, "1.0");
    EXPECT_TRUE(fir_can_apply(editor, 3));
    EXPECT_FALSE(fir_can_apply(editor, 2));
    send(fir::Edit{"1\nb1= 2"});
    EXPECT_EQ(editor.working, FirWorking(FirErrorLine{2}));
    EXPECT_FALSE(fir_can_apply(editor, 100));
    // Sending Apply while the text is unreadable must be harmless, because the message can arrive
    // whatever fir_can_apply says. The same pointer afterwards shows that nothing was committed.
    send(fir::Apply{});
    EXPECT_EQ(editor.committed, committed);
}

TEST_F(FirUpdate, CommittedChangesAreCopiedToTheLinkedChannel) {
    context.linked = &partner;
    send(fir::Edit{" 0.75 ,"});
    EXPECT_FALSE(fir_can_apply(editor, 100)); // "0.75 ," keeps its space: unreadable
    send(fir::Edit{"0.75,\n1e-1"});
    EXPECT_TRUE(fir_can_apply(editor, 100));
    send(fir::Apply{});
    EXPECT_EQ(*editor.committed, (std::vector<double>{0.75, 0.1}));
    // Applying rewrites the text in canonical form, so the comma disappears and 1e-1 becomes 0.1.
    // The partner receives the same shared list and the same text.
    EXPECT_EQ(editor.text, "0.75\n0.1");
    EXPECT_EQ(partner.committed, editor.committed);
    EXPECT_EQ(partner.text, "0.75\n0.1");
    EXPECT_FALSE(fir_can_apply(editor, 100)); // nothing left to apply

    // The switch commits at once, with no Apply in between, and is passed to the partner as well.
    send(fir::SetEnabled{false});
    EXPECT_FALSE(partner.committed_enabled);
    send(fir::Clear{});
    EXPECT_TRUE(editor.committed->empty());
    EXPECT_TRUE(partner.committed->empty());
    EXPECT_EQ(editor.text, "");
    EXPECT_FALSE(editor.committed_enabled); // the switch stays as it was
    EXPECT_TRUE(fir_can_undo(editor));
    // Undo goes back to this editor's stored filter and copies that to the partner, which ends up
    // with 0.5 and 0.25 rather than its own stored 1.0. The partner's stored filter stays
    // untouched, so it still knows what it would return to.
    send(fir::UndoChanges{});
    EXPECT_EQ(*editor.committed, (std::vector<double>{0.5, 0.25}));
    EXPECT_TRUE(editor.committed_enabled);
    EXPECT_EQ(partner.committed, editor.committed);
    EXPECT_EQ(partner.stored.taps, std::vector<float>{1.0f});
    EXPECT_FALSE(fir_can_undo(editor));
    // Typed text counts as something to undo even before it is applied.
    send(fir::Edit{"0.5"});
    EXPECT_TRUE(fir_can_undo(editor));
}

// A file longer than any channel takes is refused naming this channel's
// taps, the count the pane shows beside it, never the largest channel's.
TEST_F(FirUpdate, ATooLongFileIsRefusedNamingThisChannelsTaps) {
    context.max_taps = 4096;
    send(fir::Import{});
    // The decoder knows only the limit shared by all channels, 36,864. The update substitutes the
    // channel's 4,096 in the message but keeps the file's own count of 36,865.
    send(fir::Imported{FirImportError(
        fir_import::TooManyTaps{"/x/long.txt", max_imported_taps + 1, max_imported_taps})});
    ASSERT_EQ(editor.toasts.size(), 1u);
    EXPECT_EQ(editor.toasts[0].text,
              "\"long.txt\" holds 36,865 coefficients, more than the 4,096 taps this channel "
              "can hold");
    EXPECT_EQ(*editor.committed, (std::vector<double>{0.5, 0.25}))
        << "the channel keeps its filter";
}

// The flag covers the whole import, not just the dialog: it is set by Import, stays set while the
// picked file is read, and is cleared by the outcome. A second Import meanwhile returns an empty
// task, so no second dialog opens.
TEST_F(FirUpdate, ImportRunsOneDialogAtATimeAndEveryOutcomeClearsTheFlag) {
    EXPECT_EQ(send(fir::Import{}).task, FirEditorTask(fir_task::PickFile{}));
    EXPECT_TRUE(dialog_open);
    EXPECT_EQ(send(fir::Import{}).task, FirEditorTask{});
    EXPECT_EQ(send(fir::FilePicked{"/tmp/f.txt"}).task,
              FirEditorTask(fir_task::ReadFile{"/tmp/f.txt"}));
    EXPECT_TRUE(dialog_open); // still reading
    send(fir::Imported{FirImportError(fir_import::Unparseable{"/tmp/f.txt"})});
    EXPECT_FALSE(dialog_open);
    ASSERT_EQ(editor.toasts.size(), 1u);
    EXPECT_EQ(editor.toasts[0].text, "\"f.txt\" couldn't be parsed as a list of numbers");
    EXPECT_EQ(*editor.committed, (std::vector<double>{0.5, 0.25}));

    send(fir::Import{});
    // A cancelled pick must clear the flag too, or no later import could start. It adds no toast,
    // so the count stays at the one from the failed file.
    send(fir::FilePicked{std::nullopt});
    EXPECT_FALSE(dialog_open);
    EXPECT_EQ(editor.toasts.size(), 1u);
}

// An empty list is a valid import and is committed like any other, with the switch left off as it
// was. The filter is copied to the partner but the toast is not, so the news appears once, on the
// channel that did the import.
TEST_F(FirUpdate, ASuccessfulImportCommitsAndIsCopied) {
    context.linked = &partner;
    editor.committed_enabled = false;
    // Setting the flag by hand stands in for the Import and FilePicked messages that normally come
    // first.
    dialog_open = true;
    send(fir::Imported{std::vector<double>{}});
    EXPECT_FALSE(dialog_open);
    EXPECT_TRUE(editor.committed->empty());
    EXPECT_FALSE(editor.committed_enabled);
    EXPECT_EQ(editor.toasts.back().text, "New FIR filter imported and applied");
    EXPECT_TRUE(partner.committed->empty());
    EXPECT_TRUE(partner.toasts.empty());
    send(fir::DismissToast{editor.toasts.back().id});
    EXPECT_TRUE(editor.toasts.empty());
}

} // namespace
} // namespace merovane::filter_editor
