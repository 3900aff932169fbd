// The real program on a real X server with a window manager: presses are
// the server's own input, and what is checked is what the server holds for
// each window, against the same window drawn afresh by its widgets.
#include "running_app.h"
#include "x_session.h"

#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <thread>

namespace merovane::x11_testing {
namespace {

class XServer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/merovane-x11-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        x_ = std::make_unique<XSession>();
    }
    void TearDown() override {
        app_.reset();
        x_.reset();
        if (!HasFailure())
            std::filesystem::remove_all(home_);
        else
            std::printf("kept the run's home and the program's log in %s\n", home_.c_str());
    }

    // Starts the program with this settings file.
    RunningApp& start(const std::string& settings = settings_text()) {
        std::filesystem::create_directories(home_ / ".config" / "Merovane");
        if (!settings.empty())
            std::ofstream(home_ / ".config" / "Merovane" / "Merovane.toml") << settings;
        app_.reset();
        app_ = std::make_unique<RunningApp>(*x_, home_);
        return *app_;
    }

    // The main window once it shows this text.
    unsigned long main_window_showing(const std::string& text) {
        const auto s = app_->until([&](const Snapshot& s) {
            return s.text(text).has_value() && !s.runtime_windows().empty();
        });
        if (!s)
            return 0;
        return s->runtime_windows().front().id;
    }

    std::filesystem::path home_;
    std::unique_ptr<XSession> x_;
    std::unique_ptr<RunningApp> app_;
};

TEST_F(XServer, StartCardShowsAsDrawnAfreshAndTheCautionNoticeCloses) {
    RunningApp& app = start(settings_text(1.0, true));
    const unsigned long window = main_window_showing("I Understand");
    ASSERT_NE(window, 0U);
    EXPECT_TRUE(app.screen_against_fresh(window).none());
    ASSERT_TRUE(app.click_text("I Understand"));
    ASSERT_TRUE(app.until([](const Snapshot& s) { return !s.text("I Understand"); }));
    EXPECT_TRUE(app.screen_against_fresh(window).none());
}

// Opens a demo Kestavo-8 from the start card, as a user does.
void open_demo_unit(RunningApp& app) {
    ASSERT_TRUE(app.click_text("New..."));
    ASSERT_TRUE(app.click_text("Kestavo-8"));
    ASSERT_TRUE(app.until([](const Snapshot& s) { return s.text("Demo Kestavo-8").has_value(); }));
}

TEST_F(XServer, ADemoUnitOpenedByClicksShowsAsDrawnAfresh) {
    RunningApp& app = start();
    const unsigned long window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    open_demo_unit(app);
    ASSERT_TRUE(app.until([](const Snapshot& s) { return s.text("EQ Filters").has_value(); }));
    EXPECT_TRUE(app.screen_against_fresh(window).none());
}

// The volume slider pressed a quarter of the way along by the server's own
// pointer, held until drawn pressed, and released: the level is set, and
// the window is its fresh render (no pressed rail left on the screen).
TEST_F(XServer, APressAQuarterAlongTheVolumeSliderHeldAndReleasedLeavesTheWindowAsDrawnAfresh) {
    RunningApp& app = start();
    const unsigned long window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    open_demo_unit(app);
    const auto shown =
        app.until([](const Snapshot& s) { return s.place(true, "volume-slider").has_value(); });
    ASSERT_TRUE(shown) << "the demo unit shows its volume slider";
    ASSERT_TRUE(app.screen_against_fresh(window).none());
    // The level as the text beside the slider shows it.
    const auto level = [&](const Snapshot& s) {
        const auto beside = s.place(true, "volume-text");
        for (const ShownPlace& p : s.places)
            if (beside && !p.by_key && p.window == window && beside->rect.intersects(p.rect))
                return p.value;
        return std::string();
    };
    const std::string level_before = level(*shown);
    ASSERT_FALSE(level_before.empty());
    const QRect slider = shown->place(true, "volume-slider")->rect;
    const QPoint at = shown->window(window)->geometry.topLeft() +
                      QPoint(slider.left() + slider.width() / 4, slider.center().y());
    // Held until the program has drawn the press, as a hand holds it.
    const long presses = app.ask().presses;
    x_->move(at);
    x_->press();
    ASSERT_TRUE(app.until([&](const Snapshot& s) { return s.presses > presses; }));
    ASSERT_TRUE(app.screen_against_fresh(window).none());
    ASSERT_TRUE(app.release());
    EXPECT_TRUE(app.until([&](const Snapshot& s) { return level(s) != level_before; }))
        << "the click set the level";
    const Difference d = app.screen_against_fresh(window);
    EXPECT_TRUE(d.none()) << d.pixels << " pixels differ within " << d.bounds.x() << ","
                          << d.bounds.y() << " " << d.bounds.width() << "x" << d.bounds.height();
}

