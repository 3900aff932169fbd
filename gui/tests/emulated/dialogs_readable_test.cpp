// The dialogs in a narrow window at a large zoom, opened by clicks as a user
// opens them: each is as wide as the window allows, its texts wrap inside it
// between words, its title and its × show whole inside the window, and it
// scrolls (where it is taller than the window) with the slim bars. A dialog
// opened from a scrolled one (Licences from About) opens at its top.
#include "gui/testing/emulated_app.h"
#include "readable_texts.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::Target;
using ui::testing::text;

// A 600x600 main window at `zoom`, its texts measured with the real fonts.
EmulatedAppOptions narrow(float zoom) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{600, 600};
    o.zoom = zoom;
    o.real_text_measurer = true;
    return o;
}

// The area a dialog on its backdrop scrolls in: the outermost one holding
// its title.
QAbstractScrollArea* dialog_area(const QLabel& title) {
    QAbstractScrollArea* outer = nullptr;
    for (QWidget* p = title.parentWidget(); p; p = p->parentWidget())
        if (auto* area = dynamic_cast<QAbstractScrollArea*>(p))
            outer = area;
    return outer;
}

struct DialogCase {
    const char* name;
    std::vector<Target> open;
    const char* title;
    bool system_info = false; // About asks the system first
};

struct Zoomed {
    DialogCase dialog;
    float zoom;
};

class NarrowWindowDialog : public ::testing::TestWithParam<Zoomed> {};

TEST_P(NarrowWindowDialog, ReadsWholeInsideTheWindow) {
    const DialogCase& c = GetParam().dialog;
    const float zoom = GetParam().zoom;
    EmulatedApp app(narrow(zoom));
    for (const Target& t : c.open) {
        ASSERT_TRUE(app.user().click(t)) << t.value;
        app.run_for(100ms);
    }
    if (c.system_info) {
        ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
        app.run_for(50ms);
    }
    QWidget* top = app.gui().core().window(app.state().main_window);
    ASSERT_NE(top, nullptr);
    const QLabel* title = label_showing(*top, QString::fromUtf8(c.title));
    ASSERT_NE(title, nullptr) << c.title << " is not shown";
    QAbstractScrollArea* area = dialog_area(*title);
    ASSERT_NE(area, nullptr);

    const auto findings = unreadable_parts(*area);
    EXPECT_TRUE(findings.empty()) << c.name << " at zoom " << zoom << ":"
                                  << joined_findings(findings);
    // Nothing to scroll sideways: the dialog is no wider than the window.
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << "the dialog is wider than the window";
    const auto close = app.user().find(key("modal-close"));
    if (close) {
        EXPECT_GE(close->rect.left(), 0);
        EXPECT_LE(close->rect.right(), top->width()) << "the \u00d7 lies right of the window";
    }
    // Its bars, where it scrolls, are the slim ones, never Qt's default.
    for (const QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        if (bar->isVisible())
            EXPECT_EQ(bar->orientation() == Qt::Vertical ? bar->width() : bar->height(),
                      static_cast<int>(std::lround(10 * zoom)));
}

const DialogCase dialog_cases[] = {
    {"Preferences", {text("File"), text("Preferences")}, "Application Preferences"},
    {"Caution", {text("Help"), text("Show Safety Message")}, "Caution"},
    {"Update", {text("Help"), text("Check for Updates")}, "Merovane Update"},
    {"About", {text("Help"), text("About")}, "About", true},
};

std::vector<Zoomed> zoomed_cases() {
    std::vector<Zoomed> out;
    for (const float zoom : {1.5F, 2.0F})
        for (const DialogCase& c : dialog_cases)
            out.push_back({c, zoom});
    return out;
}

INSTANTIATE_TEST_SUITE_P(In600x600, NarrowWindowDialog, ::testing::ValuesIn(zoomed_cases()),
                         [](const ::testing::TestParamInfo<Zoomed>& i) {
                             return std::string(i.param.dialog.name) +
                                    (i.param.zoom < 1.9F ? "AtOneAndAHalf" : "AtTwo");
                         });

TEST(NarrowWindowDialog, LicencesFromAScrolledAboutOpensAtItsTop) {
    EmulatedApp app(narrow(2.0F));
    ASSERT_TRUE(app.user().click(text("Help")));
    ASSERT_TRUE(app.user().click(text("About")));
    ASSERT_TRUE(app.gui().complete<ui::effect::QuerySystemInfo>(ui::SystemInfo{}));
    app.run_for(50ms);
    // About is taller than the window: the wheel brings its button in.
    ASSERT_TRUE(app.user().scroll(key("modal-title"), -30));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(text("View Third-Party Licenses")));
    app.run_for(100ms);
    const auto title = app.user().find(text("Third-Party Licenses"));
    ASSERT_TRUE(title);
    QWidget* top = app.gui().core().window(app.state().main_window);
    const QLabel* label = label_showing(*top, "Third-Party Licenses");
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->mapTo(top, QPoint(0, 0)).y(), 0) << "the title lies above the view";
    const auto close = app.user().find(key("modal-close"));
    ASSERT_TRUE(close);
    EXPECT_GE(close->rect.top(), 0) << "the \u00d7 lies above the view";
    ASSERT_TRUE(app.user().click(key("modal-close")));
    EXPECT_FALSE(app.state().modal) << "the \u00d7 closes it";
}

} // namespace
} // namespace merovane::testing
