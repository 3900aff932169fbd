// The application spine driven headless: boot, closing, zoom and the
// geometry debounce, with fake services and a temporary settings folder.
#include "app_support.h"
#include "base/log_capture.h"
#include "gui/app/boot.h"
#include "gui/app/demo_units.h"
#include "gui/app/display.h"
#include "gui/app/save_settings.h"
#include "gui/app/subscription.h"
#include "gui/app/termination.h"
#include "gui/app/update.h"
#include "gui/app/view.h"
#include "gui/config/loader.h"
#include "gui/config/location.h"
#include "test_support.h"
#include "ui/testing/harness.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::app {
namespace {

using namespace std::chrono_literals;
using Harness = ui::testing::Harness<AppState, Message>;

// Boots into a harness whose state reads the harness's virtual clock, with
// settings saved under `settings_path`.
class App {
public:
    // Order matters here: boot makes the state, `adjust` edits it before any program sees it, the
    // harness is built on the result, and the opening task runs last. An `adjust` callback can
    // therefore add devices or replace services that the first view will already use.
    explicit App(config::Config config, std::optional<std::filesystem::path> settings_path,
                 const std::function<void(AppState&)>& adjust = {})
        : clock_(std::make_shared<const ui::Clock*>(nullptr)) {
        // The opening task is kept aside because it needs a harness to run in, and the state must
        // first be adjusted and moved into that harness.
        auto [state, open] = boot(std::move(config), std::move(settings_path), std::nullopt);
        if (adjust)
            adjust(state);
        AppContext context = apptest::test_context();
        // The context has to exist before the harness that owns the clock, so the closure holds a
        // shared slot that is still null at this point. It reads the slot at each call, which is
        // valid once the harness's clock has been stored in it below.
        context.now = [clock = clock_] { return (*clock)->now(); };
        harness_.emplace(apptest::test_program(std::move(context)), std::move(state));
        *clock_ = harness_->fakes().clock.get();
        // Run after the clock slot is filled, since updates set off by the opening window may ask
        // for the time.
        harness_->run(open);
    }
    Harness& h() { return *harness_; }
    const AppState& state() { return harness_->state(); }
    // Counts the saves that were asked for and not yet completed. The harness holds these effects
    // without performing them, so the number keeps growing until a test completes one, and no file
    // is written by waiting.
    std::size_t pending_saves() {
        std::size_t n = 0;
        for (const auto& e : harness_->pending_effects())
            if (e.as<SaveSettings>())
                ++n;
        return n;
    }

private:
    // Shared with the context's `now` closure. The slot is owned jointly, but the clock it points
    // to belongs to the harness, so the pointer is good for as long as `harness_` lives.
    std::shared_ptr<const ui::Clock*> clock_;
    // Optional because the harness can't be built in the initializer list: it needs the state that
    // boot returns in the constructor's body.
    std::optional<Harness> harness_;
};

// Resolves the path through the real lookup, with a fixed environment whose XDG_CONFIG_HOME is the
// temporary folder, so the tests leave the user's own settings alone. The result is the settings
// file itself; its parent is the folder that holds it.
std::filesystem::path settings_file(const testing::TempFolder& xdg) {
    auto env = config::Environment::fixed({{"XDG_CONFIG_HOME", xdg.str()}});
    auto path = config::config_dir(env);
    EXPECT_TRUE(path.has_value());
    return path.value();
}

TEST(MainWindowSettings, RaisesSmallSizesAndNegativePositions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        config::Pair position, size;
        ui::ScreenPoint want_position;
        ui::ScreenSize want_size;
    };
    // Each axis is corrected on its own: in the first row x goes from -30 to 0 while y stays 200,
    // and 500 by 400 becomes 600 by 600. The last row has NaN in one half of each pair. NaN
    // compares false with everything, so a plain `std::max(value, limit)` would let it through; it
    // must end as 0 for a position and 600 for a size.
    const Case cases[] = {
        {{-30, 200}, {500, 400}, {0, 200}, {600, 600}},
        {{10, 20}, {1883, 849}, {10, 20}, {1883, 849}},
        {{nan, -1}, {nan, 700}, {0, 0}, {600, 700}},
    };
    for (const auto& c : cases) {
        config::Config cfg;
        cfg.window.position = c.position;
        cfg.window.size = c.size;
        const ui::WindowSettings s = main_window_settings(cfg);
        EXPECT_EQ(s.position, c.want_position);
        EXPECT_EQ(s.size, c.want_size);
        EXPECT_EQ(s.min_size, (ui::ScreenSize{600, 600}));
        EXPECT_TRUE(s.resizable && s.decorated && s.visible);
    }
}

