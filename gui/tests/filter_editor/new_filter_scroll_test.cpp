// The filter-editor window keeps its place when a filter is designed: at a
// large zoom, scrolled down to the new-filter card, choosing a type in
// "Design a new filter:" leaves the page where it was, with the new
// filter's type and fields in view.
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/eq_filter_row.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui_widget/pick_list.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::new_filter_scroll {
namespace {

namespace dv = devices;
namespace fe = filter_editor;
namespace nm = screen::normal_mode;
using dsp_protocol::Model;
using Kind = dv::device_message::FilterEditorSelection::Kind;

const auto demo = dv::DeviceIdentity::demo(Model::Kestavo8);

struct Case {
    double zoom;
    int scrolled; // how far down the page is first scrolled, at least
};

class NewFilterScroll : public ::testing::TestWithParam<Case> {};

TEST_P(NewFilterScroll, ChoosingATypeKeepsThePlaceAndShowsTheNewFilter) {
    const Case c = GetParam();
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{1024, 768};
    o.zoom = static_cast<float>(c.zoom);
    o.real_text_measurer = true;
    EmulatedApp app(o);
    const auto send = [&](dv::DeviceMessage m) { app.dispatch(dv::to_unit(demo, std::move(m))); };
    app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    app.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
    const ui::WindowId editor = app.open_secondary(app::SecondaryWindowOpened::Which::FilterEditor);
    send(dv::device_message::FilterEditorSelection{
        Kind::SetEditorType, static_cast<std::uint8_t>(dv::EditorType::EqFilters), 0});
    send(dv::device_message::FilterEditorSelection{Kind::SetOutput, 1, 0});
    send(dv::device_message::FilterEditorSelection{Kind::SetChannel, 0, 0});
    QWidget* window = app.gui().core().window(editor);
    ASSERT_NE(window, nullptr);
    const auto* page = qobject_cast<QAbstractScrollArea*>(
        app.gui().core().reconciler(editor)->widget_for_key("filter-editor-page"));
    ASSERT_NE(page, nullptr);
    const auto scrolled = [&] { return page->verticalScrollBar()->value(); };
    // The type list of the new-filter card, and whether it stands whole in
    // the page's view.
    const auto type_list = [&]() -> QWidget* {
        const auto e = app.gui().find(
            [](const ui::ElementRef& e) {
                const auto* r = std::any_cast<gui_widget::PickListRecord>(&e.node->record);
                return r && e.widget && e.widget->isVisible() && !r->options.empty() &&
                       r->options.front() == fe::eq_filter_type_text(fe::EqFilterType::Peak);
            },
            editor);
        return e ? e->widget : nullptr;
    };
    const auto in_view = [&](QWidget* w) {
        QWidget* port = page->viewport();
        return w && port->rect().contains(QRect(w->mapTo(port, QPoint(0, 0)), w->size()));
    };

    // Down the page by the wheel over its left margin, clear of the chart,
    // until it has gone far enough with the type list in view.
    const QPoint margin(6, window->height() / 2);
    for (int i = 0; i < 40 && (scrolled() < c.scrolled || !in_view(type_list())); ++i)
        app.user().scroll_at(editor, margin, -1);
    ASSERT_GE(scrolled(), c.scrolled);
    QWidget* list = type_list();
    ASSERT_TRUE(in_view(list));
    const int before = scrolled();

    app.user().click_at(editor, list->mapTo(window, list->rect().center()));
    const std::string peak(fe::eq_filter_type_text(fe::EqFilterType::Peak));
    ASSERT_TRUE(app.user().click(ui::testing::text(peak, editor)));
    const auto* unit = nm::device_map_get(app.state().devices->units, demo);
    ASSERT_NE(unit, nullptr);
    const auto& eq = std::get<nm::slot::Loaded>(unit->profiles.at(unit->profiles.shown_slot))
                         .editor.outputs.at(0)
                         .eq_filters;
    ASSERT_EQ(eq.new_filter_type, fe::EqFilterType::Peak) << "the type was chosen";

    EXPECT_EQ(scrolled(), before) << "the page kept its place";
    EXPECT_TRUE(in_view(type_list())) << "the new filter's type shows";
    EXPECT_TRUE(app.user().shown(ui::testing::text("Type:", editor)));
}

INSTANTIATE_TEST_SUITE_P(Zooms, NewFilterScroll, ::testing::Values(Case{2.0, 240}, Case{3.0, 240}),
                         [](const auto& info) {
                             return "zoom" + std::to_string(static_cast<int>(info.param.zoom));
                         });

} // namespace
} // namespace merovane::testing::new_filter_scroll
