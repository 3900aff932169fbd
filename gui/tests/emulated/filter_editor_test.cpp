// The filter-editor window of the whole application on an emulated
// Kestavo-8: a crossover designed in the crossover editor and a REW filter
// file imported into an output are saved, and the unit's slot image, read
// back with the profile parser, holds them; the chart survives its options
// pop-up closing as the window loses the focus, and the editor switching
// under the pointer.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/filter_import/import_report.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/chart_widget.h"
#include "gui_widget/button_group.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "unit_lookup.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;
namespace eq = dsp::eq;

const PluggedKestavo8 edited_unit{"00000000000000E7"};

const screen::editor::ProfileEditor& shown_editor(const app::AppState& s) {
    const auto* unit = edited_unit.state(s);
    return std::get<nm::slot::Loaded>(unit->profiles.at(unit->profiles.shown_slot)).editor;
}

bool saved(const app::AppState& s) {
    const auto* unit = edited_unit.state(s);
    return unit && !unit->busy && !unit->pending && !unit->modal &&
           !nm::profile_has_unapplied_changes(shown_editor(s));
}

struct EditorFixture {
    EmulatedUnit unit = emulated_kestavo8(edited_unit.serial);
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};
    ui::WindowId editor{};

    EditorFixture() {
        app.plug(unit);
        EXPECT_TRUE(app.run_until([](const app::AppState& s) { return edited_unit.ready(s); }));
        app.run_for(100ms);
    }

    // Clicks the segment `label` of output `index`'s filter buttons on the
    // main window ("EQ Filters", "FIR Filter", "Crossover", one above the
    // other), which opens the filter-editor window on it.
    bool open_editor(std::size_t index, std::string_view label) {
        const auto at = output_filter_button_at(app, index, label);
        if (!at)
            return false;
        app.user().click_at(app.state().main_window, *at);
        app.run_for(50ms);
        if (!app.state().filter_editor_window)
            return false;
        editor = *app.state().filter_editor_window;
        return true;
    }

    // The `nth` pick list of the editor window offering `option`.
    std::optional<ui::ElementRef> pick_list(std::string_view option, std::size_t nth = 0) {
        return app.gui().find(
            [&, seen = std::size_t{0}](const ui::ElementRef& e) mutable {
                const auto* r = std::any_cast<gui_widget::PickListRecord>(&e.node->record);
                if (!r ||
                    std::find(r->options.begin(), r->options.end(), option) == r->options.end())
                    return false;
                return seen++ == nth;
            },
            editor);
    }

    [[nodiscard]] QWidget* window(ui::WindowId id) { return app.gui().runtime().core().window(id); }

    // The editor window's chart, as shown.
    chart::ChartWidget* chart() {
        QWidget* w = window(editor);
        for (QWidget* c : w ? w->findChildren<QWidget*>() : QList<QWidget*>())
            if (auto* chart = dynamic_cast<chart::ChartWidget*>(c); chart && chart->isVisible())
                return chart;
        return nullptr;
    }

    // A point inside the chart's plot, in the editor window.
    QPoint on_the_plot(chart::ChartWidget& chart, float x, float y) {
        const auto& plot = chart.core().chart_layout_now().plot_area;
        return chart.mapTo(window(editor),
                           QPoint(static_cast<int>(plot.x + x), static_cast<int>(plot.y + y)));
    }

    // The window takes the focus, as a click on it does.
    void activate(ui::WindowId id) {
        QWidget* w = window(id);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        app.gui().settle();
    }

    // A click at `at` on the shown window `id`.
    void click(ui::WindowId id, QPoint at) {
        QTest::mouseClick(window(id)->windowHandle(), Qt::LeftButton, {}, at);
        app.gui().settle();
        app.run_for(20ms);
    }

    // Clicks the chart's options button, which opens its pop-up.
    void open_chart_options() {
        chart::ChartWidget* c = chart();
        ASSERT_NE(c, nullptr);
        QWidget* gear = nullptr;
        for (QWidget* w : c->nested_host()->findChildren<QWidget*>())
            if (dynamic_cast<gui_widget::OverlayButtonWidget*>(w)) {
                gear = w; // the first: the options button
                break;
            }
        ASSERT_NE(gear, nullptr);
        click(editor, gear->mapTo(window(editor), gear->rect().center()));
        ASSERT_NE(chart(), nullptr);
        ASSERT_TRUE(chart()->nested_layer_open());
    }

    // Chooses `option` in that pick list, as a click on it does.
    bool choose(std::string_view option, std::size_t nth = 0) {
        const auto list = pick_list(option, nth);
        if (!list)
            return false;
        const auto& r = std::any_cast<const gui_widget::PickListRecord&>(list->node->record);
        const auto at = std::find(r.options.begin(), r.options.end(), option) - r.options.begin();
        list->send(r.on_select(static_cast<std::size_t>(at)));
        app.gui().settle();
        return true;
    }

    // The editor window's visible spin boxes: the left card's top to
    // bottom, then the right card's.
    std::vector<QWidget*> spin_boxes() {
        QWidget* window = app.gui().runtime().core().window(editor);
        std::vector<QWidget*> out;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
                out.push_back(w);
        const auto place = [window](QWidget* w) {
            const QPoint at = w->mapTo(window, QPoint(0, 0));
            return std::pair(at.x() >= window->width() / 2, at.y());
        };
        std::sort(out.begin(), out.end(),
                  [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
        return out;
    }

    // Types `text` into a spin box and commits it with Return, as a user
    // does.
    void type_into(QWidget* box, const char* text) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        app.gui().settle();
        app.run_for(20ms);
    }

    // Presses the editor window's own "Save Changes" and waits for the
    // write to end.
    bool save() {
        const auto button = app.gui().find(
            [](const ui::ElementRef& e) {
                return e.node->kind == ui::detail::Kind::Button && e.node->text == "Save Changes" &&
                       e.node->on_press;
            },
            editor);
        if (!button)
            return false;
        button->send(button->node->on_press());
        app.gui().settle();
        return app.run_until(saved, 5s);
    }

    // The shown slot as the unit stores it, read back by the parser.
    dsp_protocol::DeviceProfile stored_profile() {
        const std::size_t slot = edited_unit.state(app.state())->profiles.shown_slot.value() - 1U;
        auto parsed = dsp_protocol::parse_profile(unit.firmware->slots[slot], Model::Kestavo8);
        EXPECT_TRUE(parsed.has_value());
        return parsed ? *parsed : dsp_protocol::DeviceProfile{};
    }

    // Built again from the parsed profile, the image matches the stored one
    // byte for byte: every designed section the unit keeps is the design of
    // the filters read back.
    void expect_sections_are_the_design(const dsp_protocol::DeviceProfile& profile) {
        const std::size_t slot = edited_unit.state(app.state())->profiles.shown_slot.value() - 1U;
        const auto rebuilt = dsp_protocol::serialise_profile(
            profile, dsp_protocol::FormatVersion::V2, Model::Kestavo8);
        ASSERT_TRUE(rebuilt.has_value());
        EXPECT_TRUE(*rebuilt == unit.firmware->slots[slot]);
    }
};

