// The hover follows the pointer when the layout moves under it: a field the
// zoom moves from under a still pointer loses its hover look and shows no
// tooltip, until the pointer comes back onto it.
#include "gui/testing/emulated_app.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing::hover_follows_pointer_tests {
namespace {

using namespace std::chrono_literals;

// The shown widgets of the main window that `is` picks, in the order the
// view reads.
std::vector<QWidget*> widgets(EmulatedApp& app, const std::function<bool(QWidget*)>& is) {
    std::vector<QWidget*> out;
    for (const auto& e : app.gui().core().reconciler(app.state().main_window)->elements())
        if (e.widget && e.widget->isVisible() && is(e.widget))
            out.push_back(e.widget);
    return out;
}

QRect rect_in_window(QWidget* w) {
    return {w->mapTo(w->window(), QPoint(0, 0)), w->size()};
}

// The profile name: the first text field, atop the profile column.
QWidget* profile_name(EmulatedApp& app) {
    const auto all = widgets(app, [](QWidget* w) {
        return dynamic_cast<ui::CoreWidget<gui_widget::TextInputCore>*>(w) != nullptr;
    });
    return all.empty() ? nullptr : all.front();
}
// The last spin box: the one lying farthest down, which the zoom moves most.
QWidget* last_spin_box(EmulatedApp& app) {
    const auto all = widgets(app, [](QWidget* w) {
        return dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w) != nullptr;
    });
    return all.empty() ? nullptr : all.back();
}

QPoint centre_in_window(QWidget* w) {
    return w->mapTo(w->window(), w->rect().center());
}

TEST(HoverFollowsPointer, AFieldTheZoomMovesFromUnderTheStillPointerLosesItsHover) {
    struct Case {
        const char* name;
        QWidget* (*find)(EmulatedApp&);
        const char* tip; // its tooltip's text, none when others share it
        Qt::Key zoom;
    };
    const Case cases[] = {
        {"profile name, Ctrl+-", profile_name, "0 to 14 characters", Qt::Key_Minus},
        {"profile name, Ctrl+=", profile_name, "0 to 14 characters", Qt::Key_Equal},
        {"spin box, Ctrl+-", last_spin_box, nullptr, Qt::Key_Minus},
        {"spin box, Ctrl+=", last_spin_box, nullptr, Qt::Key_Equal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedApp app;
        ASSERT_TRUE(app.user().click(ui::testing::text("New...")));
        ASSERT_TRUE(app.user().click(ui::testing::text("Kestavo-8")));
        app.run_for(300ms);
        const ui::WindowId main = app.state().main_window;
        QWidget* field = c.find(app);
        ASSERT_NE(field, nullptr);

        // The field's look with the pointer away, then resting on it.
        app.user().move_to(main, QPoint(2, field->window()->height() / 2));
        const QImage idle_before = field->grab().toImage();
        const QPoint rest = centre_in_window(field);
        app.user().move_to(main, rest);
        ASSERT_NE(field->grab().toImage(), idle_before) << "resting on it shows its hover";

        // A step of zoom or a few, until the field has left the pointer.
        for (int presses = 0; presses < 6 && rect_in_window(field).contains(rest); ++presses) {
            app.user().key(c.zoom, Qt::ControlModifier);
            app.run_for(100ms);
            field = c.find(app);
            ASSERT_NE(field, nullptr);
        }
        ASSERT_FALSE(rect_in_window(field).contains(rest))
            << "the zoom moved the field from under the pointer";
        const QImage resting = field->grab().toImage();
        app.run_for(1500ms);
        if (c.tip) {
            EXPECT_FALSE(app.user().shown(ui::testing::text(c.tip))) << "no tooltip for it";
        }

        // The same look as with the pointer elsewhere, at this zoom.
        app.user().move_to(main, QPoint(2, field->window()->height() / 2));
        EXPECT_EQ(resting, field->grab().toImage()) << "no hover look is left on it";

        // Back on the field, it is hovered again and its tooltip shows.
        app.user().move_to(main, centre_in_window(field));
        EXPECT_NE(field->grab().toImage(), resting);
        app.run_for(1500ms);
        if (c.tip) {
            EXPECT_TRUE(app.user().shown(ui::testing::text(c.tip)));
        }
    }
}

} // namespace
} // namespace merovane::testing::hover_follows_pointer_tests
