// The dialogs in a narrow window at a large zoom, opened by clicks as a user
// opens them: each is as wide as the window allows, its texts wrap inside it
// between words, its title and its × show whole inside the window, and it
// scrolls (where it is taller than the window) with the slim bars. A dialog
// opened from a scrolled one (Licences from About) opens at its top. A
// confirmation's buttons keep their labels' room at every zoom.
#include "gui/testing/emulated_app.h"
#include "readable_texts.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::Target;
using ui::testing::text;

// Steps the zoom with its keys, as a user does, until it is `factor`.
void zoom_to(EmulatedApp& app, float factor) {
    for (int i = 0; i < 60; ++i) {
        const double now = app.state().config.window.scale_factor;
        if (std::abs(now - factor) < 0.01)
            return;
        app.user().key(now < factor ? Qt::Key_Equal : Qt::Key_Minus, Qt::ControlModifier);
        app.run_for(50ms);
    }
    FAIL() << "the zoom keys do not reach " << factor;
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

void PrintTo(const Zoomed& z, std::ostream* os) {
    *os << z.dialog.name << " at zoom " << z.zoom;
}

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
        if (bar->isVisible()) {
            EXPECT_EQ(bar->orientation() == Qt::Vertical ? bar->width() : bar->height(),
                      static_cast<int>(std::lround(10 * zoom)));
        }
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

std::string zoom_name(float zoom) {
    return zoom < 1.9F ? "AtOneAndAHalf" : zoom < 2.9F ? "AtTwo" : "AtThree";
}

INSTANTIATE_TEST_SUITE_P(In600x600, NarrowWindowDialog, ::testing::ValuesIn(zoomed_cases()),
                         [](const ::testing::TestParamInfo<Zoomed>& i) {
                             return std::string(i.param.dialog.name) + zoom_name(i.param.zoom);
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

// A confirmation opened by clicks at each zoom in the default window: its
// "Cancel" and confirming button are each at least as wide as their labels
// and padding ask, not held to their width below it.
struct Confirmation {
    const char* name;
    std::vector<Target> open;
    const char* title;
};

const Confirmation confirmations[] = {
    {"DeviceModified",
     {text("New..."), text("Kestavo-8"), text("Invert"), text("Demo Kestavo-8"), text("Close")},
     "Device Modified"},
    {"UnsavedChanges",
     {text("New..."), text("Kestavo-8"), text("Invert"), text("File"), text("Exit")},
     "Unsaved Changes"},
};

struct ZoomedConfirmation {
    Confirmation dialog;
    float zoom;
};

void PrintTo(const ZoomedConfirmation& c, std::ostream* os) {
    *os << c.dialog.name << " at zoom " << c.zoom;
}

class ConfirmationButtons : public ::testing::TestWithParam<ZoomedConfirmation> {};

TEST_P(ConfirmationButtons, KeepTheirLabelsRoom) {
    const Confirmation& c = GetParam().dialog;
    const float zoom = GetParam().zoom;
    // Above zoom 1.5 the demo's controls lie beyond the default window's
    // first view: the dialog is opened at 1 and the keys zoom on.
    EmulatedAppOptions o;
    o.zoom = std::min(zoom, 1.0F);
    o.real_text_measurer = true;
    EmulatedApp app(o);
    for (const Target& t : c.open) {
        ASSERT_TRUE(app.user().click(t)) << t.value << " is not shown";
        app.run_for(200ms);
    }
    zoom_to(app, zoom);
    if (HasFatalFailure())
        return;
    QWidget* top = app.gui().core().window(app.state().main_window);
    ASSERT_NE(top, nullptr);
    const QLabel* title = label_showing(*top, QString::fromUtf8(c.title));
    ASSERT_NE(title, nullptr) << c.title << " is not shown";
    QAbstractScrollArea* area = dialog_area(*title);
    ASSERT_NE(area, nullptr);
    const auto findings = unreadable_parts(*area);
    EXPECT_TRUE(findings.empty()) << c.name << " at zoom " << zoom << ":"
                                  << joined_findings(findings);
    // Both are still there to press, side by side as before.
    const auto cancel = app.user().find(key("cancel"));
    const auto confirm = app.user().find(key("confirm"));
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->rect.top(), confirm->rect.top());
    EXPECT_LT(cancel->rect.right(), confirm->rect.left());
}

std::vector<ZoomedConfirmation> confirmation_cases() {
    std::vector<ZoomedConfirmation> out;
    for (const float zoom : {0.5F, 1.0F, 1.5F, 2.0F, 3.0F})
        for (const Confirmation& c : confirmations)
            out.push_back({c, zoom});
    return out;
}

INSTANTIATE_TEST_SUITE_P(AtEveryZoom, ConfirmationButtons,
                         ::testing::ValuesIn(confirmation_cases()),
                         [](const ::testing::TestParamInfo<ZoomedConfirmation>& i) {
                             return fmt::format("{}AtZoom{}", i.param.dialog.name,
                                                static_cast<int>(i.param.zoom * 10));
                         });

// A unit in recovery mode in a 600 px window: "Reflash..." opens its dialog,
// whose title reads whole and whose × lies inside the window at zoom 1.5
// and 2.
class ReflashDialog : public ::testing::TestWithParam<float> {};

TEST_P(ReflashDialog, ShowsItsTitleWholeInANarrowWindow) {
    const float zoom = GetParam();
    EmulatedAppOptions o = narrow(zoom);
    o.carried_firmware = generated_firmware();
    EmulatedApp app(o);
    app.plug(emulated_recovery_kestavo8("00000000000000D6"));
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
    // The connection's toast may lie over the button at the window's foot.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    for (int i = 0; i < 60 && !app.user().shown(key("recovery-reflash")); ++i)
        ASSERT_TRUE(app.user().scroll(key("recovery-page"), -1));
    // Shown at the page's foot, a notch more brings it whole into view.
    (void)app.user().scroll(key("recovery-page"), -2);
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(key("recovery-reflash")));
    app.run_for(100ms);
    QWidget* top = app.gui().core().window(app.state().main_window);
    ASSERT_NE(top, nullptr);
    const QLabel* title = label_showing(*top, "Reflash Firmware");
    ASSERT_NE(title, nullptr) << "the dialog is not shown";
    EXPECT_GE(title->contentsRect().width() + 1,
              title->fontMetrics().horizontalAdvance("Reflash Firmware"))
        << "the title is cut";
    const QPoint at = title->mapTo(top, QPoint(0, 0));
    EXPECT_GE(at.x(), 0);
    EXPECT_LE(at.x() + title->width(), top->width()) << "the title runs past the window";
    QAbstractScrollArea* area = dialog_area(*title);
    ASSERT_NE(area, nullptr);
    const auto findings = unreadable_parts(*area);
    EXPECT_TRUE(findings.empty()) << "at zoom " << zoom << ":" << joined_findings(findings);
    const auto close = app.user().find(key("modal-close"));
    ASSERT_TRUE(close);
    EXPECT_LE(close->rect.right(), top->width()) << "the \u00d7 lies right of the window";
}

INSTANTIATE_TEST_SUITE_P(In600x600, ReflashDialog, ::testing::Values(1.5F, 2.0F),
                         [](const ::testing::TestParamInfo<float>& i) {
                             return zoom_name(i.param);
                         });

} // namespace
} // namespace merovane::testing