TEST(EmulatedFilterEditor, ACrossoverDesignedInTheEditorIsSavedToTheUnit) {
    EditorFixture f;
    const auto before = f.stored_profile();
    ASSERT_FALSE(before.outputs[2].high_pass);
    ASSERT_FALSE(before.outputs[2].low_pass);
    ASSERT_TRUE(f.open_editor(2, "Crossover"));
    const auto channel = f.pick_list("Output 3");
    ASSERT_TRUE(channel);
    EXPECT_EQ(std::any_cast<gui_widget::PickListRecord>(channel->node->record).selected_text,
              "Output 3");
    ASSERT_TRUE(f.app.gui().find_text("High Pass Filter", f.editor));
    ASSERT_TRUE(f.app.gui().find_text("Low Pass Filter", f.editor));

    // High pass: Linkwitz-Riley, 48 dB/Oct, 80 Hz. Low pass: Chebyshev1,
    // 24 dB/Oct, 2.5 kHz, 0.5 dB ripple. The editor and the profile number
    // these shapes differently, so a copied number would show here.
    ASSERT_TRUE(f.choose("Linkwitz-Riley", 0));
    ASSERT_TRUE(f.choose("48dB/Oct", 0));
    ASSERT_TRUE(f.choose("Chebyshev1", 1));
    ASSERT_TRUE(f.choose("24dB/Oct", 1));
    auto boxes = f.spin_boxes();
    ASSERT_EQ(boxes.size(), 3U) << "two frequencies and the ripple";
    f.type_into(boxes[0], "80");
    f.type_into(f.spin_boxes()[1], "2500");
    f.type_into(f.spin_boxes()[2], "0.5");
    const auto& out = shown_editor(f.app.state()).outputs[2];
    EXPECT_EQ(out.high_pass.linkwitz_riley.frequency.value(), 800);
    EXPECT_EQ(out.low_pass.chebyshev1.ripple.value(), 50);
    ASSERT_TRUE(nm::profile_has_unapplied_changes(shown_editor(f.app.state())));

    ASSERT_TRUE(f.save());
    const auto stored = f.stored_profile();
    const dsp::Crossover high{
        dsp::CrossoverShape::LinkwitzRiley, 3, dsp::BesselNormalisation::Magnitude, 800, 0, true};
    const dsp::Crossover low{
        dsp::CrossoverShape::Chebyshev1, 3, dsp::BesselNormalisation::Magnitude, 25000, 50, true};
    EXPECT_EQ(stored.outputs[2].high_pass, high);
    EXPECT_EQ(stored.outputs[2].low_pass, low);
    EXPECT_EQ(dsp::crossover_section_count(high), 4U);
    EXPECT_EQ(dsp::crossover_section_count(low), 2U);
    // Nothing else of the profile moved.
    auto expected = before;
    expected.outputs[2].high_pass = high;
    expected.outputs[2].low_pass = low;
    EXPECT_EQ(stored, expected);
    f.expect_sections_are_the_design(stored);
    // The editor now holds the saved design as its reference.
    EXPECT_EQ(shown_editor(f.app.state()).outputs[2].high_pass.stored, high);
}

