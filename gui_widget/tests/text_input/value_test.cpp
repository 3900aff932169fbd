/*
 * Exercises Value, a text held as grapheme clusters, together with the TextCursor that its edits
 * update. Tables check splitting, word searches and deletion; insertion, which joins the new text
 * with its neighbours, is set against pasting, which keeps the clusters it is given. Positions and
 * lengths count clusters throughout, so an edit can change the bytes and leave the length alone.
 * The last tests compare the ASCII split with Qt's own finder and check that changing a copy
 * leaves its source intact.
 */
#include "../printers.h"
#include "gui_widget/text_input/text_cursor.h"
#include "gui_widget/text_input/value.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace value_tests {

namespace {

using gui_widget::TextCursor;
using gui_widget::Value;

// The length is the number of clusters, whatever the number of code points: the family row holds
// five code points and has length 1.
TEST(Value, SegmentsIntoExtendedGraphemeClusters) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t len;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ascii", "abc de", 6},
        {"combining acute", "e\u0301", 1},
        {"two combining marks", "a\u0301\u0323b", 2},
        {"CR LF", "\r\n", 1},
        {"flag", "\U0001F1E9\U0001F1EA", 1},
        {"two flags", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},
        {"family with ZWJ", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"thumb with skin tone", "\U0001F44D\U0001F3FD", 1},
        {"Hangul jamo syllable and precomposed", "\u1100\u1161\u11A8\uAC00", 2},
        {"variation selector", "\u2764\uFE0F", 1},
    };
    for (const auto& c : cases) {
        const Value v(c.text);
        EXPECT_EQ(v.len(), c.len) << c.name;
        // Splitting must lose no bytes, so joining the clusters again has to give back the input,
        // CR LF included.
        EXPECT_EQ(v.to_string(), c.text) << c.name;
    }
}

TEST(Value, SecureAndSelect) {
    EXPECT_EQ(Value("abc de").secure().to_string(), "\u2022\u2022\u2022\u2022\u2022\u2022");
    // Masking goes by cluster: e with its accent becomes one bullet and x another.
    EXPECT_EQ(Value("e\u0301x").secure().len(), 2u);
    // The end is cut to the length, so 2 to 99 gives the last two clusters. A range wholly past
    // the end, such as 7 to 9, gives an empty value.
    EXPECT_EQ(Value("abcd").select(2, 99).to_string(), "cd");
    EXPECT_EQ(Value("abcd").select(1, 3).to_string(), "bc");
    EXPECT_EQ(Value("abcd").select(7, 9).len(), 0u);
}

// Both searches pass over spaces. In "hello, world" the next end after 6 is 12, beyond the space
// and the word, and the previous start before 7 is 5, the comma. With no word left to find, the
// result is the end or the start of the text.
TEST(Value, WordPositions) {
    struct Case {
        const char* text;
        std::size_t from;
        std::size_t next_end;
        std::size_t previous_start;
    };
    const Case cases[] = {
        // "hello, world": hello | , | space | world.
        {"hello, world", 0, 5, 0},
        {"hello, world", 5, 6, 0},
        {"hello, world", 6, 12, 5},
        {"hello, world", 7, 12, 5},
        {"hello, world", 12, 12, 7},
        {"hello, world", 3, 5, 0},
        // A number with a decimal point is one word; "-" and "," are words.
        {"x 123.45 y", 2, 8, 0},
        {"x 123.45 y", 8, 10, 2},
        {"-12", 0, 1, 0},
        {"-12", 1, 3, 0},
        {"-12", 3, 3, 1},
        {"1,5", 1, 2, 0},
        // Only spaces: no word anywhere.
        {"   ", 0, 3, 0},
        {"   ", 2, 3, 0},
        // Clusters, not code points: é (e + acute) counts once.
        {"cafe\u0301 bar", 0, 4, 0},
        {"cafe\u0301 bar", 8, 8, 5},
    };
    for (const auto& c : cases) {
        const Value v(c.text);
        EXPECT_EQ(v.next_end_of_word(c.from), c.next_end) << c.text << " @" << c.from;
        EXPECT_EQ(v.previous_start_of_word(c.from), c.previous_start) << c.text << " @" << c.from;
    }
    // Position 99 is taken as 5, so the next end is 5 and the previous start is 3, where "cd"
    // begins.
    EXPECT_EQ(Value("ab cd").next_end_of_word(99), 5u) << "beyond the end acts at the end";
    EXPECT_EQ(Value("ab cd").previous_start_of_word(99), 3u);
}

// One edit: the text and cursor before it, and the text and cursor wanted afterwards.
struct EditCase {
    const char* name;
    const char* text;
    TextCursor cursor;
    const char* want_text;
    TextCursor want_cursor;
};