TEST(Boot, OpensOneMainWindowWithTitleAndMinimumSize) {
    config::Config cfg;
    // Both values are out of range on purpose, to show that the corrected settings reach the real
    // widget.
    cfg.window.position = {-30, 200};
    cfg.window.size = {500, 400};
    App app(cfg, std::nullopt);

    const auto windows = app.h().core().windows();
    ASSERT_EQ(windows.size(), 1U);
    EXPECT_EQ(app.state().main_window, windows[0]);
    // Showing the window may report its first position and size as a move
    // and a resize; those are the geometry the window opened with.
    EXPECT_EQ(app.state().config.app, cfg.app);
    EXPECT_EQ(app.state().config.window.scale_factor, cfg.window.scale_factor);
    QWidget* w = app.h().core().window(windows[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), "Velmora Merovane");
    EXPECT_EQ(w->minimumSize(), QSize(600, 600));
    // A lower bound and not an exact size: the configured 500 by 400 must have been raised, but
    // the window may be given more than the minimum.
    EXPECT_GE(w->width(), 600);
    EXPECT_GE(w->height(), 600);
    EXPECT_TRUE(app.h().find_text("Get started by plugging in your Velmora DSP").has_value());
}

TEST(Boot, TheChartOpensWithTheOptionsTheSettingsKeep) {
    config::Config cfg;
    cfg.app.chart_options.show_chain = true;
    cfg.app.chart_options.eq.show_phase = true;
    cfg.app.chart_options.eq.show_all_traces = true;
    cfg.app.chart_options.fir.magnitude = config::MagnitudeRange::Wide;
    auto [state, open] = boot(cfg, std::nullopt, std::nullopt);
    (void)open;
    // Left at the defaults, the chart would show them and the next change
    // would write them over the other editors' saved options.
    EXPECT_EQ(state.devices->chart_settings, cfg.app.chart_options);
    // Reads the options back for one editor as well, so the test covers the lookup by editor type
    // and not just the stored whole.
    const auto eq = state.devices->chart_settings.chart_options(config::EditorType::Eq);
    EXPECT_TRUE(eq.show_phase);
    EXPECT_TRUE(eq.show_all_traces);
}

// The unit bar spans the window, so the unit controls get the room beside
// the selector: the Active Source pick list is shown whole and the format
// box stands to its right, wherever the bar has the room for them (a
// narrower window scrolls them sideways).
TEST(UnitBar, TheControlsHaveTheWidthOfTheBar) {
    for (const int width : {1280, 1883}) {
        App app(config::Config{}, std::nullopt, [](AppState& s) {
            // The demo unit is added before the first view, so the unit controls are there from
            // the start. The app's own context doesn't exist yet when this callback runs, hence
            // the shared one.
            create_demo_device(s, apptest::ctx, dsp_protocol::Model::Kestavo8);
        });
        QWidget* window = app.h().core().window(app.state().main_window);
        ASSERT_NE(window, nullptr);
        window->resize(width, 700);
        // The resize has to be laid out before the positions below are read; otherwise they could
        // still be those of the old width.
        app.h().settle();
        const auto bar = app.h().find_key("unit-bar");
        const auto source = app.h().find_key("active-source");
        const auto format = app.h().find_key("audio-format");
        ASSERT_TRUE(bar && bar->widget && source && source->widget && format && format->widget);
        EXPECT_EQ(bar->widget->width(), width);
        // The right edge in window coordinates, so that it can be compared with a widget that may
        // have another parent. The point at x = width lies just past the last pixel, which is why
        // touching the format box is allowed below.
        const int source_right =
            source->widget->mapTo(window, QPoint(source->widget->width(), 0)).x();
        const int format_left = format->widget->mapTo(window, QPoint(0, 0)).x();
        EXPECT_LE(source_right, format_left) << width << ": the pick list runs under the format";
        // With a width of 1280 the box must start beyond 640, and with 1883 beyond 941.
        EXPECT_GT(format_left, width / 2) << "the format box stands at the bar's right end";
    }
}

