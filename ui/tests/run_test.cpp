/*
 * A whole program runs through ui::run: boot asks for a window, the opened window's id comes back
 * as `Opened`, and handling it fires Exit with 3, which run returns as its value.
 */
#include "ui/run.h"

#include <gtest/gtest.h>
#include <variant>

namespace run_tests {

namespace {

struct Opened {
    ui::WindowId window;
};
using Msg = std::variant<Opened>;
struct State {
    std::optional<ui::WindowId> main;
    int views = 0;
};

TEST(Run, BootOpensTheMainWindowAndTheLoopEndsWithTheExitStatus) {
    using T = ui::Task<Msg>;
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) -> T {
        s.main = std::get<Opened>(m).window;
        // Only the boot task sends `Opened`, so an exit with 3 shows that the window's id got
        // through update.
        return T::fire(ui::effect::Exit{3});
    };
    p.view = [](const State&, ui::WindowId) { return ui::Elements<Msg>::text("Merovane"); };
    auto boot = [] {
        ui::WindowSettings ws;
        ws.size = {500, 400};
        ws.min_size = {600, 600};
        return std::pair<State, T>(State{}, T::perform(ui::effect::OpenWindow{ws},
                                                       [](ui::WindowId id) { return Opened{id}; }));
    };
    auto status = ui::run(p, boot);
    ASSERT_TRUE(status.has_value()) << status.error();
    EXPECT_EQ(*status, 3);
}

} // namespace

} // namespace run_tests
