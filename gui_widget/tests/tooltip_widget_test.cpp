// The tooltip around a realised button: the tip shows strictly after the
// delay, next to the content, disappears on a press until the pointer left.
#include "gui_widget/tooltip_widget.h"
#include "ui/testing/harness.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::tooltip_widget_tests {
namespace {

using namespace std::chrono_literals;

struct Pressed {};
using Msg = std::variant<Pressed>;
using E = ui::Elements<Msg>;

struct State {
    int presses = 0;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg) {
        ++s.presses;
        return ui::Task<Msg>();
    };
    p.view = [](const State&, ui::WindowId) {
        TooltipConfig c;
        c.gap = 4;
        return E::column(
            {E::vertical_space(),
             tooltip<Msg>(E::button("Save").on_press(Pressed{}).key("save"), "Save the profile", c)
                 .key("tip"),
             E::vertical_space(), E::button("Other").key("other")});
    };
    return p;
}

TEST(TooltipWidget, ShowsAfterTheDelayAndHidesOnAPress) {
    ui::testing::Harness<State, Msg> h(program(), {});
    ui::WindowSettings ws;
    ws.size = {300, 300};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto* tip = dynamic_cast<TooltipWidget*>(h.core().reconciler(id)->widget_for_key("tip"));
    ASSERT_NE(tip, nullptr);
    // The content is realised inside the tooltip.
    QWidget* save = tip->findChild<QAbstractButton*>();
    ASSERT_NE(save, nullptr);
    QWidget* other = h.core().reconciler(id)->widget_for_key("other");
    auto centre = [&](QWidget* w) { return w->mapTo(win, w->rect().center()); };

    QTest::mouseMove(win->windowHandle(), centre(save));
    h.settle();
    EXPECT_EQ(tip->state().phase, TooltipState::Phase::Hovered);
    h.advance(999ms);
    EXPECT_FALSE(tip->tip_shown());
    h.advance(5ms);
    ASSERT_TRUE(tip->tip_shown());
    QWidget* layer = tip->tip_widget()->parentWidget();
    const QRect content(tip->mapTo(win, QPoint(0, 0)), tip->size());
    EXPECT_EQ(layer->geometry().bottom() + 1 + 4, content.top()) << "gap above the content";
    // Centred on the content, and kept inside the window.
    EXPECT_EQ(layer->geometry().left(),
              std::max(0, content.left() + (content.width() - layer->width()) / 2));

    // A click on the content hides the tip and keeps it away.
    QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, centre(save));
    h.settle();
    EXPECT_EQ(h.state().presses, 1);
    EXPECT_FALSE(tip->tip_shown());
    h.advance(3s);
    EXPECT_FALSE(tip->tip_shown());
    // Leave, come back, rest again.
    QTest::mouseMove(win->windowHandle(), centre(other));
    h.settle();
    QTest::mouseMove(win->windowHandle(), centre(save));
    h.settle();
    h.advance(1100ms);
    EXPECT_TRUE(tip->tip_shown());
    QTest::mouseMove(win->windowHandle(), centre(other));
    h.settle();
    EXPECT_FALSE(tip->tip_shown());
}

} // namespace
} // namespace gui_widget::tooltip_widget_tests
