// The messages handled by the application core itself: the system report,
// display metrics, dialogs' timers, toasts, the secondary windows' closing
// and the background panic; pure update calls where the task tells all,
// the headless harness where the runtime must carry the task out.
#include "app_support.h"
#include "base/log_capture.h"
#include "gui/app/boot.h"
#include "gui/app/delay.h"
#include "gui/app/save_settings.h"
#include "gui/app/update.h"
#include "gui/logger/panic_handler.h"
#include "test_support.h"
#include "ui/testing/harness.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace merovane::app {
namespace {

using apptest::ctx;

using namespace std::chrono_literals;
using Harness = ui::testing::Harness<AppState, Message>;
using testing::field_of;

// Sends messages through update() and checks both the changed state and the returned task, whose
// effects are only descriptions until a runtime carries them out. Where carrying them out matters,
// boot() supplies a state and a task: the state moves into a Harness, the task is run there, and
// effects left waiting are answered by the test through complete(). Tests that count log entries
// create their capture before the messages in question. Times travel inside messages and toast ids
// come from a passed function, so the timeout and toast order are tested without waiting or
// chance.
ui::SystemInfo report(std::string backend, std::string adapter) {
    ui::SystemInfo info;
    info.os = "Debian GNU/Linux 12";
    info.graphics_backend = std::move(backend);
    info.graphics_adapter = std::move(adapter);
    return info;
}

using apptest::plain_state;

TEST(Boot, AsksForTheWindowAndTheSystemReportAndPreparesTheResponses) {
    config::Config cfg;
    // With the caution on, boot would open a dialog and the check for an empty modal below would
    // fail.
    cfg.app.show_safety_message_on_startup = false;
    // The start-up version check has its own test.
    cfg.app.check_for_updates_on_startup = false;
    auto [state, task] = boot(cfg, std::nullopt, std::filesystem::path("/logs"));
    const auto effects = task.effects();
    // The exact count also guards the indexed accesses that follow. The order is part of the
    // check: window first, then the system query, then the preparation.
    ASSERT_EQ(effects.size(), 3U);
    ASSERT_NE(effects[0].as<ui::effect::OpenWindow>(), nullptr);
    EXPECT_EQ(effects[0].as<ui::effect::OpenWindow>()->settings, main_window_settings(cfg));
    EXPECT_NE(effects[1].as<ui::effect::QuerySystemInfo>(), nullptr);
    EXPECT_NE(effects[2].as<PrepareResponses>(), nullptr);
    EXPECT_FALSE(state.modal.has_value());
    EXPECT_EQ(state.log_directory, std::filesystem::path("/logs"));
    // Prepared off the GUI thread; nothing is held before the answer.
    EXPECT_FALSE(state.responses.grid || state.responses.fft_plans);

    // The state is moved away here, so later checks must read h.state(). The task is separate and
    // still has to be run for its effects to become pending.
    Harness h(apptest::test_program(), std::move(state));
    h.run(task);
    // The test plays the worker: it computes the result itself and hands it over as the answer to
    // the pending effect. A false return would mean that no such effect was waiting.
    ASSERT_TRUE(h.complete<PrepareResponses>(prepare_response_calculations()));
    const ResponseCalculations& r = h.state().responses;
    ASSERT_TRUE(r.grid && r.fft_plans);
    const auto& freqs = *r.grid->frequencies();
    ASSERT_EQ(freqs.size(), 2048U);
    EXPECT_FLOAT_EQ(freqs.front(), 20.0F);
    // The top of the grid is half the 192 kHz sample rate checked next: 192000 / 2 = 96000.
    EXPECT_FLOAT_EQ(freqs.back(), 96000.0F);
    EXPECT_EQ(r.grid->rate(), dsp::SampleRate::Sr192);
    EXPECT_EQ(r.fft_plans->plan_count(), 2U);
}

// Sets the flag explicitly, as the test above does with the opposite value, so neither depends on
// the default settings.
TEST(Boot, OpensTheSafetyCautionWhenTheSettingsAskForIt) {
    config::Config cfg;
    cfg.app.show_safety_message_on_startup = true;
    auto [state, task] = boot(cfg, std::nullopt, std::nullopt);
    ASSERT_TRUE(state.modal.has_value());
    EXPECT_TRUE(std::holds_alternative<modal::SafetyCaution>(*state.modal));
}

TEST(SystemInformation, LogsTheBackendOnceAndRefreshesAnOpenAbout) {
    AppState state = plain_state();
    state.log_directory = "/var/log/merovane";
    base::ScopedLogCapture logs;
    // A report arriving by itself is logged but must not open the About dialog.
    EXPECT_TRUE(update(state, ctx, SystemInformation{report("Vulkan", "GPU A")}).is_none());
    EXPECT_FALSE(state.modal.has_value());

    EXPECT_TRUE(update(state, ctx, ShowAbout{report("Vulkan", "GPU A")}).is_none());
    ASSERT_TRUE(state.modal && std::holds_alternative<modal::About>(*state.modal));
    // The log folder is not part of the message; it is copied from the application state when the
    // dialog opens.
    EXPECT_EQ(std::get<modal::About>(*state.modal).log_directory, state.log_directory);

    (void)update(state, ctx, SystemInformation{report("OpenGL", "GPU B")});
    // The open dialog takes the newer report even though that report is not logged again.
    EXPECT_EQ(std::get<modal::About>(*state.modal).system, report("OpenGL", "GPU B"));

    // Three messages carried a report, yet there is one entry and it holds the first report's
    // values.
    const auto logged = logs.with_message("Graphics backend selected");
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_EQ(logged[0].level, base::Level::Info);
    EXPECT_EQ(logged[0].target, "merovane::merovane");
    EXPECT_EQ(field_of(logged[0], "graphics_backend"), "Vulkan");
    EXPECT_EQ(field_of(logged[0], "graphics_adapter"), "GPU A");
}

TEST(SystemInformation, RefreshAsksTheSystemAgain) {
    AppState state = plain_state();
    // The refresh yields only a query; the new report has to arrive later as a message of its own.
    const Task task = update(state, ctx, RefreshSystemInformation{});
    EXPECT_TRUE(task.find_effect<ui::effect::QuerySystemInfo>().has_value());
}

TEST(DisplayMetricsMessage, LogsTheNumbersAndRetriesAnUnknownMonitor) {
    AppState state = plain_state();
    state.config.window.scale_factor = 1.25F;
    base::ScopedLogCapture logs;

    // The fractions are chosen to tell rounding from truncation: 700.6 must be logged as 701,
    // while 1000.4 becomes 1000. The missing monitor size is what triggers the retry.
    ui::effect::WindowMetrics unknown{{1000.4, 700.6}, 2.0, std::nullopt};
    const Task retry = update(state, ctx, DisplayMetrics{state.main_window, unknown});
    const auto effects = retry.effects();
    // The delay has to come before the query; the other way round the monitor would be asked again
    // at once.
    ASSERT_EQ(effects.size(), 2U);
    ASSERT_NE(effects[0].as<Delay>(), nullptr);
    EXPECT_EQ(effects[0].as<Delay>()->duration, 250ms);
    ASSERT_NE(effects[1].as<ui::effect::QueryWindowMetrics>(), nullptr);
    EXPECT_EQ(effects[1].as<ui::effect::QueryWindowMetrics>()->window, state.main_window);

    ui::effect::WindowMetrics known{{1000.4, 700.6}, 1.0, ui::ScreenSize{1920, 1080}};
    EXPECT_TRUE(update(state, ctx, DisplayMetrics{state.main_window, known}).is_none());
    // The window has gone: nothing to log or ask.
    EXPECT_TRUE(update(state, ctx, DisplayMetrics{state.main_window, std::nullopt}).is_none());

    const auto logged = logs.with_message("Display metrics");
    // Two entries from three messages: the unknown monitor is logged as well as retried, and the
    // answer without metrics adds nothing.
    ASSERT_EQ(logged.size(), 2U);
    EXPECT_EQ(field_of(logged[0], "monitor_width"), "unknown");
    EXPECT_EQ(field_of(logged[0], "monitor_height"), "unknown");
    EXPECT_EQ(field_of(logged[0], "monitor_scale_factor"), "2.00");
    EXPECT_EQ(field_of(logged[0], "window_width"), "1000");
    EXPECT_EQ(field_of(logged[0], "window_height"), "701");
    EXPECT_EQ(field_of(logged[0], "app_scale_factor"), "1.25");
    EXPECT_EQ(field_of(logged[1], "monitor_width"), "1920");
    EXPECT_EQ(field_of(logged[1], "monitor_height"), "1080");
}

TEST(DisplayMetricsMessage, BringsAMainWindowLargerThanItsMonitorInside) {
    AppState state = plain_state();
    // The metrics carry a size but no position, so the fit works from the position kept in the
    // settings.
    state.config.window.position = {25, 100};
    state.config.window.size = {1883, 849};
    ui::effect::WindowMetrics m{{1883, 849}, 1.0, ui::ScreenSize{1280, 900}};
    const Task task = update(state, ctx, DisplayMetrics{state.main_window, m});
    const auto resize = task.find_effect<ui::effect::ResizeWindow>();
    ASSERT_TRUE(resize.has_value());
    // The width is cut from 1883 to 1280, while 849 already fits into 900 and stays. The position
    // is then worked out with the new size: x = 1280 - 1280 = 0 and y = 900 - 849 = 51.
    EXPECT_EQ(resize->size, (ui::ScreenSize{1280, 849}));
    const auto move = task.find_effect<ui::effect::MoveWindow>();
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->position, (ui::ScreenPoint{0, 51}));
    // Another window's metrics are only logged.
    EXPECT_TRUE(update(state, ctx, DisplayMetrics{ui::WindowId{9}, m}).is_none());
}