TEST(Closing, SavesTheSettingsThenExitsWithZero) {
    testing::TempFolder xdg;
    const auto path = settings_file(xdg);
    App app(config::Config{}, path);
    const ui::WindowId main = app.state().main_window;
    // Gives the close something unsaved: no time is advanced after this move, so the debounce
    // can't have stored it already.
    app.h().dispatch(WindowChanged{main, ui::window_event::Moved{{40, 60}}});

    // Starts after boot and the move, so the counts below cover the close alone.
    base::ScopedLogCapture logs;
    app.h().dispatch(WindowChanged{main, ui::window_event::CloseRequested{}});
    EXPECT_TRUE(app.h().core().windows().empty());
    EXPECT_EQ(logs.with_message("Merovane closing").size(), 1U);
    EXPECT_EQ(logs.with_message("Window geometry persisted on close").size(), 1U);
    // The run must not end before the settings are written.
    EXPECT_FALSE(app.h().core().exit_requested());
    const auto save = app.h().find_effect<SaveSettings>();
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->path, path);
    // The harness doesn't write the file, so the test does it by hand. Completing the effect
    // afterwards delivers the result to the program, and that answer is what lets it exit.
    perform_settings_save(*save);
    ASSERT_TRUE(app.h().complete<SaveSettings>(base::Unit{}));

    EXPECT_TRUE(app.h().core().exit_requested());
    EXPECT_EQ(app.h().core().exit_status(), 0);
    // Read back from disk, which proves that the move reached the file and not just the state in
    // memory.
    const config::Config stored = config::config_from_text(testing::read_text(path));
    EXPECT_EQ(stored.window.position, (config::Pair{40, 60}));
}

TEST(SettingsSaves, TheNewestRequestWinsInWhateverOrderTheSavesRun) {
    testing::TempFolder xdg;
    const auto path = settings_file(xdg);
    App app(config::Config{}, path);
    // From the default zoom these give 1.05 and then 1.10. Each save carries its own copy of the
    // settings, so the two effects hold different values.
    app.h().dispatch(Shortcut{ShortcutAction::ZoomIn, app.state().main_window});
    app.h().dispatch(Shortcut{ShortcutAction::ZoomIn, app.state().main_window});
    std::vector<ui::AnyEffect> saves;
    for (const auto& e : app.h().pending_effects())
        if (e.as<SaveSettings>())
            saves.push_back(e);
    ASSERT_EQ(saves.size(), 2U);
    // The rising request number is what lets a save that runs late be recognised as the older one.
    EXPECT_LT(saves[0].as<SaveSettings>()->request, saves[1].as<SaveSettings>()->request);

    // Two pool threads may take them in either order: the later request runs
    // first here, and the earlier one must not overwrite it.
    ui::EffectRegistry registry;
    // Goes through the registered handler, since the order between saves is what is tested and
    // both must pass through the same registration.
    register_settings_saves(registry);
    const auto* perform = registry.find(typeid(SaveSettings));
    ASSERT_NE(perform, nullptr);
    // The completion callback is empty because the outcome is judged by the file alone.
    perform->perform(saves[1], [](std::any) {});
    perform->perform(saves[0], [](std::any) {});
    const config::Config stored = config::config_from_text(testing::read_text(path));
    // 1.10 comes from the second request; 1.05 here would mean that the first one had overwritten
    // it.
    EXPECT_FLOAT_EQ(stored.window.scale_factor, 1.10F);
}

