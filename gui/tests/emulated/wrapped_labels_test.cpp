// Labels wider than the room a narrow window leaves them, opened by clicks
// as a user opens them: About's "View Third-Party Licenses" at zoom 3 in a
// 600 px window wraps between its words inside the dialog, the button
// growing taller, and a press on it opens the licences.
#include "gui/testing/emulated_app.h"
#include "readable_texts.h"
#include "ui/testing/painted_lines.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::wrapped_labels {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

QPushButton* button_labelled(QWidget& window, const QString& label) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisibleTo(&window) && b->text() == label)
            return b;
    return nullptr;
}

// The view of the scroll area nearest around `w`, in window pixels.
QRect view_around(const QWidget& w, QWidget& window) {
    for (QWidget* p = w.parentWidget(); p; p = p->parentWidget())
        if (auto* area = dynamic_cast<QAbstractScrollArea*>(p))
            return QRect(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
    return window.rect();
}

TEST(WrappedLabels, AboutsLicencesButtonWrapsBetweenItsWordsInsideTheDialogAtZoomThree) {
    EmulatedApp app(narrow(3.0F));
    ASSERT_TRUE(app.user().click(text("Help")));
    ASSERT_TRUE(app.user().click(text("About")));
    ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
    app.run_for(50ms);
    // About is taller than the window: the wheel brings its buttons in.
    ASSERT_TRUE(app.user().scroll(key("modal-title"), -60));
    app.run_for(50ms);
    QWidget* top = app.gui().core().window(app.state().main_window);
    ASSERT_NE(top, nullptr);
    const QString label = "View Third-Party Licenses";
    QPushButton* button = button_labelled(*top, label);
    ASSERT_NE(button, nullptr);

    const std::vector<QString> lines = ui::testing::painted_lines(*top, *button);
    ASSERT_GE(lines.size(), 2U) << "the label is not wrapped";
    for (const auto& b : ui::testing::breaks_inside_runs(label, lines))
        ADD_FAILURE() << "the label breaks the word \"" << b.shown().toStdString() << "\"";
    QString joined;
    for (const QString& l : lines)
        joined += l.trimmed() + " ";
    EXPECT_EQ(joined.trimmed().toStdString(), label.toStdString()) << "words are missing";
    // Each line inside the button, and the button inside the dialog's view.
    const QRect button_rect(button->mapTo(top, QPoint(0, 0)), button->size());
    for (const auto& t : ui::testing::painted_texts(*top))
        if (t.widget == button) {
            EXPECT_TRUE(button_rect.contains(t.drawn))
                << "\"" << t.text << "\" is drawn past the button's edge";
        }
    const QRect view = view_around(*button, *top);
    EXPECT_GE(button_rect.left(), view.left() - 1);
    EXPECT_LE(button_rect.right(), view.right() + 1) << "the button lies right of the dialog";

    ASSERT_TRUE(app.user().click(key("show-licenses")));
    app.run_for(100ms);
    EXPECT_TRUE(app.user().find(text("Third-Party Licenses"))) << "the licences do not open";
}

} // namespace
} // namespace merovane::testing::wrapped_labels
