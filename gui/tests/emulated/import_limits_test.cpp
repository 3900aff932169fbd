// A filter file too long to import is refused by the filter-editor window in
// words that name the limit of the channel it was meant for, the one the pane
// counts beside it, and leaves the channel as it was.
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/testing/emulated_app.h"
#include "output_filter_buttons.h"
#include "peaks_file.h"
#include "unit_lookup.h"

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;

struct Importing {
    explicit Importing(dsp_protocol::FwVersion firmware)
        : unit(emulated_kestavo8(plugged.serial, firmware)) {
        app.plug(unit);
        EXPECT_TRUE(app.run_until([this](const app::AppState& s) { return plugged.ready(s); }));
        app.run_for(6s);
    }

    // Opens the filter-editor window on output 1's `pane` by its button on
    // the main window.
    bool open(const char* pane) {
        const auto at = output_filter_button_at(app, 0, pane);
        if (!at)
            return false;
        app.user().click_at(app.state().main_window, *at);
        app.run_for(50ms);
        if (!app.state().filter_editor_window)
            return false;
        editor = *app.state().filter_editor_window;
        return true;
    }

    // Whether the editor window paints a text holding `part`.
    bool shows(const std::string& part) {
        QWidget* w = app.gui().runtime().core().window(editor);
        if (!w)
            return false;
        for (const auto& t : ui::testing::painted_texts(*w))
            if (t.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    PluggedKestavo8 plugged{"0000000000000A64"};
    EmulatedUnit unit;
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};
    ui::WindowId editor{};
};

TEST(ImportLimits, AnEqFileOfTooManyFiltersNamesTheChannelsBiquads) {
    Importing t({1, 9});
    ASSERT_TRUE(t.open("EQ Filters"));
    const auto too_many = peaks_file("merovane_limit", 289);
    ASSERT_TRUE(t.app.user().click(ui::testing::text("Import...", t.editor)));
    ASSERT_TRUE(t.app.gui().complete<ui::effect::PickFile>(std::optional(too_many)));
    ASSERT_TRUE(t.app.perform_effect<filter_editor::ReadEqFilterFile>());
    t.app.run_for(100ms);
    EXPECT_TRUE(t.shows("The file holds 289 EQ filters, more than the 64 that this channel can "
                        "hold."));
    EXPECT_FALSE(t.app.user().shown(ui::testing::key(filter_editor::eq_card_key(0), t.editor)))
        << "nothing of the refused file lands";
}

TEST(ImportLimits, AFirFileLongerThanAnyChannelNamesThisChannelsTaps) {
    // On this firmware an output holds 4,096 taps, the pane says so.
    Importing t({1, 5});
    ASSERT_TRUE(t.open("FIR Filter"));
    ASSERT_TRUE(t.shows("0 out of 4,096 taps used"));
    const auto file = std::filesystem::path(::testing::TempDir()) / "merovane_long_taps.txt";
    {
        std::ofstream out(file);
        for (int i = 0; i < 36865; ++i)
            out << "0.0001\n";
    }
    ASSERT_TRUE(t.app.user().click(ui::testing::text("Import...", t.editor)));
    ASSERT_TRUE(t.app.gui().complete<ui::effect::PickFile>(std::optional(file)));
    ASSERT_TRUE(t.app.perform_effect<filter_editor::ReadFirCoefficientFile>());
    t.app.run_for(100ms);
    EXPECT_TRUE(t.shows("\"merovane_long_taps.txt\" holds 36,865 coefficients, more than the "
                        "4,096 taps this channel can hold"));
    EXPECT_TRUE(t.shows("0 out of 4,096 taps used"));
}

} // namespace
} // namespace merovane::testing
