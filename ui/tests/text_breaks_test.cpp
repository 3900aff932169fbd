// Where a wrapped text breaks its lines, read from what its widget paints:
// words that fit a line go whole to the next one, whatever marks they hold
// ("S/PDIF", "lock-loss"); only a run longer than the whole line breaks
// inside, where a reader expects it (after "/", "-", "_", "@", before "."),
// and between any two letters only where none of those fits. Nothing is
// lost and no line reaches past the text's edge.
#include "ui/testing/mount.h"
#include "ui/testing/painted_lines.h"

#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace text_breaks {
namespace {

enum class Msg { None };
using E = ui::Elements<Msg>;

ui::Element<Msg> text_in(const std::string& text, double width) {
    return E::column({E::text(text).wrap().width(ui::Length::fill()).key("text")})
        .width(ui::Length::fixed(width));
}

// As a long notice stands: in a scroll area that lays it at its view's width.
ui::Element<Msg> text_scrolled(const std::string& text, double width) {
    return E::container(E::scrollable(E::text(text).wrap().width(ui::Length::fill()).key("text"))
                            .vertical()
                            .width(ui::Length::fill())
                            .height(ui::Length::fill()))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(760));
}

struct Shown {
    QString text;
    std::vector<QString> lines; // as painted, top to bottom
    int right_edge = 0;         // the furthest any line reaches, in the label
    int room = 0;               // the label's width for its lines
    QFontMetrics metrics{QFont()};
};

Shown shown(ui::testing::Mount& mount) {
    auto* label = mount.widget<QLabel>("text");
    EXPECT_NE(label, nullptr);
    if (!label)
        return {};
    Shown s{label->text(), ui::testing::painted_lines(mount.window(), *label), 0,
            label->contentsRect().width(), QFontMetrics(label->font())};
    const QPoint at = label->mapTo(&mount.window(), QPoint(0, 0));
    for (const auto& t : ui::testing::painted_texts(mount.window()))
        if (t.widget == label)
            s.right_edge = std::max(s.right_edge, t.drawn.right() + 1 - at.x());
    return s;
}

// A reader expects a long run broken after "/", "-", "_" or "@", before
// ".", or between two marks of punctuation.
bool expected_place(const ui::testing::RunBreak& b) {
    const QChar before = b.run[b.at - 1];
    const QChar after = b.run[b.at];
    const auto mark = [](QChar c) { return c.isPunct() || c.isSymbol(); };
    return QString("/-_@").contains(before) || after == u'.' || (mark(before) && mark(after));
}

QString joined(const std::vector<QString>& lines) {
    QString all;
    for (const QString& l : lines)
        all += l;
    return all;
}

TEST(TextBreaks, WordsThatFitALineGoWholeToTheNextAtEveryWidth) {
    const std::string text = "104 bytes, with the UART Rx counters and S/PDIF lock-loss counter "
                             "read back at 10 Hz over the bus.";
    for (int width = 60; width <= 420; width += 3) {
        SCOPED_TRACE(width);
        ui::testing::Mount mount(ui::ScreenSize{600, 800});
        mount.show(text_in(text, width));
        const Shown s = shown(mount);
        ASSERT_GE(s.lines.size(), 1U);
        EXPECT_EQ(joined(s.lines).remove(QChar(u' ')).toStdString(),
                  QString::fromStdString(text).remove(QChar(u' ')).toStdString());
        for (const auto& b : ui::testing::breaks_inside_runs(s.text, s.lines))
            if (s.metrics.horizontalAdvance(b.run) <= s.room)
                ADD_FAILURE() << "\"" << b.shown().toStdString()
                              << "\" is broken though it fits a line";
    }
}

TEST(TextBreaks, ARunLongerThanItsLineBreaksWhereAReaderExpectsAndStaysInside) {
    struct Case {
        const char* name;
        std::string text;
        bool letters_only; // no place a reader expects: any two letters, and
                           // only in a scroll area, elsewhere it keeps its width
    };
    const std::vector<Case> cases{
        {"a web address", "See https://www.example.org/licenses/some_long-path/notice.txt here.",
         false},
        {"a mail address", "Please contact us at support.team@velmora-audio.example today.", false},
        {"a row of dashes",
         "Notices\n----------------------------------------------------------"
         "--------------------------------\nEnd",
         false},
        {"a paragraph ending in an address",
         "Merovane is built on the open-source packages listed below, each with its licence "
         "identifier. The full text of every licence follows, grouped by licence, at "
         "https://www.example.org/licenses/notices.txt",
         false},
        {"one long word", "Pneumonoultramicroscopicsilicovolcanoconiosisandmoreletters still.",
         true},
    };
    for (const Case& c : cases)
        for (const int width : {90, 130, 170})
            for (const bool scrolled : {true, false}) {
                if (c.letters_only && !scrolled)
                    continue;
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width) +
                             (scrolled ? " in a scroll area" : ""));
                ui::testing::Mount mount(ui::ScreenSize{600, 800});
                mount.show(scrolled ? text_scrolled(c.text, width) : text_in(c.text, width));
                const Shown s = shown(mount);
                QString all = QString::fromStdString(c.text);
                all.replace('\n', "");
                EXPECT_EQ(joined(s.lines).remove(QChar(u' ')).toStdString(),
                          all.remove(QChar(u' ')).toStdString());
                EXPECT_LE(s.right_edge, s.room + 1) << "a line runs past the text's edge";
                const auto breaks = ui::testing::breaks_inside_runs(s.text, s.lines);
                EXPECT_FALSE(breaks.empty());
                for (const auto& b : breaks) {
                    EXPECT_GT(s.metrics.horizontalAdvance(b.run), s.room)
                        << "\"" << b.run.toStdString() << "\" fits a line yet is broken";
                    if (!c.letters_only) {
                        EXPECT_TRUE(expected_place(b)) << "\"" << b.shown().toStdString() << "\"";
                    }
                }
            }
}

} // namespace
} // namespace text_breaks
