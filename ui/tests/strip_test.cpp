// The strip: a sideways list whose items in view (and a few beside them)
// alone have widgets, made as the user scrolls, with the bar spanning every
// item; items reached by the wheel act as any other, and the item holding
// the focus keeps its widgets; its items paint as they do in any row.
#include "ui/testing/mount.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <string>

namespace strip_tests {
namespace {

using ui::testing::key;
using ui::testing::text;

struct Pressed {
    int item;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
using E = ui::Elements<Pressed>;

constexpr int items = 200;
constexpr double item_width = 50;

ui::Element<Pressed> item_button(int i) {
    return E::button(std::to_string(i))
        .on_press(Pressed{i})
        .width(ui::Length::fixed(item_width))
        .key("item-" + std::to_string(i));
}

// The strip of `items` buttons; with `builds`, each item is built when the
// strip asks for it and counted there.
ui::Element<Pressed> strip(int* builds = nullptr) {
    const auto list = [builds] {
        if (builds)
            return E::strip(item_width, static_cast<std::size_t>(items), [builds](std::size_t i) {
                ++*builds;
                return item_button(static_cast<int>(i));
            });
        std::vector<ui::Element<Pressed>> buttons;
        for (int i = 0; i < items; ++i)
            buttons.push_back(item_button(i));
        return E::strip(item_width, std::move(buttons));
    }();
    return E::column(
        {list.spacing(10).key("strip").width(ui::Length::fill()).height(ui::Length::fixed(60)),
         E::button("after").on_press(Pressed{-1}).key("after")});
}

std::vector<int> realised(const ui::testing::Mount& mount) {
    std::vector<int> out;
    for (int i = 0; i < items; ++i)
        if (mount.find_key("item-" + std::to_string(i)))
            out.push_back(i);
    return out;
}

// Whether the item lies wholly inside the strip's view.
bool in_view(const ui::testing::Mount& mount, int item) {
    auto* area = mount.widget<QScrollArea>("strip");
    auto* w = mount.widget<QWidget>("item-" + std::to_string(item));
    return area && w &&
           area->viewport()->rect().contains(
               QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
}

// The items a view shows (one every 60 px, one cut at either side), and
// two more on either side.
std::size_t most_realised(const ui::testing::Mount& mount) {
    return static_cast<std::size_t>(mount.widget<QScrollArea>("strip")->viewport()->width() / 60) +
           2 + 4;
}

TEST(Strip, OnlyTheItemsInViewHaveWidgetsWhileTheBarSpansThemAll) {
    ui::testing::Mount mount(ui::ScreenSize{300, 120});
    mount.show(strip());
    const auto first = realised(mount);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0);
    EXPECT_LE(first.size(), most_realised(mount));
    // A new view visits those alone.
    mount.show(strip());
    EXPECT_EQ(mount.stats().unrealised, items - first.size());
    EXPECT_EQ(realised(mount), first);
    auto* area = mount.widget<QScrollArea>("strip");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->horizontalScrollBar()->maximum() + area->viewport()->width(), items * 60 - 10);
    EXPECT_EQ(mount.widget<QWidget>("item-3")->x(), 180);