std::filesystem::path rew_fixture() {
    return std::filesystem::path(MEROVANE_GUI_FIXTURES) / "filters" / "rew_output.txt";
}

TEST(EmulatedFilterEditor, ARewFileImportedIntoAnOutputIsSavedToTheUnit) {
    EditorFixture f;
    ASSERT_TRUE(f.open_editor(3, "EQ Filters"));
    ASSERT_TRUE(f.app.gui().find_text("No filters", f.editor));
    ASSERT_TRUE(f.app.gui().press("Import..."));
    EXPECT_TRUE(f.app.state().file_dialog_open);
    const auto dialog = f.app.gui().find_effect<ui::effect::PickFile>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->request.title, "Select Biquads");
    // The user picks the file; the application reads it on its pool.
    ASSERT_TRUE(f.app.gui().complete<ui::effect::PickFile>(rew_fixture()));
    ASSERT_TRUE(f.app.perform_effect<filter_editor::ReadEqFilterFile>());
    f.app.run_for(50ms);
    EXPECT_FALSE(f.app.state().file_dialog_open);

    const auto& out = shown_editor(f.app.state()).outputs[3];
    ASSERT_EQ(out.eq_filters.rows.size(), 4U);
    std::vector<std::string> toasts;
    for (const auto& t : out.eq_filters.toasts)
        toasts.push_back(t.text);
    EXPECT_EQ(toasts,
              (std::vector<std::string>{filter_import::import_success_toast(4),
                                        std::string(filter_import::crossover_imported_toast)}));
    EXPECT_FALSE(f.app.gui().find_text("No filters", f.editor));

    ASSERT_TRUE(f.save());
    const auto stored = f.stored_profile();
    // The disabled line stays in, switched off: this firmware keeps
    // switched-off filters.
    const std::vector<dsp::EqFilter> filters{
        eq::Peak{true, 1000, -30, 1410},
        eq::ShelfRbj{true, 2000, 20, true},
        eq::Peak{false, 10000, 45, 2000},
        eq::Notch{true, 4000, 8000},
    };
    EXPECT_EQ(stored.outputs[3].eq_filters, filters);
    ASSERT_TRUE(stored.outputs[3].high_pass);
    EXPECT_EQ(*stored.outputs[3].high_pass,
              (dsp::Crossover{dsp::CrossoverShape::Butterworth, 3,
                              dsp::BesselNormalisation::Magnitude, 300, 0, true}));
    EXPECT_FALSE(stored.outputs[3].low_pass);
    // The other outputs keep their (empty) filters.
    EXPECT_TRUE(stored.outputs[2].eq_filters.empty());
    EXPECT_TRUE(stored.outputs[4].eq_filters.empty());
    f.expect_sections_are_the_design(stored);
}

// The chart's options pop-up is open when the user goes back to the main
// window (or to another program): the editor window loses the focus, the
// pop-up closes, and the editor goes on working.
TEST(EmulatedFilterEditor, TheChartOptionsPopUpClosesWhenTheEditorLosesTheFocus) {
    EditorFixture f;
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    f.activate(f.editor);
    ASSERT_NO_FATAL_FAILURE(f.open_chart_options());

    f.activate(f.app.state().main_window);
    f.app.run_for(50ms);
    ASSERT_NE(f.chart(), nullptr);
    EXPECT_FALSE(f.chart()->nested_layer_open());

    f.activate(f.editor);
    ASSERT_NO_FATAL_FAILURE(f.open_chart_options());
    QTest::keyClick(f.window(f.editor)->windowHandle(), Qt::Key_Escape);
    f.app.gui().settle();
    ASSERT_TRUE(f.app.state().filter_editor_window);
    ASSERT_NE(f.chart(), nullptr);
    EXPECT_FALSE(f.chart()->nested_layer_open());
}