// The caret is worked out after the text has been split again, since the inserted characters may
// merge with what stands before them. Adding the byte count or a fixed one to the old position
// would put it too far right in the combining cases below.
TEST(Value, InsertSegmentsAgainAndPutsTheCaretAfterTheInsertedCluster) {
    const EditCase cases[] = {
        {"middle", "abc", TextCursor::index(2), "abxc", TextCursor::index(3)},
        {"replaces a selection", "abcdef", TextCursor::selection(3, 1), "aXdef",
         TextCursor::index(2)},
        {"past the end", "ab", TextCursor::index(9), "abx", TextCursor::index(3)},
    };
    for (const auto& c : cases) {
        Value v(c.text);
        TextCursor cur = c.cursor;
        // The row name chooses the inserted letter, so renaming the selection row also changes
        // what it inserts. There the reversed selection 3 to 1 removes "bc" and the caret lands at
        // 2, after the X.
        v.insert(cur, std::string_view(c.name) == "replaces a selection" ? "X" : "x");
        EXPECT_EQ(v.to_string(), c.want_text) << c.name;
        EXPECT_EQ(cur, c.want_cursor) << c.name;
    }
    // A combining acute after "cafe" joins the e: length stays 4.
    Value cafe("cafe");
    // Index 4 is the end of "cafe". After the insertion the last cluster is longer, but the end is
    // still 4.
    TextCursor at_end = TextCursor::index(4);
    cafe.insert(at_end, "\u0301");
    EXPECT_EQ(cafe.len(), 4u);
    EXPECT_EQ(cafe.clusters().back(), "e\u0301");
    EXPECT_EQ(at_end, TextCursor::index(4));
    // Mid-text the mark joins the cluster before it, and the caret stays
    // right after that cluster, not one further.
    Value mid("abc");
    TextCursor after_b = TextCursor::index(2);
    mid.insert(after_b, "\u0301");
    EXPECT_EQ(mid.len(), 3u);
    EXPECT_EQ(mid.clusters()[1], "b\u0301");
    EXPECT_EQ(after_b, TextCursor::index(2));
    // A second regional indicator completes a flag.
    Value flag("\U0001F1E9");
    // One regional indicator is a cluster by itself; the second merges into it, so both the length
    // and the caret remain 1.
    TextCursor end = TextCursor::index(1);
    flag.insert(end, "\U0001F1EA");
    EXPECT_EQ(flag.len(), 1u);
    EXPECT_EQ(end, TextCursor::index(1));
    // Several characters at once (a key text of more than one character).
    Value many("ad");
    // Two clusters go in at 1, so the caret moves to 3, between c and d.
    TextCursor one = TextCursor::index(1);
    many.insert(one, "bc");
    EXPECT_EQ(many.to_string(), "abcd");
    EXPECT_EQ(one, TextCursor::index(3));
}

// Pasting puts whole clusters in place without splitting the text again, and the caret moves by
// the number pasted: from 1 to 4 for "xyz".
TEST(Value, PasteKeepsClustersAsTheyAre) {
    Value v("ab");
    TextCursor c = TextCursor::index(1);
    v.paste(c, Value("xyz"));
    EXPECT_EQ(v.to_string(), "axyzb");
    EXPECT_EQ(c, TextCursor::index(4));

    Value sel("abcdef");
    // The selection covers "bcd"; it is removed first and the caret ends after the Z, at 1 + 1.
    TextCursor s = TextCursor::selection(1, 4);
    sel.paste(s, Value("Z"));
    EXPECT_EQ(sel.to_string(), "aZef");
    EXPECT_EQ(s, TextCursor::index(2));

    // A pasted combining mark stays a cluster of its own.
    Value e("e");
    // Insertion would have joined this mark to the e and left the length at 1; pasting gives 2 and
    // moves the caret past the mark.
    TextCursor end = TextCursor::index(1);
    e.paste(end, Value::from_clusters({"\u0301"}));
    EXPECT_EQ(e.len(), 2u);
    EXPECT_EQ(end, TextCursor::index(2));
}

