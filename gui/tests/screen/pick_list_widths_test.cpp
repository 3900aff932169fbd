// The widths pick lists take on a shown window: the crossover slope and
// normalisation lists fill their rows beside the label, the link list of an
// output is as wide as its options, and the log-level list is 100 px.
#include "gui/app/app_dialogs.h"
#include "gui/filter_editor/crossover_view.h"
#include "gui/screen/editor/channel_views.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui_widget/button_group.h"
#include "gui_widget/pick_list.h"
#include "ui/testing/mount.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::screen {
namespace {

using Shape = filter_editor::CrossoverEditorShape;

// The shown pick lists of the mounted tree, in layout order.
std::vector<QWidget*> pick_lists(const ui::testing::Mount& mount) {
    std::vector<QWidget*> out;
    for (const auto& e : mount.reconciler().elements())
        if (e.widget && e.widget->isVisible() &&
            std::any_cast<gui_widget::PickListRecord>(&e.node->record))
            out.push_back(e.widget);
    return out;
}

TEST(PickListWidths, CrossoverSlopeAndNormalisationFillTheirRows) {
    for (const Shape shape : {Shape::Bessel, Shape::Butterworth, Shape::LinkwitzRiley}) {
        SCOPED_TRACE(static_cast<int>(shape));
        auto editor = filter_editor::crossover_editor_from(std::nullopt);
        editor.shape = shape;
        ui::testing::Mount mount(ui::ScreenSize{420, 300});
        mount.show(
            filter_editor::crossover_editor_view(editor, filter_editor::CrossoverSide::HighPass));
        const auto label = mount.find_text("Slope:");
        ASSERT_TRUE(label && label->widget);
        const auto lists = pick_lists(mount);
        ASSERT_EQ(lists.size(), shape == Shape::Bessel ? 2U : 1U);
        // The label and the list share the row's width.
        for (QWidget* list : lists)
            EXPECT_GE(list->width(), label->widget->width() - 2);
    }
}

TEST(PickListWidths, AnOutputsLinkListIsAsWideAsItsOptions) {
    const auto profile = editor::new_profile_editor(dsp_protocol::ProfileId::iter()[0],
                                                    dsp_protocol::Model::Kestavo8);
    ui::testing::Mount mount(ui::ScreenSize{400, 700});
    mount.show(editor::output_channel_view(profile.outputs[0], 0, 0, 8, {}, {}));
    const auto lists = pick_lists(mount);
    ASSERT_EQ(lists.size(), 1U);
    // The source buttons fill the panel's column; the list stays narrower.
    QWidget* source = nullptr;
    for (const auto& e : mount.reconciler().elements())
        if (e.widget && std::any_cast<gui_widget::ButtonGroupRecord>(&e.node->record) &&
            std::any_cast<gui_widget::ButtonGroupRecord>(&e.node->record)->options.size() == 2)
            source = e.widget;
    ASSERT_NE(source, nullptr);
    EXPECT_LT(lists[0]->width(), source->width() - 20);
}

TEST(PickListWidths, TheLogLevelListIs100PxWide) {
    ui::testing::Mount mount(ui::ScreenSize{800, 600});
    mount.show(modal::preferences_dialog(config::App{}));
    QWidget* list = mount.reconciler().widget_for_key("log-level");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->width(), 100);
}

} // namespace
} // namespace merovane::screen