// A press inside a pop-up dragged out of it before the release: the
// pointer's grab gives the release to the press, the pop-up stays open and
// nothing in it is chosen.
struct PopUpCase {
    bool on_demo_unit;
    const char* opener;
    const char* item;
};

class XServerPopUp : public XServer, public ::testing::WithParamInterface<PopUpCase> {};

TEST_P(XServerPopUp, AReleaseOutsideAfterAPressInsideLeavesItOpen) {
    const PopUpCase& p = GetParam();
    RunningApp& app = start();
    const unsigned long window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    if (p.on_demo_unit)
        open_demo_unit(app);
    ASSERT_TRUE(app.click_text(p.opener));
    const auto open = app.until([&](const Snapshot& s) { return s.text(p.item).has_value(); });
    ASSERT_TRUE(open);
    const QPoint inside = *open->text(p.item);
    const QRect main = open->window(window)->geometry;
    const QPoint outside(main.center().x(), main.bottom() - 40);
    x_->move(inside);
    x_->press();
    x_->move((inside + outside) / 2);
    x_->move(outside);
    ASSERT_TRUE(app.release());
    const Snapshot after = app.ask();
    EXPECT_TRUE(after.text(p.item).has_value()) << p.opener << "'s pop-up stays open";
    EXPECT_EQ(after.runtime_windows().size(), 1U);
    if (!p.on_demo_unit)
        EXPECT_FALSE(after.text("Demo Kestavo-8")) << "no demo unit opened";
    else
        EXPECT_TRUE(after.text("Demo Kestavo-8")) << "the demo unit is still open";
}

INSTANTIATE_TEST_SUITE_P(PopUps, XServerPopUp,
                         ::testing::Values(PopUpCase{false, "New...", "Kestavo-8"},
                                           PopUpCase{true, "Demo Kestavo-8", "Close"}),
                         [](const auto& info) {
                             return std::string(info.param.on_demo_unit ? "DeviceSelector" : "New");
                         });

// A file's text, or empty.
std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers the file dialog that opens with `path`, typed into its name field
// (which has the focus when it opens), and waits for it to close.
void answer_file_dialog(XSession& x, RunningApp& app, const std::filesystem::path& path) {
    const auto open =
        app.until([](const Snapshot& s) { return s.of_class("QFileDialog").has_value(); });
    ASSERT_TRUE(open) << "a file dialog opens";
    const unsigned long dialog = open->of_class("QFileDialog")->id;
    // The window manager gives the new window the focus; keys go there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x.focus() != dialog && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(x.focus(), dialog) << "the dialog has the keyboard";
    ASSERT_TRUE(app.key(XK_a, true));
    ASSERT_TRUE(app.type(path.string()));
    // One Enter takes the typed name, whether or not the name field's
    // completer shows its list.
    ASSERT_TRUE(app.key(XK_Return));
    EXPECT_TRUE(app.until([](const Snapshot& s) { return !s.of_class("QFileDialog"); },
                          std::chrono::seconds(20)))
        << "one Enter answers the dialog";
}

TEST_F(XServer, TheProfileFileDialogsExportAndImportThroughTypedPaths) {
    RunningApp& app = start();
    ASSERT_NE(main_window_showing("New..."), 0U);
    open_demo_unit(app);
    const std::filesystem::path exported = home_ / "exported.dat";
    ASSERT_TRUE(app.click_text("File"));
    ASSERT_TRUE(app.click_text("Export Profile..."));
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(*x_, app, exported));
    const auto wait_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (file_text(exported).empty() && std::chrono::steady_clock::now() < wait_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string written = file_text(exported);
    EXPECT_GT(written.size(), 228352U) << "the profile file holds the image";

    ASSERT_TRUE(app.click_text("File"));
    ASSERT_TRUE(app.click_text("Import Profile..."));
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(*x_, app, exported));
    EXPECT_EQ(file_text(exported), written) << "an import leaves its file alone";
    EXPECT_TRUE(app.until([](const Snapshot& s) { return s.text("Demo Kestavo-8").has_value(); }));
}