TEST(SettingsSaves, AFolderRemovedWhileRunningIsMadeAgainAtTheNextSave) {
    testing::TempFolder xdg;
    const auto env = config::Environment::fixed({{"XDG_CONFIG_HOME", xdg.str()}});
    const auto path = settings_file(xdg);
    App app(config::Config{}, path, [env](AppState& state) {
        // The callback is kept in the state and runs during later updates, so it captures its own
        // copy of the environment.
        state.locate_settings = [env]() -> std::optional<std::filesystem::path> {
            auto dir = config::config_dir(env);
            return dir ? std::optional(dir.value()) : std::nullopt;
        };
    });
    // Removed after boot, so the running program still holds a path whose folder is gone.
    std::filesystem::remove_all(path.parent_path());
    app.h().dispatch(Shortcut{ShortcutAction::ZoomIn, app.state().main_window});
    const auto save = app.h().find_effect<SaveSettings>();
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->path, path);
    // Checked before the save is performed: the folder is made again while the shortcut is being
    // handled, not by the write.
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
    perform_settings_save(*save);
    EXPECT_FLOAT_EQ(config::config_from_text(testing::read_text(path)).window.scale_factor, 1.05F);
}

TEST(Termination, ASigtermClosesLikeTheWindowSavingTheSettingsAndExitsWithZero) {
    // Caught from here on for this test process; the subscription watches
    // the pipe from the first view.
    install_termination_signals();
    // A negative descriptor would mean there is no pipe to watch, and the raise below could then
    // never close the window.
    ASSERT_GE(termination_signal_fd(), 0);
    testing::TempFolder xdg;
    const auto path = settings_file(xdg);
    App app(config::Config{}, path);
    const ui::WindowId main = app.state().main_window;
    app.h().dispatch(WindowChanged{main, ui::window_event::Moved{{70, 80}}});

    base::ScopedLogCapture logs;
    // `raise` returns after the handler has run, but the handler merely signals through the pipe.
    // The close itself happens when the event loop reads it.
    ASSERT_EQ(::raise(SIGTERM), 0); // without the handler this ends the test run
    // How many rounds the pipe needs to be noticed isn't fixed, so the loop stops as soon as the
    // window is gone and gives up after 20.
    for (int i = 0; i < 20 && !app.h().core().windows().empty(); ++i)
        app.h().settle();
    EXPECT_TRUE(app.h().core().windows().empty());
    EXPECT_EQ(logs.with_message("Asked to end by the system; closing").size(), 1U);
    EXPECT_EQ(logs.with_message("Merovane closing").size(), 1U);
    EXPECT_EQ(logs.with_message("Unsaved profile edits were discarded").size(), 0U);
    // As with a close by the user, the exit waits until the save has been completed.
    EXPECT_FALSE(app.h().core().exit_requested());
    const auto save = app.h().find_effect<SaveSettings>();
    ASSERT_TRUE(save.has_value());
    perform_settings_save(*save);
    ASSERT_TRUE(app.h().complete<SaveSettings>(base::Unit{}));
    EXPECT_TRUE(app.h().core().exit_requested());
    EXPECT_EQ(app.h().core().exit_status(), 0);
    EXPECT_EQ(config::config_from_text(testing::read_text(path)).window.position,
              (config::Pair{70, 80}));
    // The handler gives the next SIGTERM its default effect again.
    struct sigaction now {};
    // With a null new action, `sigaction` changes nothing and just reports the current one.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(Termination, BeforeTheMainWindowExistsTheSettingsAreStillSaved) {
    // A default state has no main window, so the request can't go through closing one. Update is
    // called directly, without a harness.
    AppState state;
    // Nothing is written here: the test inspects the save effect and doesn't perform it.
    state.settings_path = "/tmp/unused/Merovane.toml";
    const Task t = update(state, apptest::test_context(), TerminationRequested{});
    // Both effects must be in the one task. Their presence is checked, not their order.
    EXPECT_TRUE(t.find_effect<SaveSettings>().has_value());
    const auto exit = t.find_effect<ui::effect::Exit>();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->status, 0);
}

