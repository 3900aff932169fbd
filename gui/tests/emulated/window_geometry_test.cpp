// Window geometry over restarts of the whole application on one settings
// file: at every zoom the main and filter-editor windows open where and as
// large as they were left, and the file keeps its bytes. Where the window
// system gives no positions (Wayland), the saved ones stay as they were
// and only the sizes are kept.
#include "gui/app/save_settings.h"
#include "gui/config/loader.h"
#include "gui/config/location.h"
#include "gui/testing/emulated_app.h"
#include "output_filter_buttons.h"
#include "test_support.h"
#include "unit_lookup.h"

#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;

const PluggedKestavo8 shown_unit{"00000000000000C3"};

// Where a window lies on the screen and how large its client area is.
QRect on_screen(EmulatedApp& app, ui::WindowId window) {
    const QWidget* w = app.gui().runtime().core().window(window);
    return w ? QRect(w->pos(), w->size()) : QRect();
}

struct Started {
    QRect main;
    QRect editor;
};

// One start: the unit plugged, its EQ editor opened from the main window as
// a user does, and the windows left alone past the geometry's quiet period.
// Any save asked for is written as the application writes it.
Started start_once(const std::filesystem::path& home) {
    EmulatedApp app(EmulatedAppOptions{.config_home = home});
    const EmulatedUnit unit = emulated_kestavo8(shown_unit.serial);
    app.plug(unit);
    EXPECT_TRUE(app.run_until([](const app::AppState& s) { return shown_unit.ready(s); }));
    app.run_for(100ms);
    if (const auto at = output_filter_button_at(app, 0, "EQ Filters"))
        app.user().click_at(app.state().main_window, *at);
    app.run_for(4s);
    Started out;
    out.main = on_screen(app, app.state().main_window);
    if (app.state().filter_editor_window)
        out.editor = on_screen(app, *app.state().filter_editor_window);
    while (const auto save = app.gui().find_effect<app::SaveSettings>()) {
        app::perform_settings_save(*save);
        (void)app.gui().complete<app::SaveSettings>(base::Unit{});
    }
    return out;
}

TEST(WindowGeometry, WindowsReopenAsTheyWereLeftAndNothingIsSavedAtEveryZoom) {
    for (const float zoom : {1.0F, 1.25F, 2.0F}) {
        SCOPED_TRACE(zoom);
        TempFolder home;
        config::Config stored;
        stored.app.show_safety_message_on_startup = false;
        stored.app.check_for_updates_on_startup = false;
        stored.window.scale_factor = zoom;
        // Large enough that the output's "EQ Filters" lies inside the window
        // at zoom 2 as well.
        stored.window.position = {60.0F, 40.0F};
        stored.window.size = {1800.0F, 1000.0F};
        stored.window.filter_editor_position = {300.0F, 200.0F};
        stored.window.filter_editor_size = {1100.0F, 820.0F};
        const auto env = config::Environment::fixed({{"XDG_CONFIG_HOME", home.str()}});
        const auto file = config::config_dir(env);
        ASSERT_TRUE(file.has_value());
        app::perform_settings_save(app::SaveSettings{stored, *file, 1});
        const std::string written = read_text(*file);
        ASSERT_FALSE(written.empty());

        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            const Started s = start_once(home.path());
            EXPECT_EQ(s.main, QRect(60, 40, 1800, 1000));
            EXPECT_EQ(s.editor, QRect(300, 200, 1100, 820));
            // Whatever the start saved, the file holds what it held.
            EXPECT_EQ(read_text(*file), written);
        }
    }
}

// Writes every save the application asked for, as it writes them.
void write_asked_saves(EmulatedApp& app) {
    while (const auto save = app.gui().find_effect<app::SaveSettings>()) {
        app::perform_settings_save(*save);
        (void)app.gui().complete<app::SaveSettings>(base::Unit{});
    }
}

