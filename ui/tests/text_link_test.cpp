// A text with a link inside it: one paragraph that wraps as a whole, whose
// link's words send its message when clicked and whose other words do not.
// Narrower than the link, the link breaks where a reader expects, on lines
// of its own.
#include "ui/testing/mount.h"
#include "ui/testing/painted_lines.h"

#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

enum class Msg { Link };
using E = ui::Elements<Msg>;

ui::Element<Msg> paragraph() {
    return E::column({E::text_with_link("Please contact us at ", "support@example.com",
                                        " for further assistance, if required.",
                                        ui::Color::rgb8(110, 160, 250), Msg::Link)
                          .color(ui::Color::rgb8(230, 230, 230))
                          .wrap()
                          .width(ui::Length::fill())
                          .key("notice")})
        .width(ui::Length::fill())
        .padding(ui::Padding::all(10));
}

TEST(TextLink, TheLinkInsideAWrappedParagraphSendsItsMessageAndTheRestNothing) {
    for (const double width : {900.0, 260.0}) {
        SCOPED_TRACE(width);
        ui::testing::Mount mount(ui::ScreenSize{width, 200});
        mount.show(paragraph());
        auto* label = mount.widget<QLabel>("notice");
        ASSERT_NE(label, nullptr);
        // One widget holds the whole sentence: it wraps as one paragraph.
        EXPECT_EQ(label->text().toStdString(), "Please contact us at support@example.com for "
                                               "further assistance, if required.");
        const auto link = mount.user().find(ui::testing::key("notice"));
        ASSERT_TRUE(link);
        const QRect whole(label->mapTo(&mount.window(), QPoint(0, 0)), label->size());
        EXPECT_LT(link->rect.width(), whole.width()) << "the link is part of the paragraph";
        EXPECT_TRUE(whole.contains(link->rect));
        // The first words are plain text: a click there sends nothing.
        mount.user().click_at(mount.id(), whole.topLeft() + QPoint(4, 6));
        EXPECT_TRUE(mount.sent<Msg>().empty());
        ASSERT_TRUE(mount.user().click(ui::testing::key("notice")));
        EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Msg::Link});
    }
}

// Whether `a` is drawn in about `c`.
bool near(QColor a, QColor c) {
    return std::abs(a.red() - c.red()) < 24 && std::abs(a.green() - c.green()) < 24 &&
           std::abs(a.blue() - c.blue()) < 24;
}