TEST(Closing, WithoutASettingsFolderStillExits) {
    App app(config::Config{}, std::nullopt);
    app.h().dispatch(WindowChanged{app.state().main_window, ui::window_event::CloseRequested{}});
    // With no path there is no save to wait for, so the close asks for the exit at once and no
    // completion step is needed.
    EXPECT_EQ(app.pending_saves(), 0U);
    EXPECT_TRUE(app.h().core().exit_requested());
    EXPECT_EQ(app.h().core().exit_status(), 0);
}

TEST(Closing, RequestsForUnknownWindowsDoNothing) {
    App app(config::Config{}, std::nullopt);
    // An id that no open window has. Neither a close request nor a closed report for it may be
    // taken for the main window's, which would end the run.
    app.h().dispatch(WindowChanged{ui::WindowId{999}, ui::window_event::CloseRequested{}});
    app.h().dispatch(WindowChanged{ui::WindowId{999}, ui::window_event::Closed{}});
    EXPECT_EQ(app.h().core().windows().size(), 1U);
    EXPECT_FALSE(app.h().core().exit_requested());
}

TEST(ShortcutFilter, MapsZoomKeysOnlyWithCtrl) {
    ui::Modifiers ctrl;
    ctrl.ctrl = true;
    ui::Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    const ui::WindowId w{3};
    struct Case {
        ui::KeyPress key;
        std::optional<Message> want;
    };
    // The text is compared whole, so "==" is refused although it begins with "=". Shift doesn't
    // spoil a match, and neither do the extra flags set in the third and fourth rows. Escape needs
    // no Ctrl.
    const Case cases[] = {
        {{ui::NamedKey::None, "=", ctrl}, Shortcut{ShortcutAction::ZoomIn, w}},
        {{ui::NamedKey::None, "=", ctrl_shift}, Shortcut{ShortcutAction::ZoomIn, w}},
        {{ui::NamedKey::None, "+", ctrl, false, true}, Shortcut{ShortcutAction::ZoomIn, w}},
        {{ui::NamedKey::None, "-", ctrl, true}, Shortcut{ShortcutAction::ZoomOut, w}},
        {{ui::NamedKey::None, "=", {}}, std::nullopt},
        {{ui::NamedKey::None, "-", {}}, std::nullopt},
        {{ui::NamedKey::None, "a", ctrl}, std::nullopt},
        {{ui::NamedKey::None, "==", ctrl}, std::nullopt},
        {{ui::NamedKey::Escape, "", {}}, Shortcut{ShortcutAction::Escape, w}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortcut_filter(c.key, w), c.want) << c.key.text;
}

TEST(Zoom, StepsAndClampsAtTheLimitsAndSavesEveryTime) {
    testing::TempFolder xdg;
    struct Case {
        float start;
        ShortcutAction action;
        float want;
    };
    // One step is 0.05 and the range is 0.1 to 3.0. From 2.98 a step would give 3.03, cut to 3.0;
    // from 0.12 it would give 0.07, raised to 0.1. At a limit the value stays put.
    const Case cases[] = {
        {1.0F, ShortcutAction::ZoomIn, 1.05F},  {1.0F, ShortcutAction::ZoomOut, 0.95F},
        {2.98F, ShortcutAction::ZoomIn, 3.0F},  {3.0F, ShortcutAction::ZoomIn, 3.0F},
        {0.12F, ShortcutAction::ZoomOut, 0.1F}, {0.1F, ShortcutAction::ZoomOut, 0.1F},
    };
    for (const auto& c : cases) {
        config::Config cfg;
        cfg.window.scale_factor = c.start;
        App app(cfg, settings_file(xdg));
        base::ScopedLogCapture logs;
        app.h().dispatch(Shortcut{c.action, app.state().main_window});
        EXPECT_FLOAT_EQ(app.state().config.window.scale_factor, c.want) << c.start;
        // Holds for the rows at the limits too: a step that changes nothing is still logged and
        // saved.
        EXPECT_EQ(logs.with_message("Zoom level changed").size(), 1U);
        ASSERT_EQ(app.pending_saves(), 1U);
        EXPECT_FLOAT_EQ(app.h().find_effect<SaveSettings>()->config.window.scale_factor, c.want);
    }
}

TEST(Zoom, CtrlKeysInTheMainWindowReachTheZoom) {
    App app(config::Config{}, std::nullopt);
    QWidget* w = app.h().core().window(app.state().main_window);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    // Sends the key to the native window and not to the widget, the level at which Qt receives
    // keys from the platform. `sendEvent` is synchronous and doesn't take ownership, so the event
    // can live on the stack; settling then runs the messages it caused.
    auto press = [&](int key, Qt::KeyboardModifiers mods, const char* text) {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString::fromLatin1(text));
        QCoreApplication::sendEvent(w->windowHandle(), &e);
        app.h().settle();
    };
    press(Qt::Key_Equal, Qt::ControlModifier, "=");
    EXPECT_FLOAT_EQ(app.state().config.window.scale_factor, 1.05F);
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+");
    EXPECT_FLOAT_EQ(app.state().config.window.scale_factor, 1.10F);
    // Without Ctrl the same key must leave the zoom at 1.10.
    press(Qt::Key_Equal, Qt::NoModifier, "=");
    EXPECT_FLOAT_EQ(app.state().config.window.scale_factor, 1.10F);
    press(Qt::Key_Minus, Qt::ControlModifier, "-");
    EXPECT_FLOAT_EQ(app.state().config.window.scale_factor, 1.05F);
}

