// The import report's dialog on a shown window: its list of skipped lines
// takes their height up to 450 px and scrolls beyond it with the slim bar,
// at every zoom and in a small window.
#include "gui/filter_editor/eq_filters_view.h"
#include "gui/filter_import/import_report.h"
#include "ui/qt_services.h"
#include "ui/testing/mount.h"

#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace merovane::filter_editor {
namespace {

using E = ui::Elements<EqFiltersMessage>;

// A report of `skipped` unsupported filters, one line each, as the import
// builds it.
filter_import::ImportReport report_of(std::size_t skipped) {
    std::vector<filter_import::ImportException> exceptions;
    for (std::size_t i = 0; i < skipped; ++i)
        exceptions.emplace_back(filter_import::exception::UnsupportedType{fmt::format("T{}", i)});
    return filter_import::build_import_report(2, false, false, exceptions, 0, true);
}

// The shown window's one scroll area: the report's list.
QScrollArea* list_of(const ui::testing::Mount& mount) {
    QScrollArea* found = nullptr;
    for (const auto& e : mount.reconciler().elements())
        if (auto* area = qobject_cast<QScrollArea*>(e.widget); area && area->isVisible()) {
            EXPECT_EQ(found, nullptr) << "one list";
            found = area;
        }
    return found;
}

TEST(ImportReportDialog, TheListTakesItsLinesUpTo450PixelsAndScrollsBeyond) {
    struct Case {
        ui::ScreenSize window;
        double zoom;
    };
    const Case cases[] = {
        {{1280, 1000}, 1.0},
        {{1280, 1000}, 0.5},
        {{1400, 1400}, 2.0},
        {{600, 600}, 1.0},
    };
    for (const std::size_t skipped : {std::size_t{3}, std::size_t{120}}) {
        const auto report = report_of(skipped);
        ASSERT_EQ(report.lines.size(), skipped);
        for (const auto& [window, zoom] : cases) {
            SCOPED_TRACE(fmt::format("{} lines, {}x{} at zoom {}", skipped, window.width,
                                     window.height, zoom));
            ui::testing::Mount mount(
                ui::testing::MountOptions{window, {}, std::make_shared<ui::QtTextMeasurer>()});
            mount.show(E::modal(E::space(ui::Length::fill(), ui::Length::fill()),
                                import_notice_dialog(report)),
                       ui::Scale(zoom));
            QScrollArea* list = list_of(mount);
            ASSERT_NE(list, nullptr);
            // The bordered box around the list: at most 450 px high.
            const QWidget* box = list->parentWidget();
            const int cap = static_cast<int>(std::lround(450 * zoom));
            EXPECT_LE(box->height(), cap);
            const QScrollBar* bar = list->verticalScrollBar();
            const QRect view(list->viewport()->mapTo(&mount.window(), QPoint(0, 0)),
                             list->viewport()->size());
            const auto first = mount.user().find(ui::testing::text(report.lines.front()));
            ASSERT_TRUE(first);
            EXPECT_TRUE(view.contains(first->rect));
            const auto last = ui::testing::text(report.lines.back());
            if (skipped == 3) {
                // Short: every line in view whole, no bar, and the box no
                // taller than the lines.
                EXPECT_FALSE(bar->isVisible());
                const auto shown = mount.user().find(last);
                ASSERT_TRUE(shown);
                EXPECT_TRUE(view.contains(shown->rect));
                EXPECT_LE(view.bottom() - shown->rect.bottom(), 4);
                continue;
            }
            // Long: the box takes all 450 px and the slim bar shows beside
            // the lines. The wheel over them scrolls, and dragging the
            // scroller to the bar's end brings the last line into view.
            EXPECT_EQ(box->height(), cap);
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->width(), std::lround(10 * zoom));
            EXPECT_FALSE(mount.user().shown(last));
            ASSERT_TRUE(mount.user().scroll(ui::testing::text(report.lines.front()), -2));
            EXPECT_GT(bar->value(), 0);
            const QRect rail(bar->mapTo(&mount.window(), QPoint(0, 0)), bar->size());
            auto& user = mount.user();
            // Past the bar's end, within the window.
            const QPoint end(rail.center().x(),
                             std::min(rail.bottom() + 40, mount.window().height() - 1));
            user.press_at(mount.id(), QPoint(rail.center().x(), rail.top() + 2));
            user.move_to(mount.id(), end);
            user.release_at(mount.id(), end);
            EXPECT_EQ(bar->value(), bar->maximum());
            const auto shown = user.find(last);
            ASSERT_TRUE(shown);
            EXPECT_TRUE(view.contains(shown->rect));
        }
    }
}

} // namespace
} // namespace merovane::filter_editor
