// What a long list of controls with tooltips costs the window's overlay
// host, counted rather than timed: realised, laid out and shown, each
// tooltip's layer is placed and stacked a bounded number of times however
// long the list is (not once for every other anchor that moved), and a later
// view places none of the tips that wait hidden.
#include "ui/element.h"
#include "ui/overlay_host.h"
#include "ui/testing/mount.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace overlay_cost_tests {
namespace {

using E = ui::Elements<int>;

// `count` buttons side by side in a scrolled row, each with its tooltip.
ui::Element<int> tipped_row(int count, const std::string& label) {
    auto row = E::row({}).spacing(8);
    for (int i = 0; i < count; ++i) {
        auto tip = E::container(E::text(fmt::format("Tip {}", i))).padding(ui::Padding::all(4));
        row = row.push(E::tooltip(E::button(fmt::format("{} {}", label, i))
                                      .on_press(i)
                                      .width(ui::Length::fixed(60))
                                      .height(ui::Length::fixed(30)),
                                  tip, ui::OverlayPlacement::Above, 1000)
                           .key(fmt::format("tipped-{}", i)));
    }
    return E::scrollable(row).width(ui::Length::fill());
}

struct Counts {
    std::uint64_t placements = 0;
    std::uint64_t stack_moves = 0;
};

Counts counts(const ui::OverlayHost& host) {
    return {host.placements(), host.stack_moves()};
}

TEST(OverlayCost, TooltipLayersOfALongListArePlacedAndStackedAFewTimesEach) {
    for (const int count : {20, 120}) {
        SCOPED_TRACE(fmt::format("{} tooltips", count));
        ui::testing::Mount mount(ui::ScreenSize{800, 200});
        const ui::OverlayHost& host = *mount.core().overlays(mount.id());
        const Counts before = counts(host);
        mount.show(tipped_row(count, "Item"));
        mount.settle();
        ASSERT_EQ(host.size(), static_cast<std::size_t>(count)) << "one layer per tooltip";
        const Counts shown = counts(host);
        const auto n = static_cast<std::uint64_t>(count);
        EXPECT_LE(shown.placements - before.placements, 2 * n);
        EXPECT_LE(shown.stack_moves - before.stack_moves, n);

        // Every label changes: the tips wait hidden, and none is placed.
        mount.show(tipped_row(count, "Entry"));
        mount.settle();
        EXPECT_EQ(counts(host).placements, shown.placements);
        EXPECT_EQ(counts(host).stack_moves, shown.stack_moves);
    }
}

// A tip waits hidden while its anchor is laid out, and still shows beside
// the anchor once the pointer rests there.
TEST(OverlayCost, ATipShownAfterTheListWasLaidOutLiesOverItsAnchor) {
    ui::testing::Mount mount(ui::ScreenSize{400, 200});
    // Room above the list for the tip.
    mount.show(
        E::column({E::space(ui::Length::fill(), ui::Length::fixed(100)), tipped_row(30, "Item")}));
    mount.settle();
    const auto anchor = mount.user().find(ui::testing::key("tipped-3"));
    ASSERT_TRUE(anchor);
    ASSERT_TRUE(mount.user().hover(ui::testing::key("tipped-3")));
    mount.advance(std::chrono::milliseconds(1100));
    const auto tip = mount.user().find(ui::testing::text("Tip 3"));
    ASSERT_TRUE(tip) << "the tip shows";
    EXPECT_LE(tip->rect.bottom(), anchor->rect.top());
    EXPECT_NEAR(tip->rect.center().x(), anchor->rect.center().x(), 2);
}

} // namespace
} // namespace overlay_cost_tests
