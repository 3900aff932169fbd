// A text with a link inside it: one paragraph that wraps as a whole, whose
// link's words send its message when clicked and whose other words do not.
#include "ui/testing/mount.h"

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
        EXPECT_EQ(label->textFormat(), Qt::RichText);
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
    const auto near = [](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r) < 24 && std::abs(c.green() - g) < 24 &&
               std::abs(c.blue() - b) < 24;
    };
    int link = 0;
    int plain = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            link += near(c, 110, 160, 250) ? 1 : 0;
            plain += near(c, 230, 230, 230) ? 1 : 0;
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
