// A core that arranges itself is laid out for its new size as soon as it is
// resized, before anything paints it: painting only reads the layout.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::arranged_layout_tests {
namespace {

struct Pick {
    int index;
};
using Msg = std::variant<Pick>;
using E = ui::Elements<Msg>;

struct State {
    bool horizontal = true;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State&, Msg) { return ui::Task<Msg>(); };
    p.view = [](const State& s, ui::WindowId) {
        ButtonGroupRecord group;
        group.horizontal = s.horizontal;
        group.width = ui::Length::fill();
        for (int i = 0; i < 3; ++i)
            group.options.push_back(
                {"Option " + std::to_string(i), std::any(Msg(Pick{i})), i == 0});
        return E::column({placed_widget<ButtonGroupCore, Msg>(std::move(group)).key("group")});
    };
    return p;
}

TEST(ArrangedLayout, AButtonGroupResizedIsLaidOutBeforeItPaints) {
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "side by side" : "stacked");
        State initial;
        initial.horizontal = horizontal;
        ui::testing::Harness<State, Msg> h{program(), initial};
        ui::WindowSettings ws;
        ws.size = {400, 200};
        const ui::WindowId id = h.open_window(ws);
        QWidget* win = h.core().window(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        h.settle();
        auto* group = dynamic_cast<PlacedWidget<ButtonGroupCore>*>(
            h.core().reconciler(id)->widget_for_key("group"));
        ASSERT_NE(group, nullptr);
        const auto& segments = group->core().state.segments;
        ASSERT_EQ(segments.size(), 3U);
        ASSERT_DOUBLE_EQ(segments.back().right() + 1, group->width());

        // Resized with no event for the core and no paint yet.
        const int narrower = group->width() - 100;
        group->resize(narrower, group->height());
        ASSERT_EQ(group->width(), narrower);
        EXPECT_DOUBLE_EQ(segments.back().right() + 1, narrower);
    }
}

} // namespace
} // namespace gui_widget::arranged_layout_tests