// Opens an EQ editor of the demo unit: its window, once it shows.
unsigned long open_eq_editor(RunningApp& app) {
    if (!app.click_text("EQ Filters"))
        return 0;
    const auto s = app.until([](const Snapshot& s) {
        return s.runtime_windows().size() == 2 && s.key("chart-options-button").has_value();
    });
    if (!s)
        return 0;
    for (const ShownWindow& w : s->runtime_windows())
        if (s->place(true, "chart-options-button")->window == w.id)
            return w.id;
    return 0;
}

// Whether the FIR editor counts this many taps used (of its channel's
// limit).
bool shows_taps_used(const Snapshot& s, int taps) {
    const std::string count = std::to_string(taps) + " out of ";
    return std::any_of(s.places.begin(), s.places.end(), [&](const ShownPlace& p) {
        return !p.by_key && p.value.starts_with(count) && p.value.ends_with(" taps used");
    });
}

// The filter editor's two file dialogs, each opened by its "Import..." and
// answered with a typed path: a REW filter settings file into the EQ
// filters, then a text file of coefficients into the FIR filter.
TEST_F(XServer, TheFilterEditorImportsTheFilesTypedIntoItsDialogs) {
    RunningApp& app = start();
    ASSERT_NE(main_window_showing("New..."), 0U);
    open_demo_unit(app);
    const unsigned long editor = open_eq_editor(app);
    ASSERT_NE(editor, 0U);
    ASSERT_TRUE(app.until([](const Snapshot& s) { return s.text("No filters").has_value(); }));
    const std::filesystem::path rew = home_ / "rew filters.txt";
    std::filesystem::copy_file(
        std::filesystem::path(MEROVANE_GUI_FIXTURES) / "filters" / "rew_output.txt", rew);
    ASSERT_TRUE(app.click_text("Import..."));
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(*x_, app, rew));
    // The file's filters as cards, the first three in view (the toasts that
    // say so go after a few seconds).
    EXPECT_TRUE(app.until([](const Snapshot& s) {
        return !s.text("No filters") && s.text("Filter 3") && s.text("Low Shelf RBJ");
    })) << "the imported filters show";
    Difference d = app.screen_against_fresh(editor);
    EXPECT_TRUE(d.none()) << d.pixels << " pixels differ after the EQ import";

    const std::filesystem::path taps = home_ / "taps.txt";
    std::ofstream(taps) << "0.5\n0.25\n-0.125\n";
    ASSERT_TRUE(app.click_text("FIR Filter"));
    ASSERT_TRUE(app.until([](const Snapshot& s) { return shows_taps_used(s, 0); }));
    ASSERT_TRUE(app.click_text("Import..."));
    ASSERT_NO_FATAL_FAILURE(answer_file_dialog(*x_, app, taps));
    EXPECT_TRUE(app.until([](const Snapshot& s) {
        return shows_taps_used(s, 3) && s.text("Undo Changes");
    })) << "the imported taps are applied";
    d = app.screen_against_fresh(editor);
    EXPECT_TRUE(d.none()) << d.pixels << " pixels differ after the FIR import";
}

// Closes the main window through the window manager, as its frame's close
// button does, and waits for the program to end.
std::optional<int> close_main_window(XSession& x, RunningApp& app, unsigned long window) {
    x.close_window(window);
    return app.wait_exit();
}

TEST_F(XServer, ClosingTheMainWindowEndsTheProgramAndSavesTheSettings) {
    RunningApp& app = start();
    const unsigned long window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    std::filesystem::remove(app.settings_file());
    EXPECT_EQ(close_main_window(*x_, app, window), 0) << file_text(app.log());
    EXPECT_TRUE(file_text(app.settings_file()).starts_with("version = 5\n"))
        << "the settings are saved on the way out";
}

