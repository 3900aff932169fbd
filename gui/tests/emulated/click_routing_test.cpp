// The whole application on an emulated Kestavo-8, clicked where the user
// clicks on the shown main window: the filter-editor window that a click on
// "EQ Filters" opens shows its title and its view from its first frame.
#include "gui/testing/emulated_app.h"
#include "gui_widget/button_group.h"
#include "unit_lookup.h"

#include <QTest>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;

const PluggedKestavo8 clicked_unit{"00000000000000C1"};

// Records the title a window had, and how many widgets its view held, when
// it was first shown.
class FirstShow final : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() &&
            static_cast<QWidget*>(o)->isWindow()) {
            auto* w = static_cast<QWidget*>(o);
            titles.push_back(w->windowTitle().toStdString());
            widgets.push_back(static_cast<int>(w->findChildren<QWidget*>().size()));
        }
        return false;
    }
    std::vector<std::string> titles;
    std::vector<int> widgets;
};

struct MainWindow {
    EmulatedUnit unit = emulated_kestavo8(clicked_unit.serial);
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};

    MainWindow() {
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return clicked_unit.ready(s); }));
        app.run_for(100ms);
    }
    QWidget* window() { return app.gui().core().window(app.state().main_window); }
    QWidget* key(std::string_view k) {
        return app.gui().core().reconciler(app.state().main_window)->widget_for_key(k);
    }
    void click(QPoint at) {
        QTest::mouseMove(window()->windowHandle(), at);
        QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, at);
        app.gui().settle();
        app.run_for(50ms);
    }
    // The window point over segment `label` of the first button group
    // showing it.
    std::optional<QPoint> segment(std::string_view label) {
        for (const auto& e : app.gui().core().reconciler(app.state().main_window)->elements()) {
            const auto* group = std::any_cast<gui_widget::ButtonGroupRecord>(&e.node->record);
            if (!group || !e.widget)
                continue;
            const auto& options = group->options;
            const auto at = std::find_if(options.begin(), options.end(),
                                         [&](const auto& o) { return o.label == label; });
            if (at == options.end())
                continue;
            const int i = static_cast<int>(at - options.begin());
            const int n = static_cast<int>(options.size());
            return e.widget->mapTo(window(), QPoint(e.widget->width() * (2 * i + 1) / (2 * n),
                                                    e.widget->height() / 2));
        }
        return std::nullopt;
    }
};

TEST(ClickRouting, TheFilterEditorShowsItsTitleAndViewFromItsFirstFrame) {
    MainWindow m;
    FirstShow shows;
    qApp->installEventFilter(&shows);
    const auto eq = m.segment("EQ Filters");
    ASSERT_TRUE(eq);
    m.click(*eq);
    qApp->removeEventFilter(&shows);
    ASSERT_TRUE(m.app.state().filter_editor_window);
    ASSERT_FALSE(shows.titles.empty()) << "the window was shown";
    EXPECT_EQ(shows.titles.front(), "EQ Filters Editor");
    EXPECT_GT(shows.widgets.front(), 50) << "its first frame holds the editor, not an empty view";
}

} // namespace
} // namespace merovane::testing
