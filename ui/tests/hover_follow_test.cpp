// When the layout moves under a still pointer, the runtime tells the widgets
// whether the pointer is still over them: the wheel scrolls a list of areas
// under the pointer, and the one it leaves hears the pointer leave, the one
// now under it hears it enter; a new view that moves a hovered button away
// takes its hover look with it; an area that moves from under the pointer
// while hovered and back when left does not keep the follow going.
#include "ui/testing/mount.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <variant>
#include <vector>

namespace hover_follow_tests {
namespace {

struct Entered {
    int row;
    friend bool operator==(const Entered&, const Entered&) = default;
};
struct Left {
    int row;
    friend bool operator==(const Left&, const Left&) = default;
};
using Msg = std::variant<Entered, Left>;
using E = ui::Elements<Msg>;

constexpr int row_height = 100;

ui::Element<Msg> rows() {
    std::vector<ui::Element<Msg>> items;
    for (int i = 0; i < 12; ++i)
        items.push_back(E::mouse_area(E::container(E::text("Row " + std::to_string(i)))
                                          .width(ui::Length::fill())
                                          .height(ui::Length::fixed(row_height)))
                            .on_enter(Entered{i})
                            .on_exit(Left{i}));
    return E::scrollable(E::column(items)).key("list");
}

TEST(HoverFollow, TheWheelScrollingUnderAStillPointerMovesTheHoverToTheRowNowUnderIt) {
    ui::testing::Mount mount(ui::ScreenSize{300, 300});
    mount.show(rows());
    const QPoint rest(150, row_height / 2);
    mount.user().move_to(mount.id(), rest);
    ASSERT_EQ(mount.sent<Msg>(), std::vector<Msg>{Entered{0}});
    mount.clear_sent();

    mount.user().scroll_at(mount.id(), rest, -1);
    auto* area = mount.widget<QWidget>("list");
    ASSERT_NE(area, nullptr);
    // The row whose place now holds the pointer.
    int under = -1;
    for (int i = 0; i < 12; ++i) {
        auto row = mount.find_text("Row " + std::to_string(i));
        if (row && row->widget->isVisible() &&
            QRect(row->widget->parentWidget()->mapTo(&mount.window(), QPoint(0, 0)),
                  row->widget->parentWidget()->size())
                .contains(rest))
            under = i;
    }
    ASSERT_GT(under, 0) << "the wheel scrolled the first row away";
    EXPECT_EQ(mount.sent<Msg>(), (std::vector<Msg>{Left{0}, Entered{under}}));
}

TEST(HoverFollow, AHoveredButtonANewViewMovesAwayLosesItsHoverLook) {
    ui::testing::Mount mount(ui::ScreenSize{300, 300});
    const auto view = [](int above) {
        // The first control takes the window's focus, which would draw
        // over the hover look.
        return E::column(
            {E::button("Other").on_press(Entered{-2}), E::space().height(ui::Length::fixed(above)),
             E::button("Save").on_press(Entered{-1}).style(ui::primary_button).key("save")});
    };
    mount.show(view(0));
    auto* save = mount.widget<QWidget>("save");
    ASSERT_NE(save, nullptr);
    const auto in_window = [&] {
        return QRect(save->mapTo(&mount.window(), QPoint(0, 0)), save->size());
    };
    mount.user().move_to(mount.id(), QPoint(280, 280));
    const QImage idle = save->grab().toImage();
    const QPoint rest = in_window().center();
    mount.user().move_to(mount.id(), rest);
    ASSERT_TRUE(save->underMouse()) << "the pointer rests on it";
    ASSERT_NE(save->grab().toImage(), idle) << "the button shows its hover";

    mount.show(view(150));
    ASSERT_EQ(mount.widget<QWidget>("save"), save);
    ASSERT_FALSE(in_window().contains(rest));
    EXPECT_FALSE(save->underMouse());
    EXPECT_EQ(save->grab().toImage(), idle);
}

TEST(HoverFollow, AnAreaTheHoverMovesAwayAndBackStopsBeingFollowedUntilTheUserActs) {
    ui::testing::Mount mount(ui::ScreenSize{300, 300});
    mount.show_following<Msg>([](const std::vector<Msg>& seen) {
        const bool hovered = !seen.empty() && std::holds_alternative<Entered>(seen.back());
        return E::column({E::space().height(ui::Length::fixed(hovered ? 170 : 20)),
                          E::mouse_area(E::container(E::text("Row 0"))
                                            .width(ui::Length::fill())
                                            .height(ui::Length::fixed(row_height)))
                              .on_enter(Entered{0})
                              .on_exit(Left{0})});
    });
    ASSERT_TRUE(mount.sent<Msg>().empty());
    mount.user().move_to(mount.id(), QPoint(150, 70));
    for (int i = 0; i < 40; ++i)
        mount.settle();
    const std::size_t crossings = mount.sent<Msg>().size();
    ASSERT_GT(crossings, 2U) << "the hover moved the area away and back";
    for (int i = 0; i < 20; ++i)
        mount.settle();
    EXPECT_EQ(mount.sent<Msg>().size(), crossings) << "the follow came to an end";
    // The pointer moved by the user is followed again.
    mount.user().move_to(mount.id(), QPoint(150, 80));
    for (int i = 0; i < 40; ++i)
        mount.settle();
    EXPECT_GT(mount.sent<Msg>().size(), crossings + 1);
}

} // namespace
} // namespace hover_follow_tests