// The main window's place and size over restarts, with a real frame around
// it: moved by the window manager, the program closed and started again,
// it comes back where it was. Zooms are set through the settings file.
class XServerGeometry : public XServer, public ::testing::WithParamInterface<double> {};

TEST_P(XServerGeometry, TheMainWindowComesBackWhereItWasLeft) {
    const double zoom = GetParam();
    RunningApp* app = &start(settings_text(zoom));
    unsigned long window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    const auto placed = x_->geometry(window);
    const auto frame = x_->frame(window);
    ASSERT_TRUE(placed && frame);
    ASSERT_NE(*frame, *placed) << "the window manager framed the window";
    // Moved by the window manager, frame and all.
    const QPoint by(60, 40);
    x_->move_window(window, by);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x_->geometry(window) == placed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto moved = x_->geometry(window);
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->topLeft(), placed->topLeft() + by) << "the window manager moved the window";
    // The program learns of the move from the window manager.
    ASSERT_TRUE(app->until([&](const Snapshot& s) {
        const auto w = s.window(window);
        return w && w->geometry.topLeft() == moved->topLeft();
    }));
    ASSERT_EQ(close_main_window(*x_, *app, window), 0);

    app = &start("");
    window = main_window_showing("New...");
    ASSERT_NE(window, 0U);
    (void)app->until([&](const Snapshot&) { return x_->geometry(window) == moved; },
                     std::chrono::seconds(20));
    EXPECT_EQ(x_->geometry(window), moved) << "at zoom " << zoom;
}

INSTANTIATE_TEST_SUITE_P(Zooms, XServerGeometry, ::testing::Values(1.0, 1.25, 2.0),
                         [](const auto& info) {
                             return "Zoom" + std::to_string(static_cast<int>(info.param * 100));
                         });

// The chart as the screen holds it after a change of view or options,
// against the chart drawn afresh.
class XServerChart : public XServer {
protected:
    // The EQ editor of a demo unit, its chart shown.
    unsigned long editor() {
        start();
        if (main_window_showing("New...") == 0)
            return 0;
        open_demo_unit(*app_);
        return open_eq_editor(*app_);
    }
    std::optional<QPoint> chart_centre(unsigned long window) {
        // The plot lies left of and below its options button.
        const auto s = app_->ask();
        const auto w = s.window(window);
        const auto button = s.place(true, "chart-options-button");
        if (!w || !button)
            return std::nullopt;
        return w->geometry.topLeft() + QPoint(button->rect.left() / 2, button->rect.bottom() + 150);
    }
};

TEST_F(XServerChart, AfterAWheelZoomTheWindowIsTheChartDrawnAfresh) {
    const unsigned long window = editor();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(app_->screen_against_fresh(window).none());
    const auto at = chart_centre(window);
    ASSERT_TRUE(at);
    const QImage before = x_->picture(window);
    ASSERT_TRUE(app_->wheel(*at, 3));
    ASSERT_TRUE(app_->until([&](const Snapshot& s) {
        return !difference(s.fresh(window), before).none();
    })) << "the zoom changes the chart";
    const Difference d = app_->screen_against_fresh(window);
    EXPECT_TRUE(d.none()) << d.pixels << " pixels differ within " << d.bounds.x() << ","
                          << d.bounds.y() << " " << d.bounds.width() << "x" << d.bounds.height();
}

TEST_F(XServerChart, AfterShowPhaseTheWindowIsTheChartDrawnAfresh) {
    const unsigned long window = editor();
    ASSERT_NE(window, 0U);
    ASSERT_TRUE(app_->click_key("chart-options-button"));
    ASSERT_TRUE(app_->click_text("Show phase"));
    // A pop-up still open is closed by Escape, which changes no option.
    if (app_->ask().text("Show phase")) {
        ASSERT_TRUE(app_->key(XK_Escape));
    }
    ASSERT_TRUE(app_->until([](const Snapshot& s) { return !s.text("Show phase"); }));
    const Difference d = app_->screen_against_fresh(window);
    EXPECT_TRUE(d.none()) << d.pixels << " pixels differ within " << d.bounds.x() << ","
                          << d.bounds.y() << " " << d.bounds.width() << "x" << d.bounds.height();
}

} // namespace
} // namespace merovane::x11_testing
