// The telemetry window at zoom 2 in its default, smallest and a wide size
// (and at zoom 1.5 in a narrow and its smallest),
// opened from Debug > Telemetry and each page chosen in its sidebar as a user
// does: every label and value reads whole (a value goes under its label
// where it does not fit beside it), each page's title shows on its first
// screen, and the hex rows of the poll dump, which cannot wrap, scroll
// sideways on their own. At zoom 3 in a narrow and in its smallest window
// the page buttons above the page keep their labels on one line, and the
// user reaches each through their row's sideways scroll.
#include "gui/screen/telemetry/telemetry_window.h"
#include "gui/testing/emulated_app.h"
#include "readable_texts.h"
#include "ui/testing/painted_lines.h"
#include "unit_lookup.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;

const PluggedKestavo8 watched{"00000000000000B7"};

struct Page {
    const char* label;
    bool lower;        // in the sidebar's lower half, which the wheel brings in
    const char* title; // its first section's title, if it has sections
};
constexpr Page pages[] = {
    {"Wire", false, "Wire diagnostics"}, {"DSP health", false, "Cycle counters"},
    {"Audio I/O", false, "S/PDIF"},      {"Profile cost", true, "Profile cost"},
    {"Signal generator", true, nullptr}, {"Board", true, "Board"}};

struct Size {
    const char* name;
    QSize size;
    float zoom = 2.0F;
    // Only the first page, the Wire page, is read.
    bool first_page_only = false;
};
// The window's default and smallest sizes, and one wide enough for the
// page to hold most of a hex row; at zoom 1.5 the Wire page in a window
// narrower than the least and in the least, where a value goes under its
// two-line label.
constexpr Size sizes[] = {{"default", {900, 700}},
                          {"smallest", {800, 500}},
                          {"Wide", {1024, 768}},
                          {"OneAndAHalfNarrow", {600, 600}, 1.5F, true},
                          {"OneAndAHalfSmallest", {800, 500}, 1.5F, true}};

EmulatedAppOptions at_zoom(float zoom) {
    EmulatedAppOptions options;
    options.zoom = zoom;
    options.real_text_measurer = true;
    return options;
}

// Opens Debug > Telemetry on the watched unit as a user does and gives the
// window `size`; null where any step fails.
QWidget* opened_telemetry(EmulatedApp& app, QSize size) {
    app.plug(emulated_kestavo8(watched.serial));
    if (!app.run_until([](const app::AppState& s) { return watched.ready(s); }) ||
        !app.user().click(text("Debug")) || !app.user().click(text("Telemetry")))
        return nullptr;
    app.run_for(300ms);
    if (!app.state().telemetry_window)
        return nullptr;
    QWidget* top = app.gui().core().window(*app.state().telemetry_window);
    if (top == nullptr)
        return nullptr;
    top->resize(size);
    app.run_for(200ms);
    return top;
}

class TelemetryReadable : public ::testing::TestWithParam<Size> {};

TEST_P(TelemetryReadable, EveryPageReadsWhole) {
    EmulatedApp app(at_zoom(GetParam().zoom));
    QWidget* top = opened_telemetry(app, GetParam().size);
    ASSERT_NE(top, nullptr) << "the telemetry window does not open";
    const ui::WindowId window = *app.state().telemetry_window;

    for (const Page& page : pages) {
        if (GetParam().first_page_only && &page != &pages[0])
            continue;
        SCOPED_TRACE(page.label);
        // In the smallest window the sidebar scrolls: the wheel over it
        // brings the button in.
        ASSERT_TRUE(app.user().scroll(ui::testing::key("telemetry-sidebar", window),
                                      page.lower ? -10 : 10));
        ASSERT_TRUE(app.user().click(text(page.label, window)));
        app.run_for(200ms);
        const auto findings = unreadable_parts(*top);
        EXPECT_TRUE(findings.empty()) << GetParam().name << ":" << joined_findings(findings);

        // The page's title lies in its first screen, below the header.
        if (page.title == nullptr)
            continue;
        const QLabel* title = label_showing(*top, QString::fromUtf8(page.title));
        ASSERT_NE(title, nullptr);
        EXPECT_LT(title->mapTo(top, QPoint(0, 0)).y() + title->height(), top->height())
            << "the title \"" << page.title << "\" lies below the first screen";
    }

    // The dump's rows show whole: sideways in an area of their own where
    // the page is narrower, with its bar shown.
    ASSERT_TRUE(app.user().scroll(ui::testing::key("telemetry-sidebar", window), 10));
    ASSERT_TRUE(app.user().click(text("Wire", window)));
    app.run_for(200ms);
    int dump_rows = 0;
    for (const QLabel* l : top->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(top) || !l->text().startsWith(" 20  "))
            continue;
        ++dump_rows;
        EXPECT_GE(l->width(), l->sizeHint().width()) << "the ADSP payload's rows are cut";
    }
    EXPECT_EQ(dump_rows, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TelemetryReadable, ::testing::ValuesIn(sizes),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::string(i.param.name);
                         });