// With the pointer resting on the chart, the user switches the output from
// "EQ Filters" to "FIR Filter" on the main window: the chart the editor
// showed leaves under the pointer while the application replaces what it
// drew from, and the new one shows the FIR filter.
TEST(EmulatedFilterEditor, SwitchingTheEditorUnderThePointerKeepsTheChartWhole) {
    EditorFixture f;
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    chart::ChartWidget* before = f.chart();
    ASSERT_NE(before, nullptr);
    const QPoint on_plot = f.on_the_plot(*before, 120, 80);
    QTest::mouseMove(f.window(f.editor)->windowHandle(), on_plot);
    f.app.gui().settle();

    ASSERT_TRUE(f.open_editor(0, "FIR Filter"));
    f.app.run_for(50ms);
    QTest::mouseMove(f.window(f.editor)->windowHandle(), on_plot + QPoint(4, 2));
    f.app.gui().settle();
    QTest::mouseMove(f.window(f.editor)->windowHandle(), QPoint(2, 2));
    f.app.gui().settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(f.chart(), nullptr);
    EXPECT_EQ(f.app.state().filter_chart->store->state.borrow()->editor_type,
              chart::EditorType::Fir);
    (void)f.window(f.editor)->grab(); // paints the new chart from the new store
}

// Escape in a focused field of the editor window closes the window as its
// close button does.
TEST(EmulatedFilterEditor, EscapeInAFocusedSpinBoxClosesTheWindow) {
    EditorFixture f;
    ASSERT_TRUE(f.open_editor(2, "Crossover"));
    f.activate(f.editor);
    ASSERT_TRUE(f.choose("Linkwitz-Riley", 0));
    const auto boxes = f.spin_boxes();
    ASSERT_FALSE(boxes.empty());
    auto& user = f.app.user();
    user.click_at(f.editor,
                  boxes[0]->mapTo(f.window(f.editor), QPoint(10, boxes[0]->height() / 2)));
    ASSERT_TRUE(boxes[0]->hasFocus());
    user.type("12");
    user.key(Qt::Key_Escape);
    f.app.run_for(100ms);
    EXPECT_FALSE(f.app.state().filter_editor_window);
}

// The lightest and the darkest grey of `shown` inside `r`.
std::pair<int, int> grey_range(const QImage& shown, const QRect& r) {
    int lightest = 0;
    int darkest = 255;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int g = qGray(shown.pixel(x, y));
            lightest = std::max(lightest, g);
            darkest = std::min(darkest, g);
        }
    return {lightest, darkest};
}

// The window's texts read light on its dark cards and background, and the
// FIR pane's actions wear the same buttons as the EQ pane's.
TEST(EmulatedFilterEditor, TextsReadLightOnTheDarkWindowAndTheFirActionsWearTheEqPanesButtons) {
    EditorFixture f;
    const auto expect_light = [&](const char* label) {
        SCOPED_TRACE(label);
        const auto place = f.app.user().find(ui::testing::text(label, f.editor));
        ASSERT_TRUE(place);
        const QImage shown = f.window(f.editor)->grab().toImage();
        EXPECT_GT(grey_range(shown, place->rect).first, 150);
    };
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    for (const char* label : {"Design a new filter:", "\u2014 or \u2014", "New Filter", ">"})
        expect_light(label);
    // The colour of a button's face, just inside its left edge.
    const auto face_of = [&](const char* label) {
        const auto place = f.app.user().find(ui::testing::text(label, f.editor));
        const QImage shown = f.window(f.editor)->grab().toImage();
        QWidget* w = nullptr;
        if (place)
            for (QWidget* c : f.window(f.editor)->findChildren<QWidget*>())
                if (c->isVisible() && c->inherits("QAbstractButton") &&
                    QRect(c->mapTo(f.window(f.editor), QPoint(0, 0)), c->size())
                        .contains(place->centre()))
                    w = c;
        if (!w)
            return QColor();
        const QPoint inside = w->mapTo(f.window(f.editor), QPoint(3, w->height() / 2));
        return shown.pixelColor(inside * shown.devicePixelRatio());
    };
    const QColor eq_face = face_of("Import...");
    ASSERT_TRUE(eq_face.isValid());
    // And in the chart options' pop-up, opened by a click.
    ASSERT_TRUE(f.app.user().click(ui::testing::text("\u2699", f.editor)));
    for (const char* label : {"Signal chain", "Show phase", "Show all filter traces"})
        expect_light(label);
    ASSERT_TRUE(f.app.user().click(ui::testing::text("\u2699", f.editor)));
    ASSERT_TRUE(f.open_editor(0, "Crossover"));
    expect_light("Enabled");
    expect_light("Shape:");
    ASSERT_TRUE(f.open_editor(0, "FIR Filter"));
    expect_light("Enabled");
    const auto import = f.app.user().find(ui::testing::text("Import...", f.editor));
    ASSERT_TRUE(import);
    const QImage shown = f.window(f.editor)->grab().toImage();
    EXPECT_GT(grey_range(shown, import->rect).first, 200) << "a light label";
    const QColor fir_face = face_of("Import...");
    ASSERT_TRUE(fir_face.isValid());
    EXPECT_EQ(fir_face, eq_face) << "the EQ pane's button, not the platform's light one";
    EXPECT_LT(qGray(fir_face.rgb()), 160) << "no light face on the dark card";
}