TEST(Zoom, EscapeInTheMainWindowIsIgnored) {
    App app(config::Config{}, std::nullopt);
    // The filter turns Escape into a shortcut for whichever window has the key, so it is up to
    // update to ignore it for the main one.
    app.h().dispatch(Shortcut{ShortcutAction::Escape, app.state().main_window});
    EXPECT_EQ(app.h().core().windows().size(), 1U);
    EXPECT_FALSE(app.h().core().exit_requested());
}

TEST(GeometryDebounce, SavesOnceThreeSecondsAfterTheLastMove) {
    testing::TempFolder xdg;
    config::Config cfg;
    // A zoom other than 1 would expose any scaling of the stored position or size.
    cfg.window.scale_factor = 2.0F;
    App app(cfg, settings_file(xdg));
    const ui::WindowId main = app.state().main_window;
    base::ScopedLogCapture logs;

    // Ten seconds of dragging, an event every 100 ms.
    for (int i = 0; i < 100; ++i) {
        // The last pass has i = 99 and so x = 109, the position expected below. Each event
        // restarts the three seconds, so ten seconds of moves cause no save.
        app.h().dispatch(WindowChanged{main, ui::window_event::Moved{{10.0 + i, 20}}});
        app.h().advance(100ms);
    }
    // A resize restarts the same wait, so the three seconds count from here.
    app.h().dispatch(WindowChanged{main, ui::window_event::Resized{{800, 700}}});
    EXPECT_EQ(app.pending_saves(), 0U);
    EXPECT_TRUE(app.state().main_geometry_dirty);

    app.h().advance(2900ms);
    EXPECT_EQ(app.pending_saves(), 0U);
    // Brings the quiet time to 3.25 s. The extra 250 ms leaves room for the repeating timer to
    // notice that the wait is over.
    app.h().advance(350ms);
    ASSERT_EQ(app.pending_saves(), 1U);
    EXPECT_FALSE(app.state().geometry_changed_at);
    EXPECT_FALSE(app.state().main_geometry_dirty);
    // Stored as reported, whatever the zoom: the window reopens there.
    const auto save = app.h().find_effect<SaveSettings>();
    EXPECT_EQ(save->config.window.position, (config::Pair{109, 20}));
    EXPECT_EQ(save->config.window.size, (config::Pair{800, 700}));
    EXPECT_EQ(logs.with_message("Main window geometry settled; persisting").size(), 1U);

    // The timer has stopped: nothing more without new moves.
    for (const auto& id : app.h().core().running_sources())
        EXPECT_EQ(id.rfind("every:", 0), std::string::npos) << id;
    // Well past another full wait, so a save that repeated itself would show up in the count.
    app.h().advance(10s);
    EXPECT_EQ(app.pending_saves(), 1U);
}

