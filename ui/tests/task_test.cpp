/*
 * Treats tasks as plain values: builds them, compares them, lists and searches their effects and
 * maps their messages, with no runtime to carry any effect out. The small effect and message types
 * have defaulted equality, so whole tasks and the effects found in them can be checked with ==.
 */
#include "ui/effects.h"
#include "ui/task.h"

#include <gtest/gtest.h>
#include <variant>

namespace task_tests {

namespace {

// An effect kind the application would define.
struct SaveSettings {
    using Output = base::Result<void, std::string>;
    static constexpr std::string_view name = "save settings";
    std::string text;
    friend bool operator==(const SaveSettings&, const SaveSettings&) = default;
};

struct Saved {
    bool ok;
    friend bool operator==(const Saved&, const Saved&) = default;
};
struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
};
using Msg = std::variant<Saved, Quit>;
using T = ui::Task<Msg>;

// Two results differ only in `text`, so when they compare unequal the SaveSettings descriptor is
// the cause. The callback keeps success or failure and drops the error string.
T save_then_exit(std::string text) {
    return T::chain({T::perform(SaveSettings{std::move(text)},
                                [](const SaveSettings::Output& r) { return Saved{r.has_value()}; }),
                     T::fire(ui::effect::Exit{0})});
}

TEST(Task, TasksCompareByShapeMessagesAndDescriptors) {
    EXPECT_EQ(T::none(), T());
    // A batch of nothing but empty tasks collapses to none.
    EXPECT_TRUE(T::batch({T::none(), T::none()}).is_none());
    EXPECT_EQ(T::done(Quit{}), T::done(Quit{}));
    EXPECT_NE(T::done(Quit{}), T::done(Saved{true}));
    EXPECT_EQ(save_then_exit("a"), save_then_exit("a"));
    EXPECT_NE(save_then_exit("a"), save_then_exit("b"));
    // A chain is not a batch of the same tasks.
    EXPECT_NE(save_then_exit("a"),
              T::batch({T::perform(SaveSettings{"a"}, [](auto) { return Saved{true}; }),
                        T::fire(ui::effect::Exit{0})}));
}

TEST(Task, EffectsAreListedInOrderAndFoundByKind) {
    // Three leaves but two effects: done(Quit) carries a message only, and the chain nested in the
    // batch is flattened in its own order, save before exit.
    const T t = T::batch({T::done(Quit{}), save_then_exit("x")});
    const auto effects = t.effects();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0].name(), "save settings");
    EXPECT_EQ(effects[1], ui::AnyEffect(ui::effect::Exit{0}));
    EXPECT_EQ(t.find_effect<SaveSettings>(), SaveSettings{"x"});
    EXPECT_FALSE(t.find_effect<ui::effect::OpenUrl>());
}

struct ChildMsg {
    int n;
    friend bool operator==(const ChildMsg&, const ChildMsg&) = default;
};

TEST(Task, MapKeepsTheEffectsAndLiftsTheMessages) {
    auto child = ui::Task<ChildMsg>::batch(
        {ui::Task<ChildMsg>::done(ChildMsg{1}),
         ui::Task<ChildMsg>::perform(ui::effect::OpenUrl{"https://example.org"},
                                     [](bool ok) { return ChildMsg{ok ? 2 : 3}; })});
    // ChildMsg{1} becomes Saved{true}; either answer from the OpenUrl callback, 2 or 3, becomes
    // Saved{false}.
    const T lifted = child.map([](ChildMsg c) { return Msg(Saved{c.n == 1}); });
    EXPECT_EQ(lifted.find_effect<ui::effect::OpenUrl>(),
              ui::effect::OpenUrl{"https://example.org"});
    EXPECT_TRUE(ui::Task<ChildMsg>().map([](ChildMsg) { return Msg(Quit{}); }).is_none());
}

} // namespace

} // namespace task_tests