// Back from the FIR editor to the EQ filters with one click on the main
// window's buttons: the chart shows the EQ filters again.
TEST(EmulatedFilterEditor, OneClickBackToEqFiltersBringsTheEqChartBack) {
    EditorFixture f;
    // What the program prepares at start in the background.
    f.app.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    const auto chart_type = [&] {
        return f.app.state().filter_chart->store->state.borrow()->editor_type;
    };
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    ASSERT_TRUE(f.open_editor(0, "FIR Filter"));
    f.app.run_for(50ms);
    ASSERT_EQ(chart_type(), chart::EditorType::Fir);
    // The coefficients' text area is dark, as the window is, with light text.
    {
        const auto area = f.window(f.editor)->findChild<QPlainTextEdit*>();
        ASSERT_NE(area, nullptr);
        const QImage shown = f.window(f.editor)->grab().toImage();
        const QPoint inside = area->mapTo(f.window(f.editor), QPoint(area->width() / 2, 20));
        EXPECT_LT(qGray(shown.pixel(inside)), 80);
        EXPECT_GT(area->palette().color(QPalette::PlaceholderText).lightness(), 100);
    }
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    f.app.run_for(50ms);
    EXPECT_EQ(chart_type(), chart::EditorType::Eq);
    // "No filters" is readable on its dark box.
    const auto none = f.app.user().find(ui::testing::text("No filters", f.editor));
    ASSERT_TRUE(none);
    const QImage shown = f.window(f.editor)->grab().toImage();
    int lightest = 0;
    for (int x = none->rect.left(); x <= none->rect.right(); ++x)
        for (int y = none->rect.top(); y <= none->rect.bottom(); ++y)
            lightest = std::max(lightest, qGray(shown.pixel(x, y)));
    EXPECT_GT(lightest, 150);
}

// The unit goes while the file dialog of its import is open: the dialog is
// closed, and its answer (none) ends the dialog flag.
TEST(EmulatedFilterEditor, TheImportDialogClosesWhenItsUnitLeaves) {
    EditorFixture f;
    ASSERT_TRUE(f.open_editor(0, "EQ Filters"));
    ASSERT_TRUE(f.app.user().click(ui::testing::text("Import...", f.editor)));
    f.app.run_for(50ms);
    ASSERT_TRUE(f.app.state().file_dialog_open);
    ASSERT_TRUE(f.app.gui().find_effect<ui::effect::PickFile>());
    EXPECT_FALSE(f.app.gui().find_effect<ui::effect::CloseFileDialogs>());

    f.app.unplug(f.unit);
    f.app.run_for(500ms);
    ASSERT_TRUE(f.app.gui().find_effect<ui::effect::CloseFileDialogs>());
    ASSERT_TRUE(f.app.gui().complete<ui::effect::CloseFileDialogs>(base::Unit{}));
    // What the closed dialog answers.
    ASSERT_TRUE(f.app.gui().complete<ui::effect::PickFile>(std::nullopt));
    f.app.run_for(50ms);
    EXPECT_FALSE(f.app.state().file_dialog_open);
    EXPECT_FALSE(f.app.gui().find_effect<ui::effect::CloseFileDialogs>());
}

} // namespace
} // namespace merovane::testing