// A window reporting the geometry it was opened with, as every start does,
// leaves the settings file alone.
TEST(GeometryDebounce, TheGeometryAWindowOpenedWithIsNoChange) {
    testing::TempFolder xdg;
    config::Config cfg;
    cfg.window.position = {40, 60};
    cfg.window.size = {800, 700};
    App app(cfg, settings_file(xdg));
    const ui::WindowId main = app.state().main_window;
    // Lets any wait started by the opening window run out first.
    app.h().advance(3250ms);
    // May be zero or more, depending on what the window reported as it opened, so the checks below
    // compare with it instead of a fixed number.
    const auto before = app.pending_saves();
    // Whatever the window reported while it opened is stored; the same
    // report again changes nothing.
    const auto stored = app.state().config.window;
    app.h().dispatch(WindowChanged{
        main, ui::window_event::Moved{{stored.position.first, stored.position.second}}});
    app.h().dispatch(
        WindowChanged{main, ui::window_event::Resized{{stored.size.first, stored.size.second}}});
    EXPECT_FALSE(app.state().main_geometry_dirty);
    app.h().advance(3250ms);
    EXPECT_EQ(app.pending_saves(), before);
    // A real move is saved as before.
    app.h().dispatch(WindowChanged{
        main, ui::window_event::Moved{{stored.position.first + 1, stored.position.second}}});
    app.h().advance(3250ms);
    // One more than before, as the earlier saves are never completed and stay in the count. A
    // shift of a single unit is enough to count as a move.
    EXPECT_EQ(app.pending_saves(), before + 1);
}

TEST(GeometryDebounce, MovesOfUnknownWindowsStoreNothingButStillSave) {
    // A main window that fits the test screen, so that nothing fits it.
    config::Config cfg;
    cfg.window.position = {0, 0};
    cfg.window.size = {600, 600};
    // The path needn't exist, because the save is counted and not performed.
    App app(cfg, std::filesystem::path("/nonexistent/Merovane.toml"));
    base::ScopedLogCapture logs;
    app.h().dispatch(WindowChanged{ui::WindowId{999}, ui::window_event::Moved{{5, 5}}});
    app.h().advance(3250ms);
    // The foreign move starts the wait like any other, so a save is asked for, yet it carries
    // unchanged settings. The log line stays out because the main window's geometry was not marked
    // as changed.
    ASSERT_EQ(app.pending_saves(), 1U);
    EXPECT_EQ(app.state().config, cfg);
    EXPECT_TRUE(logs.with_message("Main window geometry settled; persisting").empty());
}

TEST(WindowSystem, IsConfiguredByDisplayWaylandOrPlatform) {
    using config::Environment;
    // Fixed environments keep the result independent of the machine that runs the tests.
    EXPECT_FALSE(window_system_configured(Environment::fixed({})));
    // An empty DISPLAY counts as not set.
    EXPECT_FALSE(window_system_configured(Environment::fixed({{"DISPLAY", ""}})));
    EXPECT_TRUE(window_system_configured(Environment::fixed({{"DISPLAY", ":0"}})));
    EXPECT_TRUE(window_system_configured(Environment::fixed({{"WAYLAND_DISPLAY", "wayland-0"}})));
    // Naming a Qt platform is enough by itself, since one such as offscreen needs no display
    // server.
    EXPECT_TRUE(window_system_configured(Environment::fixed({{"QT_QPA_PLATFORM", "offscreen"}})));
}

} // namespace
} // namespace merovane::app