// The shown button labelled `label`, if any.
QPushButton* button_labelled(QWidget& window, const QString& label) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisibleTo(&window) && b->text() == label)
            return b;
    return nullptr;
}

QRect rect_in(const QWidget& w, QWidget& top) {
    return {w.mapTo(&top, QPoint(0, 0)), w.size()};
}

class TelemetryPageButtons : public ::testing::TestWithParam<QSize> {};

TEST_P(TelemetryPageButtons, KeepOneLineAndAreReachedThroughTheirRowsSidewaysScroll) {
    EmulatedApp app(at_zoom(3.0F));
    QWidget* top = opened_telemetry(app, GetParam());
    ASSERT_NE(top, nullptr) << "the telemetry window does not open";
    const ui::WindowId window = *app.state().telemetry_window;

    const auto row = app.user().find(ui::testing::key("telemetry-sidebar", window));
    ASSERT_TRUE(row);
    bool scrolled = false;
    for (const auto& entry : screen::telemetry::telemetry_pages) {
        const QString label =
            QString::fromUtf8(entry.label.data(), static_cast<qsizetype>(entry.label.size()));
        SCOPED_TRACE(label.toStdString());
        QPushButton* button = button_labelled(*top, label);
        ASSERT_NE(button, nullptr);
        // The sideways wheel over the row brings the button into its view.
        for (int i = 0; i < 40; ++i) {
            const QRect at = rect_in(*button, *top);
            if (at.left() >= row->rect.left() && at.right() <= row->rect.right())
                break;
            app.user().wheel_at(window, row->centre(),
                                QPoint(at.right() > row->rect.right() ? -120 : 120, 0));
            scrolled = true;
            app.run_for(20ms);
        }
        const QRect at = rect_in(*button, *top);
        EXPECT_GE(at.left(), row->rect.left());
        EXPECT_LE(at.right(), row->rect.right()) << "the wheel does not bring the button in";
        // Its label on one line, whole, the button as wide as that line.
        const std::vector<QString> lines = ui::testing::painted_lines(*top, *button);
        ASSERT_EQ(lines.size(), 1U) << "the label is wrapped";
        EXPECT_EQ(lines.front().trimmed().toStdString(), label.toStdString());
        EXPECT_GE(button->width() + 1, button->sizeHint().width()) << "the button is squeezed";
        ASSERT_TRUE(app.user().click(text(label.toStdString(), window)));
        app.run_for(100ms);
        EXPECT_EQ(app.state().telemetry.page, entry.page) << "the press does not choose it";
    }
    EXPECT_TRUE(scrolled) << "the buttons all fit: the row's scroll is not tried";
    const auto findings = unreadable_parts(*top);
    EXPECT_TRUE(findings.empty()) << joined_findings(findings);
}

// A narrow window and the window's smallest.
INSTANTIATE_TEST_SUITE_P(AtZoomThree, TelemetryPageButtons,
                         ::testing::Values(QSize(600, 600), QSize(800, 500)),
                         [](const ::testing::TestParamInfo<QSize>& i) {
                             return fmt::format("{}x{}", i.param.width(), i.param.height());
                         });

} // namespace
} // namespace merovane::testing
