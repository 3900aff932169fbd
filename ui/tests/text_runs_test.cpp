// A text whose pieces are drawn in faces of their own: each run is painted
// in its face and the rest in the element's, and the paragraph is measured
// as it is painted, so it takes one line where it says it fits one and its
// lines stay inside it where it wraps.
#include "ui/testing/mount.h"

#include <QLabel>
#include <algorithm>
#include <gtest/gtest.h>

namespace text_runs {
namespace {

enum class Msg { None };
using E = ui::Elements<Msg>;
using ui::TextFace;

ui::Element<Msg> paragraph(std::vector<ui::TextPiece> pieces) {
    return E::column({E::styled_text(std::move(pieces))
                          .color(ui::Color::rgb8(230, 230, 230))
                          .wrap()
                          .width(ui::Length::fill())
                          .key("help")})
        .width(ui::Length::fill())
        .padding(ui::Padding::all(10));
}

// The texts the paragraph's own widget painted, in the window's pixels.
std::vector<ui::testing::PaintedText> painted_by(ui::testing::Mount& mount, QWidget* label) {
    std::vector<ui::testing::PaintedText> out;
    for (auto& t : ui::testing::painted_texts(mount.window()))
        if (t.widget == label)
            out.push_back(std::move(t));
    return out;
}

TEST(TextRuns, EachRunIsDrawnInItsFaceAndTheRestInTheElementsFont) {
    struct Case {
        const char* word;
        TextFace face;
        int weight;
        bool italic;
    };
    const std::vector<Case> cases{
        {"Fixed:", TextFace::SemiBold, QFont::DemiBold, false},
        {"Bypass", TextFace::Regular, QFont::Normal, false},
        {"must", TextFace::SemiBoldItalic, QFont::DemiBold, true},
        {"ensure", TextFace::Regular, QFont::Normal, false},
        {"gently", TextFace::Italic, QFont::Normal, true},
    };
    ui::testing::Mount mount(ui::ScreenSize{900, 200});
    mount.show(paragraph({{"Fixed: ", TextFace::SemiBold},
                          {"Bypass internal volume control. You "},
                          {"must", TextFace::SemiBoldItalic},
                          {" ensure that downstream amplification is reduced "},
                          {"gently", TextFace::Italic},
                          {"."}}));
    auto* label = mount.widget<QLabel>("help");
    ASSERT_NE(label, nullptr);
    const auto texts = painted_by(mount, label);
    ASSERT_FALSE(texts.empty());
    for (const auto& t : texts)
        EXPECT_EQ(t.text.find('<'), std::string::npos) << "no markup shows: " << t.text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
            return t.text.find(c.word) != std::string::npos;
        });
        ASSERT_NE(it, texts.end());
        EXPECT_EQ(it->font.weight(), c.weight);
        EXPECT_EQ(it->font.italic(), c.italic);
        if (c.face == TextFace::SemiBoldItalic) {
            EXPECT_EQ(it->text, "must") << "the run is drawn alone in its face";
        }
    }
}

// Where the paragraph fits the width it is one line as tall as its widget;
// where it does not, every line lies inside the widget, none cut off.
TEST(TextRuns, TheParagraphIsMeasuredAsItIsPainted) {
    struct Case {
        double window_width;
        std::vector<ui::TextPiece> pieces;
        bool one_line;
    };
    const std::vector<Case> cases{
        // Every word in the wider face: measured in the element's font the
        // paragraph would be given too little width for its one line.
        {900, {{"Semi-bold words all along this one line of help text", TextFace::SemiBold}}, true},
        {900, {{"You "}, {"must", TextFace::SemiBoldItalic}, {" ensure it."}}, true},
        {240,
         {{"Fixed: ", TextFace::SemiBold},
          {"Bypass internal volume control and output at full scale. You "},
          {"must", TextFace::SemiBoldItalic},
          {" ensure that downstream amplification is reduced."}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window_width);
        SCOPED_TRACE(c.pieces.front().text);
        ui::testing::Mount mount(ui::ScreenSize{c.window_width, 400});
        mount.show(
            E::row({E::styled_text(c.pieces).wrap().key("help")}).padding(ui::Padding::all(10)));
        auto* label = mount.widget<QLabel>("help");
        ASSERT_NE(label, nullptr);
        const auto texts = painted_by(mount, label);
        ASSERT_FALSE(texts.empty());
        const QRect box(label->mapTo(&mount.window(), QPoint(0, 0)), label->size());
        int top = texts.front().rect.top();
        int bottom = texts.front().rect.bottom();
        for (const auto& t : texts) {
            EXPECT_TRUE(box.contains(t.rect))
                << t.text << " at " << t.rect.left() << "," << t.rect.top() << " " << t.rect.width()
                << "x" << t.rect.height() << " in " << box.width() << "x" << box.height();
            top = std::min(top, t.rect.top());
            bottom = std::max(bottom, t.rect.bottom());
        }
        const int line = label->fontMetrics().lineSpacing();
        if (c.one_line) {
            EXPECT_EQ(top, texts.front().rect.top());
            EXPECT_LT(bottom - top, line) << "one line";
            EXPECT_LT(label->height(), 2 * line) << "as tall as one line";
        } else {
            EXPECT_GT(bottom - top, 2 * line) << "wrapped onto several lines";
        }
    }
}

} // namespace
} // namespace text_runs
