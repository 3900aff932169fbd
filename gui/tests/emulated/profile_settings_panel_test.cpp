// The "Profile Settings" panel on the shown main window. The buttons at its
// foot: at the window a first start opens (1883 x 849), at 1280 x 800 and at
// 1024 x 768 they show whole inside the editor's view without scrolling,
// though the output panels beside them reach further down, and a press at
// their place is theirs. The DAC filter shape: the open list shows every
// name whole, and the field that cuts the longer ones names the chosen one
// whole when the pointer rests on it.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::settings_fold {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;

const PluggedKestavo8 fold_unit{"00000000000000F0"};

struct Shown {
    QRect view;   // the editor's visible area, in the window's pixels
    QRect window; // the window's own
    int scrolled = 0;
    int content_height = 0;
};

Shown editor_view(EmulatedApp& app) {
    Shown s;
    const auto area = app.gui().find_key("profile-editor");
    auto* scroll = area ? qobject_cast<QScrollArea*>(area->widget) : nullptr;
    if (!scroll)
        return s;
    QWidget* window = scroll->window();
    s.view = QRect(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
    s.window = window->rect();
    s.scrolled = scroll->verticalScrollBar()->value();
    s.content_height = scroll->widget() ? scroll->widget()->height() : 0;
    return s;
}

void expect_whole_in_view(EmulatedApp& app, const char* label, QSize window) {
    SCOPED_TRACE(label);
    const Shown s = editor_view(app);
    ASSERT_FALSE(s.view.isEmpty());
    // A test screen narrower than the window holds it to its width; the
    // height is what decides the fold.
    ASSERT_EQ(s.window.height(), window.height());
    EXPECT_LE(s.window.width(), window.width());
    EXPECT_EQ(s.scrolled, 0) << "nothing was scrolled";
    EXPECT_GT(s.content_height, s.view.height()) << "the output panels reach below the view";
    const auto button = app.user().find(text(label));
    ASSERT_TRUE(button);
    EXPECT_TRUE(s.view.contains(button->rect))
        << "button " << button->rect.top() << ".." << button->rect.bottom() << ", view "
        << s.view.top() << ".." << s.view.bottom();
    EXPECT_TRUE(s.window.contains(button->rect));
}

// Whether `m` is a press of a profile's save button.
bool is_save(const app::Message& m) {
    namespace nm = screen::normal_mode;
    namespace ed = screen::editor;
    const auto* unit = std::get_if<app::ForDevice>(&m);
    const auto* normal =
        unit && unit->message ? std::get_if<nm::NormalModeMessage>(&unit->message->value) : nullptr;
    const auto* editor = normal ? std::get_if<nm::message::Editor>(normal) : nullptr;
    const auto* edit = editor ? std::get_if<nm::profile_view::Edit>(&editor->message) : nullptr;
    const auto* profile = edit ? std::get_if<ed::profile_edit::Profile>(&edit->edit) : nullptr;
    return profile && std::holds_alternative<ed::settings_edit::Save>(profile->edit);
}

struct WindowSize {
    int width, height;
};

class SettingsButtons : public ::testing::TestWithParam<WindowSize> {
protected:
    QSize size() const { return {GetParam().width, GetParam().height}; }
    void SetUp() override {
        // The platform holds a window to its screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && screen->size().height() < size().height())
            GTEST_SKIP() << "the test screen (" << screen->size().width() << " x "
                         << screen->size().height() << ") is lower than the window";
    }
    EmulatedAppOptions options() const {
        EmulatedAppOptions o;
        o.window_size = ui::ScreenSize{static_cast<double>(GetParam().width),
                                       static_cast<double>(GetParam().height)};
        o.real_text_measurer = true;
        return o;
    }
};

TEST_P(SettingsButtons, ADemoUnitsShowWithoutScrollingAndExportByAPress) {
    int saves = 0;
    EmulatedAppOptions o = options();
    o.on_message = [&saves](const app::Message& m) { saves += is_save(m) ? 1 : 0; };
    EmulatedApp app(o);
    ASSERT_TRUE(app.user().click(text("New...")));
    ASSERT_TRUE(app.user().click(text("Kestavo-8")));
    // The notices at the window's foot have gone.
    app.run_for(7s);
    expect_whole_in_view(app, "Undo Changes", size());
    expect_whole_in_view(app, "Export Profile", size());
    ASSERT_TRUE(app.user().click(text("Export Profile")));
    EXPECT_EQ(saves, 1) << "the press at the button's place is the button's";
}

TEST_P(SettingsButtons, APluggedUnitsShowWithoutScrolling) {
    EmulatedApp app(options());
    app.plug(emulated_kestavo8(fold_unit.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return fold_unit.ready(s); }));
    app.run_for(7s);
    expect_whole_in_view(app, "Undo Changes", size());
    expect_whole_in_view(app, "Save Changes", size());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SettingsButtons,
                         ::testing::Values(WindowSize{1883, 849}, WindowSize{1280, 800},
                                           WindowSize{1024, 768}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The DAC filter shape's field text where the field cuts it ("...").
std::string cut_shape(EmulatedApp& app) {
    QWidget* window = app.gui().core().window(app.state().main_window);
    if (!window)
        return {};
    for (const auto& t : ui::testing::painted_texts(*window))
        if (t.text.starts_with("Linear Phase") && t.text.ends_with("..."))
            return t.text;
    return {};
}

TEST(DacFilterShape, TheListShowsEveryNameWholeAndRestingOnTheFieldNamesTheChoice) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{1280, 800};
    o.real_text_measurer = true;
    EmulatedApp app(o);
    ASSERT_TRUE(app.user().click(text("New...")));
    ASSERT_TRUE(app.user().click(text("Kestavo-8")));
    app.run_for(7s);
    const auto field = app.user().find(text("Minimum Phase"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(app.user().click(text("Minimum Phase")));
    const char* longest = "Minimum Phase Slow Roll Off Low Dispersion";
    for (const char* name : {"Linear Phase Fast Roll Off Apodising", "Linear Phase Fast Roll Off",
                             "Linear Phase Slow Roll Off", "Minimum Phase Fast Roll Off",
                             "Minimum Phase Slow Roll Off", longest})
        EXPECT_TRUE(app.user().shown(text(name))) << name << " is listed whole";
    const auto whole = app.user().find(text(longest));
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->rect.width(), field->rect.width()) << "the list is wider than the field";

    // Two shapes the field cuts alike are told apart by resting on it.
    std::string cut_before;
    for (const char* name :
         {"Linear Phase Fast Roll Off Apodising", "Linear Phase Fast Roll Off"}) {
        SCOPED_TRACE(name);
        if (!app.user().shown(text(name))) {
            ASSERT_TRUE(app.user().click(text(cut_before)));
        }
        ASSERT_TRUE(app.user().click(text(name)));
        const std::string cut = cut_shape(app);
        ASSERT_FALSE(cut.empty()) << "the field cuts the name";
        EXPECT_FALSE(app.user().shown(text(name)));
        if (!cut_before.empty()) {
            EXPECT_EQ(cut, cut_before) << "the two read alike in the field";
        }
        cut_before = cut;
        ASSERT_TRUE(app.user().hover(text(cut)));
        app.run_for(1100ms);
        const auto tip = app.user().find(text(name));
        ASSERT_TRUE(tip) << "the whole name shows after a second";
        const auto field_now = app.user().find(text(cut));
        ASSERT_TRUE(field_now);
        EXPECT_GE(tip->rect.left(), field_now->rect.right()) << "beside the field";
        app.user().move_to(app.state().main_window, QPoint(5, 5));
        app.run_for(100ms);
    }
}

} // namespace
} // namespace merovane::testing::settings_fold
