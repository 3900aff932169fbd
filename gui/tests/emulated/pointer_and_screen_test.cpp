// What the test user does as a pointer does, and what its screen check
// sees as a screen shows it: the volume slider clicked a quarter of the way
// along leaves its pressed look once released; the filter editor's page
// scrolled by the wheel at zooms whose pixels are not whole view pixels
// keeps the chart's gridlines where a render from nothing puts them.
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "unit_lookup.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace merovane::testing::pointer_and_screen {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace dv = devices;
using dsp_protocol::Model;
using Kind = dv::device_message::FilterEditorSelection::Kind;

const PluggedKestavo8 slider_unit{"00000000000000D3"};
const auto demo = dv::DeviceIdentity::demo(Model::Kestavo8);

// The user's screen check after the release holds the rail to a fresh
// render: a slider still drawn pressed there fails it.
TEST(VolumeSlider, AClickAQuarterAlongSetsTheLevelAndLeavesThePressedLook) {
    EmulatedUnit unit = emulated_kestavo8(slider_unit.serial);
    EmulatedApp app(
        EmulatedAppOptions{.window_size = ui::ScreenSize{1024, 700}, .real_text_measurer = true});
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return slider_unit.ready(s); }));
    app.run_for(100ms);
    const auto place = app.user().find(key("volume-slider"));
    ASSERT_TRUE(place);
    const int level_before = slider_unit.state(app.state())->volume;
    const QPoint at(place->rect.left() + place->rect.width() / 4, place->rect.center().y());
    app.user().click_at(place->window, at);
    app.run_for(200ms);
    EXPECT_NE(slider_unit.state(app.state())->volume, level_before) << "the click set the level";
    // Away and back: the hovered look comes and goes as the pointer does.
    app.user().move_to(place->window, place->rect.bottomRight() + QPoint(0, 30));
    app.user().move_to(place->window, at);
}

// The filter editor's page scrolled by the wheel over the new-filter card
// at a zoom whose pixels are not whole view pixels: the chart moves on the
// screen with its gridlines, which must stand where a render from nothing
// puts them (the user's screen check draws its reference uncached).
struct GridCase {
    double zoom;
    int notches;
    ui::ScreenSize window; // small enough for the page to scroll
};

class ChartGridOnAScrolledPage : public ::testing::TestWithParam<GridCase> {};

TEST_P(ChartGridOnAScrolledPage, KeepsItsGridlinesWhereAFreshRenderPutsThem) {
    const GridCase c = GetParam();
    EmulatedAppOptions o;
    o.window_size = c.window;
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
    app.run_for(100ms);
    const auto* page = qobject_cast<QAbstractScrollArea*>(
        app.gui().core().reconciler(editor)->widget_for_key("filter-editor-page"));
    ASSERT_NE(page, nullptr);
    const auto card = app.user().find(text("Design a new filter:", editor));
    ASSERT_TRUE(card);
    const int before = page->verticalScrollBar()->value();
    // Each notch is checked against a fresh render as it lands.
    ASSERT_TRUE(app.user().scroll(text("Design a new filter:", editor), -c.notches));
    EXPECT_NE(page->verticalScrollBar()->value(), before) << "the page scrolled";
}

INSTANTIATE_TEST_SUITE_P(Zooms, ChartGridOnAScrolledPage,
                         ::testing::Values(GridCase{1.25, 1, {1024, 768}},
                                           GridCase{1.25, 2, {1024, 768}}),
                         [](const auto& info) {
                             return "zoom" +
                                    std::to_string(static_cast<int>(info.param.zoom * 100)) + "_" +
                                    std::to_string(info.param.notches) + "notches";
                         });

} // namespace
} // namespace merovane::testing::pointer_and_screen
