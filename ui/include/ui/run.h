// The entry the application's main calls: sets up Qt (or uses the
// QApplication that exists), boots the state, runs the loop until an Exit
// effect and returns its status.
#pragma once

#include "base/result.h"
#include "ui/probe/window_probe.h"
#include "ui/qt_services.h"
#include "ui/runtime.h"

#include <QApplication>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace ui {

struct RunOptions {
    RuntimeSettings settings;
    // The performers of the application's effect kinds.
    EffectRegistry effects;
    // Where background effects run; a small thread pool when empty.
    std::shared_ptr<BackgroundExecutor> background;
    // For the X server tests: the folder through which a test in another
    // process asks what the windows should show (ui/probe/window_probe.h).
    // Never set in a user's run.
    std::optional<std::filesystem::path> probe_folder;
};

// `boot()` returns the first state and the first task (which opens the main
// window); it runs after the event loop exists. Fails when no window system
// can be reached.
template <class State, class Msg, class Boot>
base::Result<int, std::string> run(ui::Program<State, Msg> program, Boot boot,
                                   RunOptions options = {}) {
    int argc = 1;
    char name[] = "merovane";
    char* argv[] = {name, nullptr};
    std::optional<QApplication> owned;
    if (!QApplication::instance())
        owned.emplace(argc, argv);
    if (QGuiApplication::platformName().isEmpty())
        return base::Err(std::string("no window system is available"));
    RuntimeEnv env;
    env.services = qt_services();
    env.background = options.background;
    env.effects = std::move(options.effects);
    env.settings = std::move(options.settings);
    std::pair<State, Task<Msg>> first = boot();
    Runtime<State, Msg> runtime(std::move(program), std::move(first.first), std::move(env));
    runtime.run(first.second);
    runtime.core().start();
    std::optional<probe::WindowProbe> probe;
    if (options.probe_folder)
        probe.emplace(runtime.core(), *options.probe_folder);
    return runtime.core().exec();
}

} // namespace ui
