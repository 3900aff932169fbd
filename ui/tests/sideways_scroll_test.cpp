// A scroll area that scrolls sideways only: as tall as its content while
// the content fits, taller by its bar once it does not (the content never
// squeezed under the bar), and scrolled by the vertical wheel (on a page
// that scrolls up and down, only where it is asked to, and then before the
// page). A row of tabs in it brings the tab the keys pick into view.
#include "ui/testing/mount.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>

namespace sideways_scroll_tests {
namespace {

using ui::testing::key;

struct Pick {
    int tab;
    friend bool operator==(const Pick&, const Pick&) = default;
};
using E = ui::Elements<Pick>;

ui::ScrollableStyle bars(const ui::Theme& theme, ui::WidgetStatus status) {
    ui::ScrollableStyle s = ui::default_scrollable(theme, status);
    s.width = 10;
    return s;
}

// Six tabs 120 px wide, the second current, over a filling panel.
ui::Element<Pick> tabs(int current) {
    std::vector<ui::Element<Pick>> row;
    for (int i = 0; i < 6; ++i)
        row.push_back(E::mouse_area(E::container(E::text("Tab " + std::to_string(i)))
                                        .width(ui::Length::fixed(120))
                                        .height(ui::Length::fixed(30)))
                          .on_press(Pick{i})
                          .key("tab-" + std::to_string(i)));
    return E::column(
        {E::button("before").on_press(Pick{-1}).key("before"),
         E::scrollable(E::row(std::move(row)).tab_row(static_cast<std::size_t>(current)).key("row"))
             .horizontal()
             .style(ui::ScrollableStyleFn(bars))
             .width(ui::Length::fill())
             .key("tabs"),
         E::space(ui::Length::fill(), ui::Length::fill())});
}

bool in_view(const ui::testing::Mount& mount, int tab) {
    auto* area = mount.widget<QScrollArea>("tabs");
    auto* w = mount.widget<QWidget>("tab-" + std::to_string(tab));
    return area && w &&
           area->viewport()->rect().contains(
               QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
}

TEST(SidewaysScroll, IsAsTallAsItsContentAndItsBarOnlyWhileTheBarShows) {
    struct Case {
        double width;
        double zoom;
        bool bar;
    };
    for (const Case c : {Case{800, 1.0, false}, Case{400, 1.0, true}, Case{800, 2.0, true},
                         Case{1600, 2.0, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << " px at zoom " << c.zoom);
        ui::testing::Mount mount(ui::ScreenSize{c.width, 300});
        mount.show(tabs(1), ui::Scale(c.zoom));
        auto* area = mount.widget<QScrollArea>("tabs");
        ASSERT_NE(area, nullptr);
        const int tab = ui::Scale(c.zoom).px(30);
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.bar);
        EXPECT_EQ(area->height(), tab + (c.bar ? ui::Scale(c.zoom).px(10) : 0));
        EXPECT_EQ(mount.widget<QWidget>("tab-0")->height(), tab) << "never squeezed";
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), false);
    }
}

// Where a mount places a tab is where a user finds it: the part the
// scroll area's view shows (a tab cut by its edge shows in part, one past
// it not at all).
TEST(SidewaysScroll, AMountPlacesATabWhereTheUserFindsIt) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(tabs(0));
    for (const int tab : {0, 3, 5}) {
        SCOPED_TRACE(tab);
        const std::string name = fmt::format("tab-{}", tab);
        const auto element = mount.find_key(name);
        ASSERT_TRUE(element);
        const ui::testing::Place place = mount.place(*element);
        EXPECT_EQ(place.rect.size(), mount.widget<QWidget>(name)->size());
        if (const auto found = mount.user().find(key(name))) {
            EXPECT_FALSE(place.shown.isEmpty());
            EXPECT_EQ(place.shown, found->shown);
        } else {
            EXPECT_TRUE(place.shown.isEmpty());
        }
    }
    const auto cut = mount.find_key("tab-3");
    ASSERT_TRUE(cut);
    EXPECT_LT(mount.place(*cut).shown.width(), mount.place(*cut).rect.width());
}

TEST(SidewaysScroll, TheVerticalWheelScrollsItSideways) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(tabs(0));
    ASSERT_FALSE(in_view(mount, 5));
    for (int i = 0; i < 20 && !in_view(mount, 5); ++i)
        ASSERT_TRUE(mount.user().scroll(key("tabs"), -1));
    EXPECT_TRUE(in_view(mount, 5));
    for (int i = 0; i < 20 && !in_view(mount, 0); ++i)
        ASSERT_TRUE(mount.user().scroll(key("tabs"), 1));
    EXPECT_TRUE(in_view(mount, 0));
}