TEST(WindowFitting, ShrinksAndMovesOnlyWhatRunsPastTheMonitor) {
    struct Case {
        ui::ScreenPoint position;
        ui::ScreenSize window, monitor;
        // An empty member means leave that part alone, so {} stands for a window that needs
        // neither resizing nor moving.
        WindowFit want;
    };
    // In the third case the size fits but the far edges do not: 1500 + 800 passes 1920, so x
    // becomes 1920 - 800 = 1120, and y becomes 1080 - 600 = 480. In the fourth the minimum of 600
    // beats the 500 x 400 monitor; 500 - 600 would be negative, so the position stops at 0.
    const Case cases[] = {
        {{25, 100}, {1883, 849}, {1280, 900}, {ui::ScreenSize{1280, 849}, ui::ScreenPoint{0, 51}}},
        {{10, 10}, {800, 600}, {1920, 1080}, {}},
        {{1500, 900}, {800, 600}, {1920, 1080}, {std::nullopt, ui::ScreenPoint{1120, 480}}},
        // Never below the minimum size, never above or left of the origin.
        {{50, 50}, {1000, 1000}, {500, 400}, {ui::ScreenSize{600, 600}, ui::ScreenPoint{0, 0}}},
        // An empty monitor says nothing.
        {{50, 50}, {1000, 1000}, {0, 0}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fit_on_monitor(c.position, c.window, c.monitor), c.want)
            << c.position.x << "," << c.position.y;
}

TEST(WindowFitting, ASecondaryWindowKeepsItsOwnMinimum) {
    struct Case {
        ui::ScreenPoint position;
        ui::ScreenSize window, monitor, min;
        WindowFit want;
    };
    // In the first case x becomes 1920 - 1024 = 896, while y stays because 300 + 768 = 1068 is
    // within 1080. In the second the height stops at the minimum 768 although the monitor has 720,
    // and no move is asked because the window is at the origin already. In the last, one NaN
    // dimension is enough to give up the whole fit; comparisons with NaN are false, so a plain
    // range test can miss it.
    const Case cases[] = {
        // Saved on a wide monitor that has gone: brought back, full size.
        {{2500, 300}, {1024, 768}, {1920, 1080}, {1024, 768}, {std::nullopt, ui::ScreenPoint{896, 300}}},
        // Larger than the monitor, but never below its minimum.
        {{0, 0}, {1600, 1200}, {1280, 720}, {1024, 768}, {ui::ScreenSize{1280, 768}, std::nullopt}},
        {{300, 200}, {900, 600}, {640, 480}, {800, 500}, {ui::ScreenSize{800, 500}, ui::ScreenPoint{0, 0}}},
        {{10, 20}, {800, 500}, {1920, 1080}, {800, 500}, {}},
        // Nothing to go by.
        {{5000, 5000}, {800, 500}, {std::nan(""), 1080}, {800, 500}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fit_on_monitor(c.position, c.window, c.monitor, c.min), c.want)
            << c.position.x << "," << c.position.y << " " << c.min.width;
}

TEST(DisplayMetricsMessage, SecondaryWindowsAreFittedWhereTheyOpenWithoutTheStartLog) {
    struct Case {
        SecondaryWindowOpened::Which which;
        ui::ScreenSize min;
    };
    const Case cases[] = {{SecondaryWindowOpened::Which::FilterEditor, {1024, 768}},
                          {SecondaryWindowOpened::Which::Telemetry, {800, 500}}};
    for (const auto& c : cases) {
        AppState state = plain_state();
        // Chooses which pair of settings fields the case uses; the position and size of the two
        // windows are stored separately.
        const bool editor = c.which == SecondaryWindowOpened::Which::FilterEditor;
        auto& w = state.config.window;
        (editor ? w.filter_editor_position : w.telemetry_position) = {3000, 2000};
        (editor ? w.filter_editor_size : w.telemetry_size) = {2400, 1600};
        const ui::WindowId window{7};
        // Must come before the metrics message: it makes the state know window 7 as this secondary
        // window, and metrics for an unknown id lead to no fitting.
        const Task opened = update(state, ctx, SecondaryWindowOpened{c.which, window});
        const auto query = opened.find_effect<ui::effect::QueryWindowMetrics>();
        ASSERT_TRUE(query.has_value());
        EXPECT_EQ(query->window, window);

        base::ScopedLogCapture logs;
        ui::effect::WindowMetrics m{{2400, 1600}, 1.0, ui::ScreenSize{1366, 768}};
        const Task fit = update(state, ctx, DisplayMetrics{window, m});
        EXPECT_TRUE(logs.with_message("Display metrics").empty());
        const auto resize = fit.find_effect<ui::effect::ResizeWindow>();
        ASSERT_TRUE(resize.has_value());
        // Both cases end at 768: the editor through its own minimum of 768, telemetry because the
        // monitor's 768 is above its minimum of 500.
        EXPECT_EQ(resize->size, (ui::ScreenSize{1366, std::max(768.0, c.min.height)}));
        const auto move = fit.find_effect<ui::effect::MoveWindow>();
        ASSERT_TRUE(move.has_value());
        // The saved position (3000, 2000) lies off the monitor, and the resized window fills it
        // completely, which leaves only the origin.
        EXPECT_EQ(move->position, (ui::ScreenPoint{0, 0}));
        // A window that fits is left where it is.
        ui::effect::WindowMetrics fits{
            {c.min.width, c.min.height}, 1.0, ui::ScreenSize{1920, 1080}};
        (editor ? w.filter_editor_position : w.telemetry_position) = {100, 100};
        // At (100, 100) the larger of the two minimum sizes ends at 1124 x 868, inside 1920 x
        // 1080. The position had to be reset first, since 3000 would call for a move even at this
        // size.
        EXPECT_TRUE(update(state, ctx, DisplayMetrics{window, fits}).is_none());
    }
}

TEST(DisplayMetricsMessage, TheBootQueryKeepsTheMainWindowOnTheScreen) {
    base::ScopedLogCapture logs;
    config::Config cfg; // 1883 x 849 at (25, 100): wider than the test screen
    auto [state, open] = boot(cfg, std::nullopt, std::nullopt);
    Harness h(apptest::test_program(), std::move(state));
    h.run(open);
    // One entry proves that running the boot task also got the window's metrics queried and
    // answered, so the geometry read below is the fitted one.
    ASSERT_EQ(logs.with_message("Display metrics").size(), 1U);
    QWidget* w = h.core().window(h.state().main_window);
    ASSERT_NE(w, nullptr);
    const QSize screen = w->screen()->size();
    // The bound is at least 600 because fitting never goes below that minimum; on a smaller test
    // screen the window may reach past the edge.
    EXPECT_LE(w->width(), std::max(600, screen.width()));
    EXPECT_LE(w->x() + w->width(), std::max(600, screen.width()));
    EXPECT_LE(w->y() + w->height(), std::max(600, screen.height()));
}

TEST(ReconnectTickMessage, TimesOutOnceAfterSixtySeconds) {
    AppState state = plain_state();
    // An arbitrary start time. Each tick brings its own time, so sixty seconds pass without any
    // waiting.
    const ui::TimePoint since = ui::TimePoint{} + 1000s;
    state.modal =
        modal::DeviceNotReconnected{since, dsp_protocol::SerialNumber{0xEFCDAB8967452301}, false};
    base::ScopedLogCapture logs;
    (void)update(state, ctx, ReconnectTick{since + 59s});
    EXPECT_FALSE(std::get<modal::DeviceNotReconnected>(*state.modal).timed_out);
    (void)update(state, ctx, ReconnectTick{since + 60s});
    // The limit is inclusive: 59 seconds is still waiting, exactly 60 has timed out.
    EXPECT_TRUE(std::get<modal::DeviceNotReconnected>(*state.modal).timed_out);
    (void)update(state, ctx, ReconnectTick{since + 61s});

    const auto logged =
        logs.with_message("A device restarting into its firmware upgrade has not reconnected");
    // The tick at 61 seconds finds the timeout already recorded and does not warn again.
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_EQ(logged[0].level, base::Level::Warn);
    EXPECT_EQ(field_of(logged[0], "serial_number"),
              dsp_protocol::format_serial_number(dsp_protocol::SerialNumber{0xEFCDAB8967452301}));
    EXPECT_EQ(field_of(logged[0], "waited_s"), "60");

    // With another dialog open the tick is ignored.
    state.modal = modal::SafetyCaution{};
    (void)update(state, ctx, ReconnectTick{since + 120s});
    EXPECT_EQ(logged.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<modal::SafetyCaution>(*state.modal));
}

TEST(Toasts, DismissRemovesTheFirstMatchAndKeepsTheOrder) {
    AppState state = plain_state();
    std::uint8_t next = 0;
    // Counts up in the first byte, giving the three toasts the distinct ids 1, 2 and 3, so
    // dismissing b cannot match another toast.
    const std::function<ToastId()> new_id = [&] {
        ToastId id{};
        id[0] = ++next;
        return id;
    };
    const ToastId a = push_toast(state.toasts, "a", new_id);
    const ToastId b = push_toast(state.toasts, "b", new_id, ToastKind::Unit);
    push_toast(state.toasts, "c", new_id);
    ASSERT_NE(a, b);

    (void)update(state, ctx, DismissToast{b});
    // The middle toast is removed, which would show up a removal that swaps in the last element or
    // drops the wrong end.
    ASSERT_EQ(state.toasts.size(), 2U);
    EXPECT_EQ(state.toasts[0].text, "a");
    EXPECT_EQ(state.toasts[1].text, "c");
    (void)update(state, ctx, DismissToast{b}); // gone already
    (void)update(state, ctx, DismissToast{ToastId{}});
    EXPECT_EQ(state.toasts.size(), 2U);
}

TEST(Toasts, RandomIdsAreVersionFourUuids) {
    const ToastId a = random_toast_id();
    const ToastId b = random_toast_id();
    EXPECT_NE(a, b);
    for (const ToastId& id : {a, b}) {
        // The version is the upper half of byte 6, and the variant is the top two bits of byte 8,
        // binary 10. A byte 8 of 0xA7, for example, gives 2 after the shift by 6.
        EXPECT_EQ(id[6] >> 4, 4);
        EXPECT_EQ(id[8] >> 6, 2);
    }
}

TEST(TelemetryTabMessage, ShowsTheChosenPage) {
    // The page arrives as a bare number and is checked before it becomes a page: 3 is accepted,
    // while 6 below leaves the earlier choice standing.
    AppState state = plain_state();
    EXPECT_TRUE(update(state, ctx, TelemetryTab{3}).is_none());
    EXPECT_EQ(state.telemetry.page, screen::telemetry::TelemetryPage::ProfileCost);
    // A byte no page has changes nothing.
    EXPECT_TRUE(update(state, ctx, TelemetryTab{6}).is_none());
    EXPECT_EQ(state.telemetry.page, screen::telemetry::TelemetryPage::ProfileCost);
}

TEST(AnimationTickMessage, WithoutAnimatingUnitsYieldsNothing) {
    AppState state = plain_state();
    EXPECT_TRUE(update(state, ctx, AnimationTick{}).effects().empty());
}

TEST(SecondaryWindows, EscapeAndTheQuestionCloseOnlyWhatTheyName) {
    AppState state = plain_state();
    state.filter_editor_window = ui::WindowId{7};
    state.telemetry_window = ui::WindowId{8};

    // Escape acts on the window it was pressed in. The main window and an unknown id yield no
    // task, even though both secondary windows are open.
    EXPECT_TRUE(update(state, ctx, Shortcut{ShortcutAction::Escape, state.main_window}).is_none());
    EXPECT_TRUE(update(state, ctx, Shortcut{ShortcutAction::Escape, ui::WindowId{42}}).is_none());
    // Only a request to close is returned; the state keeps the window id until the Closed event
    // arrives.
    EXPECT_EQ(update(state, ctx, Shortcut{ShortcutAction::Escape, ui::WindowId{7}})
                  .find_effect<ui::effect::CloseWindow>(),
              ui::effect::CloseWindow{ui::WindowId{7}});
    EXPECT_EQ(update(state, ctx, Shortcut{ShortcutAction::Escape, ui::WindowId{8}})
                  .find_effect<ui::effect::CloseWindow>(),
              ui::effect::CloseWindow{ui::WindowId{8}});

    state.filter_editor_close_pending = true;
    // Choice 1 keeps the editor open and withdraws the question, while choice 0 asks for the
    // window to be closed.
    EXPECT_TRUE(update(state, ctx, FilterEditorCloseChoice{1}).is_none());
    EXPECT_FALSE(state.filter_editor_close_pending);
    state.filter_editor_close_pending = true;
    EXPECT_EQ(update(state, ctx, FilterEditorCloseChoice{0}).find_effect<ui::effect::CloseWindow>(),
              ui::effect::CloseWindow{ui::WindowId{7}});
    // Cleared only once the window has closed.
    EXPECT_TRUE(state.filter_editor_close_pending);
}

TEST(SecondaryWindows, ClosingClearsTheirStateAndSavesTheGeometry) {
    AppState state = plain_state();
    // Gives the save a target. The tasks are only inspected here, so no file is written.
    state.settings_path = "/tmp/Merovane.toml";
    state.filter_editor_window = ui::WindowId{7};
    state.telemetry_window = ui::WindowId{8};
    state.filter_editor_close_pending = true;
    base::ScopedLogCapture logs;

    (void)update(state, ctx, WindowChanged{ui::WindowId{7}, ui::window_event::Moved{{100, 50}}});
    // A move updates the settings in memory and marks them dirty; the save is asked for when the
    // window closes.
    EXPECT_TRUE(state.filter_editor_geometry_dirty);
    EXPECT_EQ(state.config.window.filter_editor_position, (config::Pair{100, 50}));
    const Task closed =
        update(state, ctx, WindowChanged{ui::WindowId{7}, ui::window_event::Closed{}});
    EXPECT_TRUE(closed.find_effect<SaveSettings>().has_value());
    EXPECT_FALSE(state.filter_editor_window.has_value());
    EXPECT_FALSE(state.filter_editor_close_pending);
    // The time of the last geometry change is cleared too, because the closing save already covers
    // it.
    EXPECT_FALSE(state.geometry_changed_at.has_value());
    EXPECT_EQ(logs.with_message("Window geometry persisted on close").size(), 1U);

    const Task t = update(state, ctx, WindowChanged{ui::WindowId{8}, ui::window_event::Closed{}});
    EXPECT_TRUE(t.find_effect<SaveSettings>().has_value());
    EXPECT_FALSE(state.telemetry_window.has_value());
    // The capture spans both closings, so the count staying at 1 means the telemetry window, which
    // never moved, was saved without claiming that its geometry had changed.
    EXPECT_EQ(logs.with_message("Window geometry persisted on close").size(), 1U);
    // The main window keeps running.
    EXPECT_FALSE(t.find_effect<ui::effect::Exit>().has_value());
}

// A settings file start-up refused is told once the main window is open,
// naming the copy kept of it, and only once.
TEST(StartupNotice, ARefusedSettingsFileIsToldOnceTheWindowIsOpen) {
    // The first argument says whether the file was refused and the second where its copy went.
    // Without a copy the second sentence is dropped, and without a refusal there is no text at
    // all.
    const auto text = refused_settings_notice(
        true, std::filesystem::path("/h/.config/Merovane/Merovane.toml.rejected"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Your settings file could not be read, so the default settings are in use. "
                     "It is kept as \"/h/.config/Merovane/Merovane.toml.rejected\".");
    EXPECT_EQ(refused_settings_notice(true, std::nullopt),
              "Your settings file could not be read, so the default settings are in use.");
    EXPECT_FALSE(refused_settings_notice(false, std::nullopt));

    auto [state, open] = boot(config::Config{}, std::nullopt, std::nullopt, text);
    EXPECT_TRUE(state.toasts.empty()) << "not before there is a window to show it";
    Harness h(apptest::test_program(), std::move(state));
    // Running the boot task opens the window, and that is the moment the stored notice becomes a
    // toast.
    h.run(open);
    ASSERT_EQ(h.state().toasts.size(), 1U);
    EXPECT_EQ(h.state().toasts[0].text, *text);
    // Showing the notice clears it from the state, so the second opening message dispatched below
    // finds nothing to tell.
    EXPECT_FALSE(h.state().startup_notice);
    h.dispatch(MainWindowOpened{h.state().main_window});
    EXPECT_EQ(h.state().toasts.size(), 1U);
}

TEST(BackgroundPanicMessage, EndsTheRunWithoutSavingAnything) {
    // Declared before the harness, so it is destroyed after it: the context below holds only a
    // pointer to it.
    logger::PanicNotifier notice;
    config::Config cfg;
    auto [state, open] =
        boot(cfg, std::filesystem::path("/nonexistent/Merovane.toml"), std::nullopt);
    AppContext context = apptest::test_context();
    // Has to be set before the context is handed to the program, as the harness starts with what
    // it is given there.
    context.panic_notice = &notice;
    Harness h(apptest::test_program(context), std::move(state));
    h.run(open);
    // An unsaved move: the panic must not write it.
    h.dispatch(WindowChanged{h.state().main_window, ui::window_event::Moved{{5, 5}}});
    // Finishes the boot's own work first, so that whatever happens after the notice is due to the
    // panic alone.
    h.background().run_all();
    // Answers pending system queries until complete() returns false, meaning none is left.
    while (h.complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{})) {
    }
    ASSERT_FALSE(h.core().exit_requested());

    base::ScopedLogCapture logs;
    // The notice is raised from another thread, as a real background panic would do it. Joining
    // before settle() makes certain it has been raised by the time the harness processes it.
    std::thread([&] { notice.notify(); }).join();
    h.settle();
    EXPECT_TRUE(h.core().exit_requested());
    EXPECT_EQ(h.core().exit_status(), logger::panic_exit_status);
    const auto logged = logs.with_message("A background thread panicked; shutting down");
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_EQ(logged[0].level, base::Level::Warn);
    // The move dispatched earlier is still unsaved, so a shutdown that saved on its way out would
    // be caught here.
    EXPECT_FALSE(h.find_effect<SaveSettings>().has_value());
    // The window is still there: the exit is requested directly and does not go through closing
    // the window, a path on which settings could be saved.
    EXPECT_EQ(h.core().windows().size(), 1U);
}

TEST(BackgroundPanicMessage, APanicBeforeTheRunStartedIsNotLost) {
    logger::PanicNotifier notice;
    // Raised before any program exists to listen, so the notifier must remember it and the start
    // must look for it.
    notice.notify();
    auto [state, open] = boot(config::Config{}, std::nullopt, std::nullopt);
    AppContext context = apptest::test_context();
    context.panic_notice = &notice;
    Harness h(apptest::test_program(context), std::move(state));
    // The boot task is never run: building the harness alone has to notice the earlier panic and
    // request the exit.
    EXPECT_TRUE(h.core().exit_requested());
    EXPECT_EQ(h.core().exit_status(), logger::panic_exit_status);
}

} // namespace
} // namespace merovane::app
