// Every screen of the application at zoom 0.5, 1.0, 1.5, 2.0 and 3.0, each
// at 600x600, 1024x768 and its window's default size (and the telemetry
// window's least): every control a user may press can be brought into
// view, every scroll bar shown can be grabbed, no two overlap, and the chart
// is drawn as it is laid out. And what a user reads: no control or text is
// drawn smaller than its natural size, no text is cut or wrapped in lines
// narrower than its longest word, no bar a user must use is thinner than
// the slim bars or wears Qt's plain look, and the screen shows what a full
// repaint draws. Each case runs one application started at zoom 0.5 (where
// every screen can be reached today): the screen is reached once, on the
// emulated bus, as a user reaches it; the window then takes each size by a resize, and the zoom
// goes to the set's next one with its keys, as a user changes them. The keys' steps between are
// where stale pictures show.
//
// With MEROVANE_SWEEP_PICTURES naming a folder, every case's window is
// written there as SCREEN-ZOOM-SIZE.png, to be looked at.
#include "gui/app/app_action.h"
#include "gui/config/config.h"
#include "gui/testing/emulated_app.h"
#include "gui/widget/chart/chart_model.h"
#include "output_filter_buttons.h"
#include "screen_fit.h"
#include "ui/testing/screen_check.h"
#include "unit_lookup.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

const PluggedKestavo8 first_unit{"00000000000000E1"};
const PluggedKestavo8 second_unit{"00000000000000E2"};

// Which window a screen shows.
enum class Shown : std::uint8_t { Main, FilterEditor, Telemetry };

struct Screen {
    std::string name;
    // Reaches the screen from the start; false (with a failure) when a step
    // is not shown.
    std::function<void(EmulatedApp&)> reach;
    Shown window = Shown::Main;
};

void click_text(EmulatedApp& app, const std::string& t) {
    ASSERT_TRUE(app.user().click(text(t))) << "\"" << t << "\" is not shown";
    app.run_for(50ms);
}

void new_demo(EmulatedApp& app) {
    click_text(app, "New...");
    click_text(app, "Kestavo-8");
    app.run_for(200ms);
    ASSERT_TRUE(app.state().selected_device.has_value());
}

void plug_unit(EmulatedApp& app, const PluggedKestavo8& unit) {
    app.plug(emulated_kestavo8(unit.serial));
    ASSERT_TRUE(app.run_until([&unit](const app::AppState& s) { return unit.ready(s); }));
    app.run_for(100ms);
}

void open_editor(EmulatedApp& app, std::string_view label) {
    const auto at = output_filter_button_at(app, 0, label);
    ASSERT_TRUE(at) << label << " is not shown";
    app.user().click_at(app.state().main_window, *at);
    app.run_for(100ms);
    ASSERT_TRUE(app.state().filter_editor_window.has_value());
}