// The settings file's lines that name a window's position.
std::vector<std::string> position_lines(const std::string& file) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < file.size()) {
        const std::size_t end = std::min(file.find('\n', from), file.size());
        const std::string line = file.substr(from, end - from);
        if (line.find("position") != std::string::npos)
            out.push_back(line);
        from = end + 1;
    }
    return out;
}

TEST(WindowGeometry, WhereTheWindowSystemGivesNoPositionsTheSavedOnesStayAndSizesAreSaved) {
    TempFolder home;
    config::Config stored;
    stored.app.show_safety_message_on_startup = false;
    stored.app.check_for_updates_on_startup = false;
    stored.window.position = {60.0F, 40.0F};
    stored.window.size = {1800.0F, 1000.0F};
    stored.window.filter_editor_position = {300.0F, 200.0F};
    stored.window.filter_editor_size = {1100.0F, 820.0F};
    stored.window.telemetry_position = {500.0F, 260.0F};
    const auto env = config::Environment::fixed({{"XDG_CONFIG_HOME", home.str()}});
    const auto file = config::config_dir(env);
    ASSERT_TRUE(file.has_value());
    app::perform_settings_save(app::SaveSettings{stored, *file, 1});
    const std::vector<std::string> positions = position_lines(read_text(*file));
    ASSERT_EQ(positions.size(), 3U);

    EmulatedApp app(EmulatedAppOptions{.config_home = home.path(),
                                       .window_positions = ui::WindowPositions::NotGiven});
    const EmulatedUnit unit = emulated_kestavo8(shown_unit.serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return shown_unit.ready(s); }));
    app.run_for(100ms);
    const auto at = output_filter_button_at(app, 0, "EQ Filters");
    ASSERT_TRUE(at);
    app.user().click_at(app.state().main_window, *at);
    ASSERT_TRUE(app.user().click(ui::testing::text("Debug", app.state().main_window)));
    ASSERT_TRUE(app.user().click(ui::testing::text("Telemetry")));
    app.run_for(300ms);
    ASSERT_TRUE(app.state().filter_editor_window);
    ASSERT_TRUE(app.state().telemetry_window);
    auto& core = app.gui().runtime().core();
    QWidget* main = core.window(app.state().main_window);
    QWidget* editor = core.window(*app.state().filter_editor_window);
    QWidget* telemetry = core.window(*app.state().telemetry_window);
    ASSERT_TRUE(main && editor && telemetry);
    // What a Wayland compositor's client sees of its windows' places: the
    // frame's offset from a surface at 0,0, for every window.
    for (QWidget* w : {main, editor, telemetry})
        w->move(-3, -30);
    app.run_for(4s);
    write_asked_saves(app);
    EXPECT_EQ(position_lines(read_text(*file)), positions) << "at start";

    // The user drags the main window's and the editor's edges; the new
    // sizes are saved once the windows have settled.
    main->resize(1500, 900);
    editor->resize(1200, 900);
    app.run_for(4s);
    write_asked_saves(app);
    {
        const std::string after_resize = read_text(*file);
        EXPECT_EQ(position_lines(after_resize), positions) << "after a resize";
        const config::Config read = config::config_from_text(after_resize);
        EXPECT_EQ(read.window.size, (config::Pair{1500.0F, 900.0F}));
        EXPECT_EQ(read.window.filter_editor_size, (config::Pair{1200.0F, 900.0F}));
    }

    // Closing each window as the window system asks saves again.
    telemetry->resize(900, 640);
    telemetry->close();
    editor->close();
    main->close();
    app.run_for(100ms);
    write_asked_saves(app);
    const std::string closed = read_text(*file);
    const config::Config read = config::config_from_text(closed);
    EXPECT_EQ(position_lines(closed), positions) << "after the windows closed";
    EXPECT_EQ(read.window.size, (config::Pair{1500.0F, 900.0F}));
    EXPECT_EQ(read.window.telemetry_size, (config::Pair{900.0F, 640.0F}));
}

} // namespace
} // namespace merovane::testing