    // The wheel scrolls the strip on; the items then in view are made and
    // take clicks, the ones left behind go.
    for (int notch = 0; notch < 20 && !in_view(mount, 40); ++notch)
        ASSERT_TRUE(mount.user().scroll(key("strip"), -3));
    ASSERT_TRUE(in_view(mount, 40));
    EXPECT_FALSE(mount.find_key("item-0").has_value());
    EXPECT_LE(realised(mount).size(), most_realised(mount));
    ASSERT_TRUE(mount.user().click(text("40")));
    EXPECT_EQ(mount.sent<Pressed>(), std::vector<Pressed>{Pressed{40}});
}

// Built on demand, a strip builds the items it realises and no others: a
// view of hundreds of items costs the few in view.
TEST(Strip, ItBuildsOnlyTheItemsItRealises) {
    ui::testing::Mount mount(ui::ScreenSize{300, 120});
    int builds = 0;
    mount.show(strip(&builds));
    const auto first = realised(mount);
    ASSERT_FALSE(first.empty());
    // The first placing may look wider than the view it settles on.
    EXPECT_LE(static_cast<std::size_t>(builds), 2 * most_realised(mount));

    for (int notch = 0; notch < 20 && !in_view(mount, 40); ++notch)
        ASSERT_TRUE(mount.user().scroll(key("strip"), -3));
    ASSERT_TRUE(in_view(mount, 40));
    EXPECT_LE(builds, 40 + static_cast<int>(most_realised(mount)))
        << "only the items the wheel brought past are built";
    ASSERT_TRUE(mount.user().click(text("40")));
    EXPECT_EQ(mount.sent<Pressed>(), std::vector<Pressed>{Pressed{40}});
}

TEST(Strip, TheFocusedItemKeepsItsWidgetScrolledOutOfView) {
    ui::testing::Mount mount(ui::ScreenSize{300, 120});
    mount.show(strip());
    // The user clicks the first item, which takes the focus, then scrolls on.
    ASSERT_TRUE(mount.user().click(text("0")));
    ASSERT_EQ(QApplication::focusWidget(), mount.widget<QWidget>("item-0"));
    for (int notch = 0; notch < 20 && !mount.find_key("item-40"); ++notch)
        ASSERT_TRUE(mount.user().scroll(key("strip"), -3));
    ASSERT_TRUE(mount.find_key("item-40").has_value());
    QWidget* kept = mount.widget<QWidget>("item-0");
    ASSERT_NE(kept, nullptr) << "the item holding the focus keeps its widget";
    const auto now = realised(mount);
    EXPECT_LE(now.size(), most_realised(mount) + 1);
    // A new view of the same list keeps every widget.
    mount.show(strip());
    EXPECT_EQ(mount.widget<QWidget>("item-0"), kept);
    EXPECT_EQ(realised(mount), now);
    EXPECT_EQ(mount.stats().created, 0U);
}

// Items with a translucent face over a dark view, in a strip or in a
// scrolling row: the face shows the view's colour through it either way.
TEST(Strip, ItsItemsPaintAsTheSameItemsInAScrollingRow) {
    const auto card = [](int i) {
        return E::container(E::text("card " + std::to_string(i)))
            .style(ui::ContainerStyle{.background = ui::Color{1, 1, 1, 0.2F}})
            .width(ui::Length::fixed(item_width))
            .height(ui::Length::fill())
            .key("card-" + std::to_string(i));
    };
    const auto on_dark = [](ui::Element<Pressed> list) {
        return E::container(
                   std::move(
                       list.key("list").width(ui::Length::fill()).height(ui::Length::fixed(60))))
            .style(ui::ContainerStyle{.background = ui::Color::rgb8(24, 26, 30)})
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    };
    const auto face = [](ui::testing::Mount& mount) {
        QWidget& window = mount.window();
        auto* w = mount.widget<QWidget>("card-1");
        if (!w)
            return QColor();
        // Below the text, as the screen holds it.
        const QPoint at = w->mapTo(&window, QPoint(w->width() / 2, w->height() - 4));
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        return shown.pixelColor(at * shown.devicePixelRatio());
    };
    std::vector<ui::Element<Pressed>> in_row;
    std::vector<ui::Element<Pressed>> on_strip;
    for (int i = 0; i < 8; ++i) {
        in_row.push_back(card(i));
        on_strip.push_back(card(i));
    }
    ui::testing::Mount row(ui::ScreenSize{300, 120});
    row.show(on_dark(E::scrollable(E::row(std::move(in_row)).spacing(10))));
    const QColor expected = face(row);
    ASSERT_TRUE(expected.isValid());
    ASSERT_LT(expected.lightness(), 100) << "a translucent face over the dark view is dark";

    ui::testing::Mount strip(ui::ScreenSize{300, 120});
    strip.show(on_dark(E::strip(item_width, std::move(on_strip)).spacing(10)));
    EXPECT_EQ(face(strip).name().toStdString(), expected.name().toStdString());
}

} // namespace
} // namespace strip_tests