void about(EmulatedApp& app) {
    click_text(app, "Help");
    click_text(app, "About");
    ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
    app.run_for(50ms);
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all{
        {"StartCard", [](EmulatedApp&) {}},
        {"DemoKestavo8", new_demo},
        {"PluggedKestavo8", [](EmulatedApp& app) { plug_unit(app, first_unit); }},
        // The build refuses a Kestavo-4: what its user meets is the notice.
        {"Kestavo4",
         [](EmulatedApp& app) {
             app.plug(emulated_kestavo4("00000000000000A4"));
             ASSERT_TRUE(app.run_until([](const app::AppState& s) {
                 return s.modal && std::holds_alternative<app::modal::ConnectionProblem>(*s.modal);
             }));
         }},
        {"RecoveryMode",
         [](EmulatedApp& app) {
             app.plug(emulated_recovery_kestavo8("00000000000000D4"));
             ASSERT_TRUE(app.run_until(
                 [](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
             app.run_for(100ms);
         }},
        // The unit took the restart and stays: its restart is awaited.
        {"RecoveryRestarted",
         [](EmulatedApp& app) {
             app.plug(emulated_recovery_kestavo8("00000000000000D5"));
             ASSERT_TRUE(app.run_until(
                 [](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
             app.run_for(100ms);
             for (int i = 0; i < 60 && !app.user().shown(key("recovery-restart")); ++i)
                 ASSERT_TRUE(app.user().scroll(key("recovery-page"), -1));
             ASSERT_TRUE(app.user().click(key("recovery-restart")));
             click_text(app, "Restart");
             app.run_for(500ms);
         }},
        // Names as long as a profile takes: the row of tabs outgrows a small
        // window.
        {"LongProfileNames",
         [](EmulatedApp& app) {
             plug_unit(app, first_unit);
             ASSERT_TRUE(app.user().type_into(text("Slot 1"), "ABCDEFGHIJKLMN"));
             app.user().key(Qt::Key_Return);
             ASSERT_TRUE(app.user().click(key("profile-tab-2")));
             app.run_for(200ms);
             ASSERT_TRUE(app.user().type_into(text("Slot 2"), "NOPQRSTUVWXYZA"));
             app.user().key(Qt::Key_Return);
             app.run_for(100ms);
         }},
        {"EqEditor",
         [](EmulatedApp& app) {
             new_demo(app);
             open_editor(app, "EQ Filters");
         },
         Shown::FilterEditor},
        {"CrossoverEditor",
         [](EmulatedApp& app) {
             new_demo(app);
             open_editor(app, "Crossover");
         },
         Shown::FilterEditor},
        {"FirEditor",
         [](EmulatedApp& app) {
             new_demo(app);
             open_editor(app, "FIR Filter");
         },
         Shown::FilterEditor},
        {"Telemetry",
         [](EmulatedApp& app) {
             plug_unit(app, first_unit);
             click_text(app, "Debug");
             click_text(app, "Telemetry");
             ASSERT_TRUE(app.state().telemetry_window.has_value());
             app.run_for(500ms);
         },
         Shown::Telemetry},
        // The application's dialogs.
        {"Preferences",
         [](EmulatedApp& app) {
             click_text(app, "File");
             click_text(app, "Preferences");
         }},
        {"AboutTwoUnits",
         [](EmulatedApp& app) {
             plug_unit(app, first_unit);
             plug_unit(app, second_unit);
             about(app);
         }},
        {"Licences",
         [](EmulatedApp& app) {
             about(app);
             click_text(app, "View Third-Party Licenses");
         }},
        {"SafetyCaution",
         [](EmulatedApp& app) {
             click_text(app, "Help");
             click_text(app, "Show Safety Message");
         }},
        {"ApplicationUpdate",
         [](EmulatedApp& app) {
             click_text(app, "Help");
             click_text(app, "Check for Updates");
         }},
        {"DeviceModified",
         [](EmulatedApp& app) {
             new_demo(app);
             click_text(app, "Invert");
             click_text(app, "Demo Kestavo-8");
             click_text(app, "Close");
         }},
        {"UnsavedChanges",
         [](EmulatedApp& app) {
             new_demo(app);
             click_text(app, "Invert");
             click_text(app, "File");
             click_text(app, "Exit");
         }},
        // A unit's own dialogs.
        {"DeviceSettings",
         [](EmulatedApp& app) {
             new_demo(app);
             click_text(app, "Device");
             click_text(app, "Settings");
         }},
        {"CopyProfile",
         [](EmulatedApp& app) {
             new_demo(app);
             click_text(app, "File");
             click_text(app, "Copy Profile...");
         }},
        {"SignalGenerator",
         [](EmulatedApp& app) {
             plug_unit(app, first_unit);
             click_text(app, "Debug");
             click_text(app, "Signal Generator");
         }},
        {"FirmwareUpgrade",
         [](EmulatedApp& app) {
             plug_unit(app, first_unit);
             click_text(app, "Device");
             click_text(app, "Firmware\u2026");
         }},
    };
    return all;
}

struct Zoom {
    double factor;
    const char* name;
};
// Each set is one application: started at `start` (where the screen is
// reached; at larger zooms some cannot be yet), zoomed to each of `zooms`
// by the keys.
struct ZoomSet {
    double start;
    std::vector<Zoom> zooms;
    const char* name;
};
// Zoom 3.0 is reached by the keys from 0.5, through every step between.
const std::array<ZoomSet, 3> zoom_sets{{{0.5, {{0.5, "0.5"}, {1.0, "1.0"}}, "HalfAndOne"},
                                        {0.5, {{1.5, "1.5"}, {2.0, "2.0"}}, "OneAndAHalfAndTwo"},
                                        {0.5, {{3.0, "3.0"}}, "Three"}}};

// The faults the sweep finds and that are not mended yet, each with what
// its findings hold and the screens it shows on. A finding one of them
// explains is let through, and any other finding fails its case; mending
// a fault takes its entry out.
struct StillToMend {
    const char* fault;
    const char* shows;
    std::vector<std::string> screens;
};
const std::vector<std::string> unit_screens{
    "DemoKestavo8",   "PluggedKestavo8", "LongProfileNames", "AboutTwoUnits",   "DeviceModified",
    "UnsavedChanges", "DeviceSettings",  "CopyProfile",      "SignalGenerator", "FirmwareUpgrade"};
const std::vector<std::string> dialog_screens{
    "Kestavo4",       "Preferences",       "AboutTwoUnits",   "Licences",
    "SafetyCaution",  "ApplicationUpdate", "DeviceModified",  "UnsavedChanges",
    "DeviceSettings", "CopyProfile",       "SignalGenerator", "FirmwareUpgrade"};
const std::vector<StillToMend>& still_to_mend() {
    static const std::vector<StillToMend> all{};
    return all;
}

// The entries that name `screen`.
std::vector<const StillToMend*> to_mend_on(const std::string& screen) {
    std::vector<const StillToMend*> out;
    for (const StillToMend& m : still_to_mend())
        if (std::find(m.screens.begin(), m.screens.end(), screen) != m.screens.end())
            out.push_back(&m);
    return out;
}

// The window sizes of each case: the two small ones, then the window's own
// (and the telemetry window's least).
std::vector<QSize> sizes(Shown window) {
    const auto& w = config::Window{};
    const auto own = window == Shown::Main           ? w.size
                     : window == Shown::FilterEditor ? w.filter_editor_size
                                                     : w.telemetry_size;
    std::vector<QSize> out{QSize(600, 600), QSize(1024, 768),
                           QSize(static_cast<int>(own.first), static_cast<int>(own.second))};
    if (window == Shown::Telemetry)
        out.emplace_back(static_cast<int>(app::telemetry_min_size.width),
                         static_cast<int>(app::telemetry_min_size.height));
    return out;
}

std::optional<ui::WindowId> shown_window(const app::AppState& s, Shown which) {
    switch (which) {
    case Shown::Main:
        return s.main_window;
    case Shown::FilterEditor:
        return s.filter_editor_window;
    case Shown::Telemetry:
        return s.telemetry_window;
    }
    return std::nullopt;
}

// Steps the zoom with its keys until it is `factor`.
void zoom_to(EmulatedApp& app, double factor) {
    for (int i = 0; i < 60; ++i) {
        const double now = app.state().config.window.scale_factor;
        if (std::abs(now - factor) < 0.01)
            return;
        app.user().key(now < factor ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
    }
    FAIL() << "the zoom keys do not reach " << factor;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "\n  " + l;
    return out;
}

struct Case {
    Screen screen;
    ZoomSet zooms;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.screen.name << " " << c.zooms.name;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Screen& s : screens())
        for (const ZoomSet& z : zoom_sets)
            out.push_back({s, z});
    return out;
}

class EveryScreen : public ::testing::TestWithParam<Case> {};

TEST_P(EveryScreen, FitsAtEveryZoomAndSize) {
    const Screen& screen = GetParam().screen;
    const ZoomSet& set = GetParam().zooms;
    EmulatedApp app(
        EmulatedAppOptions{.zoom = static_cast<float>(set.start), .real_text_measurer = true});
    screen.reach(app);
    if (HasFatalFailure())
        return;
    const auto window = shown_window(app.state(), screen.window);
    ASSERT_TRUE(window.has_value());
    QWidget* top = app.gui().core().window(*window);
    ASSERT_NE(top, nullptr);
    const char* pictures = std::getenv("MEROVANE_SWEEP_PICTURES");
    const std::vector<const StillToMend*> to_mend = to_mend_on(screen.name);
    std::vector<std::string> faults;
    for (const Zoom& zoom : set.zooms) {
        zoom_to(app, zoom.factor);
        if (HasFatalFailure())
            return;
        for (const QSize& size : sizes(screen.window)) {
            top->resize(size);
            app.run_for(100ms);
            const std::string at =
                fmt::format("{} at zoom {}, {}x{} ({}x{} shown)", screen.name, zoom.name,
                            size.width(), size.height(), top->width(), top->height());
            if (pictures)
                app.grab(*window).save(
                    QString::fromStdString((std::filesystem::path(pictures) /
                                            fmt::format("{}-{}-{}x{}.png", screen.name, zoom.name,
                                                        size.width(), size.height()))
                                               .string()));
            std::vector<std::string> found =
                unreachable_controls(app.gui().core(), app.user(), *window, zoom.factor);
            const auto add = [&found](std::vector<std::string> more) {
                for (std::string& f : more)
                    found.push_back(std::move(f));
            };
            add(unusable_scroll_bars(*top, zoom.factor));
            add(overlapping_controls(app.gui().core(), *window));
            add(misdrawn_charts(*top));
            // What a user reads.
            if (const auto d =
                    ui::testing::screen_difference(*top, app.gui().core().reconciler(*window)))
                found.push_back(ui::testing::describe(*d));
            add(squeezed_controls(app.gui().core(), *window, zoom.factor));
            add(cut_texts(app.gui().core(), *window));
            add(thin_or_plain_scroll_bars(app.gui().core(), *window, zoom.factor));
            for (const std::string& f : found) {
                const auto it =
                    std::find_if(to_mend.begin(), to_mend.end(), [&f](const StillToMend* m) {
                        return f.find(m->shows) != std::string::npos;
                    });
                if (it == to_mend.end())
                    faults.push_back(at + ": " + f);
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// One CTest entry per screen and zoom pair, so they run side by side.
INSTANTIATE_TEST_SUITE_P(Sweep, EveryScreen, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             return i.param.screen.name + "_" + i.param.zooms.name;
                         });

} // namespace
} // namespace merovane::testing