// Backspace clamps a caret past the end and removes the last cluster: index 40 drops the f and
// becomes 5. Delete has nothing to remove there and leaves the cursor at 9, unclamped. Equal
// selection ends count as a caret, so 5 to 5 removes the e.
TEST(Value, BackspaceAndDelete) {
    struct Case {
        const char* name;
        bool backspace;
        TextCursor cursor;
        const char* want_text;
        TextCursor want_cursor;
    };
    const Case cases[] = {
        {"backspace at 0", true, TextCursor::index(0), "abcdef", TextCursor::index(0)},
        {"backspace", true, TextCursor::index(3), "abdef", TextCursor::index(2)},
        {"backspace selection", true, TextCursor::selection(4, 1), "aef", TextCursor::index(1)},
        {"backspace empty selection", true, TextCursor::selection(5, 5), "abcdf",
         TextCursor::index(4)},
        {"backspace beyond end", true, TextCursor::index(40), "abcde", TextCursor::index(5)},
        {"delete at end", false, TextCursor::index(6), "abcdef", TextCursor::index(6)},
        {"delete", false, TextCursor::index(2), "abdef", TextCursor::index(2)},
        {"delete selection", false, TextCursor::selection(1, 3), "adef", TextCursor::index(1)},
        {"delete beyond end", false, TextCursor::index(9), "abcdef", TextCursor::index(9)},
    };
    for (const auto& c : cases) {
        Value v("abcdef");
        TextCursor cur = c.cursor;
        if (c.backspace)
            v.backspace(cur);
        else
            v.delete_forward(cur);
        EXPECT_EQ(v.to_string(), c.want_text) << c.name;
        EXPECT_EQ(cur, c.want_cursor) << c.name;
    }
    Value emoji("a\U0001F44D\U0001F3FDb");
    // Index 2 follows the emoji, whose two code points form cluster 1.
    TextCursor c = TextCursor::index(2);
    emoji.backspace(c);
    EXPECT_EQ(emoji.to_string(), "ab") << "a whole cluster goes at once";
}

// Texts of printable ASCII alone are split without Qt's finder; the
// clusters must be those the finder gives, and CR LF still one cluster.
TEST(Value, AsciiTextSplitsAsTheGraphemeFinderSplitsIt) {
    std::string ascii;
    // Covers the 95 characters from the space to the tilde. Control characters stay out because CR
    // LF would form a pair.
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    // Writing the run twice also covers a tilde followed by a space.
    const QString text = QString::fromStdString(ascii + ascii);
    std::vector<std::string> expected;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    // The finder starts at 0, so its first answer ends the first cluster. The boundary at the end
    // of the text closes the last one before -1 stops the loop.
    while (finder.toNextBoundary() != -1) {
        expected.push_back(text.mid(previous, finder.position() - previous).toStdString());
        previous = finder.position();
    }
    EXPECT_EQ(Value(ascii + ascii).clusters(), expected);
    EXPECT_EQ(Value("a\r\nb").len(), 3u);
    EXPECT_EQ(Value("1.5e\u0301").len(), 4u) << "a combining mark after ASCII joins it";
    Value typed("12");
    TextCursor c = TextCursor::index(2);
    typed.insert(c, "\u0301");
    EXPECT_EQ(typed.len(), 2u);
    EXPECT_EQ(c, TextCursor::index(2));
}

// Copies share their clusters until one changes: every change of a copy,
// of each kind, leaves the value it was copied from as it was.
TEST(Value, ACopyChangesAloneAndComparesByText) {
    const Value original("abc");
    // Runs one change on a fresh copy. The closing inequality proves that the change did
    // something; without it an edit with no effect would pass as leaving the original alone.
    const auto changed_copy = [&](const char* name, auto change) {
        Value copy = original;
        EXPECT_EQ(copy, original) << name;
        change(copy);
        EXPECT_EQ(original.to_string(), "abc") << name;
        EXPECT_EQ(original.len(), 3u) << name;
        EXPECT_NE(copy, original) << name;
    };
    changed_copy("insert", [](Value& v) {
        TextCursor c = TextCursor::index(1);
        v.insert(c, "x");
    });
    changed_copy("paste", [](Value& v) {
        TextCursor c = TextCursor::index(3);
        v.paste(c, Value("yz"));
    });
    changed_copy("backspace", [](Value& v) {
        TextCursor c = TextCursor::index(2);
        v.backspace(c);
    });
    changed_copy("delete", [](Value& v) {
        TextCursor c = TextCursor::index(0);
        v.delete_forward(c);
    });
    changed_copy("selection replaced", [](Value& v) {
        TextCursor c = TextCursor::selection(0, 2);
        v.insert(c, "Q");
    });

    // Values made apart compare by their text; empty ones are equal however made.
    EXPECT_EQ(Value("abc"), original);
    // Equality must not depend on whether an empty value holds storage, so three ways of making
    // one are compared.
    EXPECT_EQ(Value(""), Value());
    EXPECT_EQ(Value::from_clusters({}), Value());
    EXPECT_NE(Value("ab"), original);

    // A value pasted into itself doubles.
    Value twice("ab");
    // The value is both the source and the target here, so the clusters to insert must survive the
    // change of the list they come from. The caret moves by the two pasted clusters, from 2 to 4.
    TextCursor end = TextCursor::index(2);
    twice.paste(end, twice);
    EXPECT_EQ(twice.to_string(), "abab");
    EXPECT_EQ(end, TextCursor::index(4));
}

} // namespace

} // namespace value_tests
