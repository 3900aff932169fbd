// scenes --list | scenes NAME... --out DIR: renders each named scene at the
// main window's normal size (NAME.png) and at its minimum (NAME-min.png).
#include "cut_text_check.h"
#include "gui/app/fonts.h"
#include "gui/app/view.h"
#include "scene.h"
#include "ui/testing/offscreen_screen.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scenes {

std::vector<Scene>& registry() {
    static std::vector<Scene> scenes;
    return scenes;
}

} // namespace scenes

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: scenes --list | scenes NAME... --out DIR | scenes --all --out DIR\n");
    return 2;
}

const scenes::Scene* find(const std::string& name) {
    for (const auto& s : scenes::registry())
        if (s.name == name)
            return &s;
    return nullptr;
}

// The main window of `state` with the scene's dialog laid over it, drawn in
// a window of its own.
QImage draw_dialog(const scenes::Scene& scene, const merovane::app::AppState& state,
                   ui::ScreenSize size) {
    namespace app = merovane::app;
    struct Nothing {};
    ui::Program<Nothing, app::Message> program;
    program.update = [](Nothing&, const app::Message&) { return ui::Task<app::Message>(); };
    program.view = [&](const Nothing&, ui::WindowId) {
        return ui::Elements<app::Message>::modal(app::view(state, state.main_window),
                                                 scene.dialog(state));
    };
    ui::testing::Harness<Nothing, app::Message> harness(std::move(program), Nothing{});
    ui::WindowSettings settings;
    settings.size = size;
    const ui::WindowId window = harness.open_window(settings);
    return harness.grab(window);
}

bool render(const scenes::Scene& scene, ui::ScreenSize size, const std::filesystem::path& file) {
    merovane::testing::EmulatedAppOptions options;
    options.window_size = size;
    // Laid out with the fonts the pictures are painted in, as the application is.
    options.real_text_measurer = true;
    if (scene.carries_firmware)
        options.carried_firmware = merovane::testing::generated_firmware();
    merovane::testing::EmulatedApp app(options);
    scene.reach(app);
    app.run_for(std::chrono::milliseconds(50));
    std::optional<ui::WindowId> window;
    if (scene.window) {
        window = scene.window(app.state());
        if (!window) {
            std::fprintf(stderr, "scenes: %s has no window to draw\n", scene.name.c_str());
            return false;
        }
    }
    const QImage picture = scene.dialog ? draw_dialog(scene, app.state(), size)
                           : window     ? app.grab(*window)
                                        : app.grab();
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()))) {
        std::fprintf(stderr, "scenes: could not write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    const auto cut = scenes::cut_texts();
    for (const auto& t : cut)
        std::fprintf(stderr, "scenes: %s cuts the text \"%s\"\n", file.c_str(), t.c_str());
    return cut.empty();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    if (args.size() == 1 && args[0] == "--list") {
        for (const auto& s : scenes::registry())
            std::printf("%-20s %s\n", s.name.c_str(), s.description.c_str());
        return 0;
    }
    std::vector<std::string> names;
    std::filesystem::path out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--all")
            for (const auto& s : scenes::registry())
                names.push_back(s.name);
        else
            names.push_back(args[i]);
    }
    if (names.empty() || out.empty())
        return usage();
    for (const auto& n : names)
        if (!find(n)) {
            std::fprintf(stderr, "scenes: no scene named %s (see --list)\n", n.c_str());
            return 2;
        }
    // The application fits its main window to its monitor: on the offscreen
    // platform's own 800 x 600 screen the normal-size pictures would come
    // out narrower than asked. Windows without the made-up frame, so each
    // keeps the size its scene gives it.
    std::optional<ui::testing::OffscreenScreenConfig> screen_config(
        std::in_place, ui::testing::OffscreenScreen{1920, 1080, false});
    int qt_argc = 1;
    char name[] = "scenes";
    char* qt_argv[] = {name, nullptr};
    QApplication qt(qt_argc, qt_argv);
    // Read while the platform started.
    screen_config.reset();
    merovane::app::register_fonts();
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (made || !std::filesystem::is_directory(out)) {
        std::fprintf(stderr, "scenes: %s is not a folder that can be written\n", out.c_str());
        return 1;
    }
    bool ok = true;
    for (const auto& n : names) {
        const auto* scene = find(n);
        const auto [normal, minimum] =
            scene->sizes.value_or(std::pair{ui::ScreenSize{1024, 768}, ui::ScreenSize{600, 600}});
        ok = render(*scene, normal, out / (n + ".png")) && ok;
        ok = render(*scene, minimum, out / (n + "-min.png")) && ok;
    }
    return ok ? 0 : 1;
}
