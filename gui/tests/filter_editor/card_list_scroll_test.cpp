// The EQ pane's card list in the real filter-editor window: a filter added
// from the new-filter card is scrolled into view, and a filter switched off
// is switched on again by a click on its switch under the card's dimming.
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

namespace dv = devices;
namespace ed = screen::editor;
namespace fe = filter_editor;
namespace nm = screen::normal_mode;
using dsp_protocol::Model;
using Kind = dv::device_message::FilterEditorSelection::Kind;

const auto demo = dv::DeviceIdentity::demo(Model::Kestavo8);

void send(EmulatedApp& a, dv::DeviceMessage m) {
    a.dispatch(app::ForDevice{std::make_shared<const dv::DeviceMessage>(std::move(m)), demo});
}

void new_filter(EmulatedApp& a, fe::NewFilterMessage m) {
    const auto slot = dsp_protocol::ProfileId::iter()[0];
    send(a, dv::device_message::NormalMode{nm::message::Editor{nm::profile_view::Edit{
                slot, ed::profile_edit::Output{0, ed::field_edit::EqFilters{
                                                      fe::eq_filters::NewFilter{std::move(m)}}}}}});
}

EmulatedAppOptions window_of_1024_by_768() {
    EmulatedAppOptions options;
    options.window_size = ui::ScreenSize{1024, 768};
    return options;
}

struct EqPane {
    EmulatedApp app{window_of_1024_by_768()};
    ui::WindowId window;

    EqPane() {
        app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
        app.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
        window = app.open_secondary(app::SecondaryWindowOpened::Which::FilterEditor);
        send(app,
             dv::device_message::FilterEditorSelection{
                 Kind::SetEditorType, static_cast<std::uint8_t>(dv::EditorType::EqFilters), 0});
        send(app, dv::device_message::FilterEditorSelection{Kind::SetOutput, 1, 0});
        send(app, dv::device_message::FilterEditorSelection{Kind::SetChannel, 0, 0});
    }
    void add_peak() {
        new_filter(app, fe::new_filter::SelectType{fe::EqFilterType::Peak});
        new_filter(app, fe::new_filter::Add{});
        app.gui().settle();
    }
    QWidget* keyed(const std::string& key) {
        const ui::Reconciler* r = app.gui().core().reconciler(window);
        return r ? r->widget_for_key(key) : nullptr;
    }
    // Whether the card lies wholly inside the list's visible part.
    bool in_view(std::size_t index) {
        auto* area = qobject_cast<QScrollArea*>(keyed("eq_filters_scrollable"));
        QWidget* card = keyed(fe::eq_card_key(index));
        if (!area || !card)
            return false;
        const QRect shown = area->viewport()->rect();
        const QRect at(card->mapTo(area->viewport(), QPoint(0, 0)), card->size());
        return shown.contains(at);
    }
};

TEST(EqCardList, AnAddedFilterIsScrolledIntoView) {
    EqPane pane;
    pane.add_peak();
    auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(pane.in_view(0));
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
    // Far more cards than the window is wide: every new one is shown, the
    // list scrolling further each time.
    int last = 0;
    for (std::size_t n = 2; n <= 8; ++n) {
        SCOPED_TRACE(n);
        pane.add_peak();
        area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(pane.in_view(n - 1));
        EXPECT_GE(area->horizontalScrollBar()->value(), last);
        last = area->horizontalScrollBar()->value();
    }
    EXPECT_GT(last, 0);
    EXPECT_FALSE(pane.in_view(0)) << "the first card has scrolled out";
}

TEST(EqCardList, AFilterSwitchedOffIsSwitchedOnAgainByItsSwitch) {
    EqPane pane;
    pane.add_peak();
    auto enabled = [&] {
        const auto* unit = nm::device_map_get(pane.app.state().devices->units, demo);
        const auto& slot = std::get<nm::slot::Loaded>(unit->profiles.at(unit->profiles.shown_slot));
        return slot.editor.outputs.at(0).eq_filters.rows.at(0).enabled;
    };
    ASSERT_TRUE(enabled());
    QWidget* card = pane.keyed(fe::eq_card_key(0));
    ASSERT_NE(card, nullptr);
    QAbstractButton* toggle = nullptr;
    for (auto* b : card->findChildren<QAbstractButton*>())
        if (b->isCheckable() && !toggle)
            toggle = b;
    ASSERT_NE(toggle, nullptr) << "the unit switches single filters";
    QWidget* win = pane.app.gui().core().window(pane.window);
    const QPoint at = toggle->mapTo(win, toggle->rect().center());
    auto click = [&] {
        QTest::mouseMove(win->windowHandle(), at);
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        pane.app.gui().settle();
    };
    click();
    ASSERT_FALSE(enabled());
    click();
    EXPECT_TRUE(enabled()) << "the dimmed card's switch is still reached";
}

} // namespace
} // namespace merovane::testing