// The row of tabs 100 px down a page that scrolls up and down in a 400x200
// window, 700 px tall.
ui::Element<Pick> tabs_on_a_page(ui::VerticalWheel wheel) {
    std::vector<ui::Element<Pick>> row;
    for (int i = 0; i < 6; ++i)
        row.push_back(E::container(E::text("Tab " + std::to_string(i)))
                          .width(ui::Length::fixed(120))
                          .height(ui::Length::fixed(30))
                          .key("tab-" + std::to_string(i)));
    return E::scrollable(E::column({E::space(ui::Length::fill(), ui::Length::fixed(100)),
                                    E::scrollable(E::row(std::move(row)))
                                        .horizontal(wheel)
                                        .style(ui::ScrollableStyleFn(bars))
                                        .width(ui::Length::fill())
                                        .key("tabs"),
                                    E::space(ui::Length::fill(), ui::Length::fixed(560))}))
        .vertical()
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .key("page");
}

TEST(SidewaysScroll, OnAPageTheVerticalWheelScrollsTheRowFirstOnlyWhereItIsAskedTo) {
    struct Case {
        ui::VerticalWheel wheel;
        bool row_first;
    };
    for (const Case c : {Case{ui::VerticalWheel::ToEnclosing, false},
                         Case{ui::VerticalWheel::SidewaysFirst, true}}) {
        SCOPED_TRACE(c.row_first ? "sideways first" : "to the page");
        ui::testing::Mount mount(ui::ScreenSize{400, 200});
        mount.show(tabs_on_a_page(c.wheel));
        QScrollBar* row = mount.widget<QScrollArea>("tabs")->horizontalScrollBar();
        QScrollBar* page = mount.widget<QScrollArea>("page")->verticalScrollBar();
        ASSERT_GT(row->maximum(), 0);
        ASSERT_GT(page->maximum(), 0);
        ASSERT_TRUE(mount.user().scroll(key("tabs"), -1));
        if (!c.row_first) {
            EXPECT_EQ(row->value(), 0);
            EXPECT_GT(page->value(), 0) << "the page scrolls on over the row";
            continue;
        }
        // Notch by notch the row moves to its end, the page still.
        EXPECT_GT(row->value(), 0);
        for (int i = 0; i < 40 && row->value() < row->maximum(); ++i) {
            EXPECT_EQ(page->value(), 0) << "the page moved while the row could";
            ASSERT_TRUE(mount.user().scroll(key("tabs"), -1));
        }
        ASSERT_EQ(row->value(), row->maximum());
        EXPECT_EQ(page->value(), 0);
        ASSERT_TRUE(mount.user().scroll(key("tabs"), -1));
        EXPECT_GT(page->value(), 0) << "at the row's end the wheel goes on to the page";
        EXPECT_EQ(row->value(), row->maximum());
        // Back up: the row sits at its right end, so up moves it first.
        const int page_at = page->value();
        ASSERT_TRUE(mount.user().scroll(key("tabs"), 1));
        EXPECT_LT(row->value(), row->maximum());
        EXPECT_EQ(page->value(), page_at);
    }
}

TEST(SidewaysScroll, ARowOfTabsBringsTheTabPickedAndItsCurrentTabOnFocusIntoView) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show_following<Pick>([](const std::vector<Pick>& picked) {
        return tabs(picked.empty() || picked.back().tab < 0 ? 0 : picked.back().tab);
    });
    ASSERT_TRUE(mount.user().click(key("before")));
    mount.user().key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), mount.widget<QWidget>("row"));
    mount.user().key(Qt::Key_End);
    EXPECT_TRUE(in_view(mount, 5)) << "the tab picked comes into view";

    // Scrolled away, the current tab comes back as the row takes the focus.
    for (int i = 0; i < 20 && !in_view(mount, 0); ++i)
        ASSERT_TRUE(mount.user().scroll(key("tabs"), 1));
    ASSERT_FALSE(in_view(mount, 5));
    mount.user().key(Qt::Key_Backtab, Qt::ShiftModifier);
    mount.user().key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), mount.widget<QWidget>("row"));
    EXPECT_TRUE(in_view(mount, 5));
}

} // namespace
} // namespace sideways_scroll_tests