TEST(TextLink, ALinkLongerThanTheLineBreaksWhereAReaderExpectsAndEachPieceIsPressed) {
    // At two zooms, in a column narrower than the address (the address is
    // then wider than the line, its two halves narrower).
    for (const double zoom : {1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        const std::string address = "support.desk@example-merovane.com";
        ui::testing::Mount mount(ui::ScreenSize{300, 600});
        mount.show(E::column({E::text_with_link("Please contact us at ", address,
                                                " for further assistance, if required.",
                                                ui::Color::rgb8(110, 160, 250), Msg::Link)
                                  .color(ui::Color::rgb8(230, 230, 230))
                                  .wrap()
                                  .width(ui::Length::fill())
                                  .key("notice")})
                       .width(ui::Length::fixed(300 / zoom))
                       .padding(ui::Padding::all(10)),
                   ui::Scale(zoom));
        auto* label = mount.widget<QLabel>("notice");
        ASSERT_NE(label, nullptr);
        const std::vector<QString> lines = ui::testing::painted_lines(mount.window(), *label);
        const QString whole = QString::fromStdString(address);
        ASSERT_GT(label->fontMetrics().horizontalAdvance(whole), label->contentsRect().width())
            << "the case needs an address wider than the line";
        // The address starts a line, fills the lines it needs, and what
        // follows it goes on after its last piece.
        std::vector<QString> pieces;
        QString rest = whole;
        for (const QString& l : lines) {
            const QString line = l.trimmed();
            if (rest.isEmpty())
                break;
            if (rest != whole || line.startsWith(whole.left(4))) {
                if (!rest.startsWith(line)) {
                    EXPECT_TRUE(line.startsWith(rest + " ")) << line.toStdString();
                    pieces.push_back(rest);
                    break;
                }
                pieces.push_back(line);
                rest = rest.mid(line.size());
            }
        }
        ASSERT_FALSE(pieces.empty()) << "no line starts with the address";
        EXPECT_EQ(pieces.front().left(4), whole.left(4));
        // Broken after "@" or "-", or before ".", never between two letters.
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            const QChar last = pieces[i].back();
            const QChar next = pieces[i + 1].front();
            EXPECT_TRUE(last == '@' || last == '-' || next == '.')
                << pieces[i].toStdString() << "|" << pieces[i + 1].toStdString();
        }
        // Every piece of the link is drawn in the link's colour and pressed
        // where its words show.
        const QImage shot = mount.window().grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        std::vector<QRect> shown;
        for (const ui::testing::PaintedText& t : ui::testing::painted_texts(mount.window()))
            if (t.widget == label && whole.contains(QString::fromStdString(t.text).trimmed()) &&
                std::find(shown.begin(), shown.end(), t.drawn) == shown.end())
                shown.push_back(t.drawn);
        ASSERT_EQ(shown.size(), pieces.size());
        for (const QRect& box : shown) {
            int tinted = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    tinted +=
                        near(shot.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr)),
                             QColor(110, 160, 250))
                            ? 1
                            : 0;
            EXPECT_GT(tinted, 10);
            mount.clear_sent();
            mount.user().click_at(mount.id(), box.center());
            EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Msg::Link});
        }
        // A press on the link let go off it takes nothing back to the link.
        mount.clear_sent();
        const QPoint on = shown.front().center();
        mount.user().press_at(mount.id(), on);
        mount.user().release_at(mount.id(), label->mapTo(&mount.window(), QPoint(2, 2)));
        EXPECT_TRUE(mount.sent<Msg>().empty());
    }
}

TEST(TextLink, TabReachesTheLinkAndEnterFollowsIt) {
    ui::testing::Mount mount(ui::ScreenSize{900, 100});
    mount.show(E::column({E::button("Before").on_press(Msg::Link).key("before"), paragraph()}));
    auto* label = mount.widget<QLabel>("notice");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(mount.user().click(ui::testing::text("Before")));
    mount.clear_sent();
    mount.user().key(Qt::Key_Tab);
    EXPECT_TRUE(label->hasFocus());
    EXPECT_TRUE(mount.sent<Msg>().empty());
    mount.user().key(Qt::Key_Return);
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Msg::Link});
}

TEST(TextLink, TheLinkIsDrawnInItsColourAndTheMarkupIsNotShown) {
    ui::testing::Mount mount(ui::ScreenSize{900, 100});
    mount.show(paragraph());
    const auto texts = ui::testing::painted_texts(mount.window());
    ASSERT_FALSE(texts.empty());
    bool address = false;
    for (const auto& t : texts) {
        EXPECT_EQ(t.text.find('<'), std::string::npos) << t.text;
        address = address || t.text.find("support@example.com") != std::string::npos;
    }
    EXPECT_TRUE(address) << "the link's words are drawn";
    auto* label = mount.widget<QLabel>("notice");
    ASSERT_NE(label, nullptr);
    // The link's words in the link's colour, the rest in the text's.
    const QImage shot = label->grab().toImage();
    int link = 0;
    int plain = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            link += near(c, QColor(110, 160, 250)) ? 1 : 0;
            plain += near(c, QColor(230, 230, 230)) ? 1 : 0;
        }
    EXPECT_GT(link, 20);
    EXPECT_GT(plain, link) << "the plain words outnumber the link's";
    // As wide as its words at most: the markup does not count.
    EXPECT_LT(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(
                                             "Please contact us at support@example.com for further "
                                             "assistance, if required.") +
                                             20);
}

} // namespace
