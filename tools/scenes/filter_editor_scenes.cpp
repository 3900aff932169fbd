// The filter-editor window's scenes on a demo Kestavo-8: the EQ pane of an
// output with rows of several types (one custom section unstable), the
// new-filter card, an input's EQ pane, the crossover editor with each shape,
// the FIR editor with an applied filter and with a parse error, and the
// response chart as the user works it: every filter's trace, the signal
// chain, a view zoomed and panned by wheel and drag, the read-out under the
// pointer and the options pop-up opened by a click.
#include "gui/app/app_action.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui/widget/chart/chart_widget.h"
#include "scene.h"

#include <QWidget>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <unistd.h>

namespace scenes {
namespace {

using merovane::testing::EmulatedApp;
namespace app = merovane::app;
namespace dv = merovane::devices;
namespace ed = merovane::screen::editor;
namespace fe = merovane::filter_editor;
namespace nm = merovane::screen::normal_mode;
using dsp_protocol::Model;
using gui_widget::SpinBoxChange;
using Which = app::SecondaryWindowOpened::Which;

// Each message in this file is addressed to this identity, so its model must match the one
// open_editor passes to NewDemo. With another model here, the edits would name a unit the scene
// has not created.
const auto demo = dv::DeviceIdentity::demo(Model::Kestavo8);
// The one profile slot the scenes edit. A Profile id comes from iter() rather than from a bare
// number, and index 0 is the first of them.
const auto slot1 = dsp_protocol::ProfileId::iter()[0];

// The first size gives NAME.png and the second NAME-min.png, in place of the main window's 1024 x
// 768 and 600 x 600. It has to stay above the scenes: objects at namespace scope are initialised
// in the order they are defined within a file, and the Register objects below read it while they
// are built.
const std::pair<ui::ScreenSize, ui::ScreenSize> window_sizes{ui::ScreenSize{1280, 900},
                                                             app::filter_editor_min_size};

// Tells the renderer which window to grab. It is empty until the filter editor has been opened,
// and render() then reports that the scene has no window to draw and fails it.
std::optional<ui::WindowId> filter_window(const app::AppState& s) {
    return s.filter_editor_window;
}

// The innermost of the nested helpers: parameters() wraps for card(), card() for
// edit_first_slot(), and that one for here, where the message gets its device address and is
// dispatched.
void send(EmulatedApp& a, dv::DeviceMessage m) {
    a.dispatch(dv::to_unit(demo, std::move(m)));
}

// Wraps the edit as a normal-mode editor message for slot1. The crossover and FIR scenes call it
// directly, since their edits do not go through the new-filter card.
void edit_first_slot(EmulatedApp& a, ed::ProfileEdit e) {
    send(a,
         nm::NormalModeMessage(nm::message::Editor{nm::profile_view::Edit{slot1, std::move(e)}}));
}

// Chooses the editor and the channel in the window's breadcrumb.
void open_editor(EmulatedApp& a, bool output, std::size_t channel, dv::EditorType type) {
    using Kind = dv::device_message::FilterEditorSelection::Kind;
    // The start-up prepares the charts' calculations in the background,
    // which the scenes do not run.
    a.dispatch(app::ResponsesPrepared{app::prepare_response_calculations()});
    // The demo unit has to exist before the window opens and before the selections below, which
    // are addressed to it.
    a.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
    (void)a.open_secondary(Which::FilterEditor);
    // One message type carries all three selections. The editor type and the direction travel in
    // the second field with the third left at 0.
    send(a, dv::device_message::FilterEditorSelection{Kind::SetEditorType,
                                                      static_cast<std::uint8_t>(type), 0});
    // The bool becomes 1 for an output and 0 for an input.
    send(a, dv::device_message::FilterEditorSelection{Kind::SetOutput,
                                                      static_cast<std::uint8_t>(output), 0});
    // The channel uses the third field instead. It counts from 0 while the scene descriptions
    // count from 1, so output true with channel 2 is Output 3, and output false with channel 1 is
    // Input 2.
    send(a, dv::device_message::FilterEditorSelection{Kind::SetChannel, 0, channel});
}

// Sends one message to the new-filter card of an output's EQ pane. The output is named in the edit
// itself and not taken from the window's selection, so callers pass the same index they gave
// open_editor.
void card(EmulatedApp& a, std::size_t output, fe::NewFilterMessage m) {
    edit_first_slot(
        a, ed::profile_edit::Output{
               output, ed::field_edit::EqFilters{fe::eq_filters::NewFilter{std::move(m)}}});
}

void parameters(EmulatedApp& a, std::size_t output, fe::FilterTypeMessage m) {
    card(a, output, fe::new_filter::Parameters{std::move(m)});
}

// Designs one filter on the card and adds it as a row. The edits must be built for the same type
// as the one selected, because each carries the position of its own message alternative.
void add(EmulatedApp& a, std::size_t output, fe::EqFilterType type,
         const std::vector<fe::FilterTypeMessage>& edits) {
    // The type comes first, so that the parameter edits which follow meet a card of their own
    // type.
    card(a, output, fe::new_filter::SelectType{type});
    for (const auto& m : edits)
        parameters(a, output, m);
    // Adding comes last: what was edited before it goes into the row.
    card(a, output, fe::new_filter::Add{});
}

// Builds the variant by position and not by the type of its argument. The callers' numbers
// therefore follow the order of alternatives in FilterTypeMessage: 0 goes with Peak, 1 with Notch,
// 3 with LowShelf and 11 with Custom. If that order changes, these numbers must change with it.
template <std::size_t I, class M>
fe::FilterTypeMessage of(M m) {
    return fe::FilterTypeMessage(std::in_place_index<I>, std::move(m));
}

// The common start of the EQ and chart scenes that need rows: it opens Output 1 and adds four
// filters, one call to add() each. Scenes that call it must not open the editor again themselves.
void several_rows(EmulatedApp& a) {
    open_editor(a, true, 0, dv::EditorType::EqFilters);
    using fe::PeqField;
    add(a, 0, fe::EqFilterType::Peak,
        {of<0>(fe::PeqMessage{PeqField::Frequency, SpinBoxChange::value(630)}),
         of<0>(fe::PeqMessage{PeqField::Gain, SpinBoxChange::value(-45)}),
         of<0>(fe::PeqMessage{PeqField::Q, SpinBoxChange::value(2000)})});
    add(a, 0, fe::EqFilterType::LowShelf,
        {of<3>(fe::ShelfMessage{fe::SpinBoxEdit<fe::ShelfField>{fe::ShelfField::Frequency,
                                                                SpinBoxChange::value(1200)}}),
         of<3>(fe::ShelfMessage{
             fe::SpinBoxEdit<fe::ShelfField>{fe::ShelfField::Gain, SpinBoxChange::value(40)}})});
    add(a, 0, fe::EqFilterType::Notch,
        {of<1>(fe::NotchMessage{fe::NotchField::Frequency, SpinBoxChange::value(32000)})});
    // A pole pair outside the unit circle: the row warns of it.
    add(a, 0, fe::EqFilterType::Custom,
        {of<11>(fe::CustomMessage{fe::custom::EditCoefficient{0, 3, "-1.9"}}),
         of<11>(fe::CustomMessage{fe::custom::EditCoefficient{0, 4, "1.05"}}),
         of<11>(fe::CustomMessage{fe::custom::ApplyChanges{}})});
}

const Register eq_output{{"filter-eq-output",
                          "the EQ pane of Output 1 with four rows, one of them unstable",
                          several_rows, filter_window, window_sizes}};

const Register eq_new{{"filter-eq-new-filter",
                       "the EQ pane of Output 1 designing a new High Shelf Q",
                       [](EmulatedApp& a) {
                           several_rows(a);
                           // No Add follows, so the card stays in the design stage beside the four
                           // finished rows.
                           card(a, 0, fe::new_filter::SelectType{fe::EqFilterType::HighShelfQ});
                           card(a, 0, fe::new_filter::Hover{true});
                       },
                       filter_window, window_sizes}};

// A REW file of two peaks and 120 band-pass lines the import skips: the
// report lists each, and its list scrolls within its 450 px.
void import_long_report(EmulatedApp& a) {
    open_editor(a, true, 0, dv::EditorType::EqFilters);
    // The header imitates a REW export, because the import reads the file as text. The two PK
    // lines after it are the ones meant to become filters.
    std::string text = "Filter Settings file\n\nRoom EQ V5.20\nDated: 14 Dec 2026 20:31:05\n\n"
                       "Notes:Tweeter, left\n\nEqualiser: Extended\nAverage 1\n";
    text += "Filter   1: ON  PK       Fc   100.0 Hz  Gain  -3.0 dB  Q  1.41\n";
    text += "Filter   2: ON  PK       Fc  1000.0 Hz  Gain   2.0 dB  Q  2.00\n";
    // Numbering goes on from the two peaks: i = 0 gives filter 3 at 200 Hz and i = 119 gives
    // filter 122 at 6150 Hz. The width of 3 keeps the columns aligned from one digit to three.
    for (int i = 0; i < 120; ++i)
        text += fmt::format("Filter {:3}: ON  BP       Fc  {} Hz\n", i + 3, 200 + 50 * i);
    // The process id in the name keeps two runs at the same time from writing over or removing
    // each other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("merovane-scene-{}-report.txt", ::getpid());
    {
        // The stream lives in its own block so that it is closed, and its text flushed, before the
        // import reads the file.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // Picking the file only hands over its path. The read is an effect that the scene performs
    // itself on the next line, and the file can be removed only after that.
    card(a, 0, fe::new_filter::FilePicked{path});
    (void)a.perform_effect<fe::ReadEqFilterFile>();
    std::filesystem::remove(path);
    a.run_for(std::chrono::milliseconds(50));
}

const Register eq_import_report{{"filter-eq-import-report",
                                 "the EQ pane of Output 1 after an import that skipped 120 lines",
                                 import_long_report, filter_window, window_sizes}};

const Register eq_input{
    {"filter-eq-input", "the EQ pane of Input 2 with no filters",
     [](EmulatedApp& a) { open_editor(a, false, 1, dv::EditorType::EqFilters); }, filter_window,
     window_sizes}};

// Builds a scene for a pair of shapes; its description is made from the same two values, so the
// two cannot drift apart. The lambda captures the shapes by value because it runs long after this
// function has returned.
Scene crossover_scene(fe::CrossoverEditorShape high, fe::CrossoverEditorShape low,
                      std::string name) {
    return {
        std::move(name),
        fmt::format("the crossover editor of Output 3: high-pass {}, low-pass {}",
                    fe::crossover_editor_shape_text(high), fe::crossover_editor_shape_text(low)),
        [high, low](EmulatedApp& a) {
            open_editor(a, true, 2, dv::EditorType::Crossover);
            for (const auto& [side, shape] : {std::pair{fe::CrossoverSide::HighPass, high},
                                              std::pair{fe::CrossoverSide::LowPass, low}})
                edit_first_slot(
                    a, ed::profile_edit::Output{
                           2, ed::field_edit::Crossover{{side, fe::crossover::SetShape{shape}}}});
            // Moves the low-pass frequency once both shapes are set. The edit is sent for every
            // pair, including the one whose low-pass shape is None.
            edit_first_slot(a,
                            ed::profile_edit::Output{
                                2, ed::field_edit::Crossover{
                                       {fe::CrossoverSide::LowPass,
                                        fe::crossover::Frequency{SpinBoxChange::value(25000)}}}});
        },
        filter_window, window_sizes};
}

using Shape = fe::CrossoverEditorShape;
const Register crossover_a{
    crossover_scene(Shape::Bessel, Shape::Butterworth, "filter-crossover-bessel-butterworth")};
const Register crossover_b{
    crossover_scene(Shape::Chebyshev1, Shape::Chebyshev2, "filter-crossover-chebyshev")};
const Register crossover_c{
    crossover_scene(Shape::LinkwitzRiley, Shape::None, "filter-crossover-linkwitz-riley")};

// The text goes in as one edit, one coefficient to a line. With apply false it stays an unapplied
// draft, which is how the parse-error scene shows its third line, "half".
void fir_text(EmulatedApp& a, std::string text, bool apply) {
    open_editor(a, true, 1, dv::EditorType::Fir);
    edit_first_slot(
        a, ed::profile_edit::Output{1, ed::field_edit::Fir{fe::fir::Edit{std::move(text)}}});
    if (apply)
        edit_first_slot(a, ed::profile_edit::Output{1, ed::field_edit::Fir{fe::fir::Apply{}}});
}

// Makes a Hann-windowed low-pass with its cutoff at a quarter of the Nyquist frequency, one tap
// per line. It needs at least two taps, as the window divides by taps - 1. For 255 taps the centre
// is 127, where the sinc is 0.25 and the window 1, so the largest tap is 0.25; the window brings
// both end taps to zero.
std::string windowed_sinc(std::size_t taps) {
    std::string text;
    const double centre = static_cast<double>(taps - 1) / 2.0;
    for (std::size_t i = 0; i < taps; ++i) {
        const double x = static_cast<double>(i) - centre;
        // At x = 0 the quotient would be 0/0, so its limit 0.25 stands in.
        const double sinc =
            x == 0.0 ? 0.25 : std::sin(0.25 * 3.141592653589793 * x) / (3.141592653589793 * x);
        const double window =
            0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * static_cast<double>(i) /
                                 static_cast<double>(taps - 1));
        // The line break goes before each tap but the first, which leaves no empty line at the
        // end. Nine significant digits are enough to restore a 32-bit float exactly.
        text += fmt::format("{}{:.9g}", i == 0 ? "" : "\n", sinc * window);
    }
    return text;
}

const Register fir_applied{
    {"filter-fir-applied", "the FIR editor of Output 2 with 255 taps applied",
     [](EmulatedApp& a) { fir_text(a, windowed_sinc(255), true); }, filter_window, window_sizes}};

const Register fir_error{{"filter-fir-parse-error",
                          "the FIR editor of Output 2 with a line that is no number",
                          [](EmulatedApp& a) { fir_text(a, "0.25\n0.5\nhalf\n0.25", false); },
                          filter_window, window_sizes}};

// A point of the filter window's chart plot, at fractions of its width and
// height from its top left corner (none without a shown chart).
std::optional<QPoint> on_plot(EmulatedApp& a, double fx, double fy) {
    const auto window = filter_window(a.state());
    QWidget* w = window ? a.gui().core().window(*window) : nullptr;
    // A missing window gives an empty list, so the loop falls through to nullopt. Hidden charts
    // are passed over and the first visible one is used.
    for (QWidget* c : w ? w->findChildren<QWidget*>() : QList<QWidget*>())
        if (auto* chart = dynamic_cast<merovane::chart::ChartWidget*>(c);
            chart && chart->isVisible()) {
            // The plot area is in the chart's own coordinates, hence mapTo. With a plot at x = 60
            // and 1000 wide, fx = 0.55 gives 610 within the chart.
            const auto& plot = chart->core().chart_layout_now().plot_area;
            return chart->mapTo(w, QPoint(static_cast<int>(plot.x + fx * plot.width),
                                          static_cast<int>(plot.y + fy * plot.height)));
        }
    return std::nullopt;
}

// Clicks the text `label` of the filter window, as a user does.
void click(EmulatedApp& a, const std::string& label) {
    (void)a.user().click(ui::testing::text(label, filter_window(a.state())));
}

// Ticks one of the chart options in its pop-up, then closes the pop-up.
void tick_option(EmulatedApp& a, const std::string& option) {
    // The same control opens and closes the pop-up. Because each call leaves it closed, calls can
    // follow one another, as in the signal chain scene.
    click(a, "\u2699");
    click(a, option);
    click(a, "\u2699");
}

const Register chart_all{{"chart-all-traces",
                          "the EQ chart of Output 1 with every filter's trace shown",
                          [](EmulatedApp& a) {
                              several_rows(a);
                              tick_option(a, "Show all filter traces");
                          },
                          filter_window, window_sizes}};

const Register chart_chain{{"chart-signal-chain",
                            "the EQ chart of Output 1 with the signal chain and its phase",
                            [](EmulatedApp& a) {
                                several_rows(a);
                                tick_option(a, "Signal chain");
                                tick_option(a, "Show phase");
                            },
                            filter_window, window_sizes}};

const Register chart_zoomed{{"chart-zoomed-panned",
                             "the EQ chart of Output 1 zoomed in by the wheel and dragged along",
                             [](EmulatedApp& a) {
                                 several_rows(a);
                                 const auto window = filter_window(a.state());
                                 // Both points are worked out before the view changes. They lie a
                                 // fifth of the plot's width apart, so the drag runs to the left
                                 // at an even height.
                                 const auto at = on_plot(a, 0.55, 0.5);
                                 const auto to = on_plot(a, 0.35, 0.5);
                                 if (!window || !at || !to)
                                     return;
                                 a.user().scroll_at(*window, *at, 3);
                                 // A drag needs press, move and release in this order, and the
                                 // release happens where the move ended.
                                 a.user().press_at(*window, *at);
                                 a.user().move_to(*window, *to);
                                 a.user().release_at(*window, *to);
                                 // The pointer leaves the plot, taking its read-out along.
                                 a.user().move_to(*window, QPoint(5, 5));
                             },
                             filter_window, window_sizes}};

const Register chart_readout{{"chart-readout",
                              "the read-out under the pointer on the EQ chart of Output 1",
                              [](EmulatedApp& a) {
                                  several_rows(a);
                                  const auto window = filter_window(a.state());
                                  // The pointer is left on the plot, as the read-out goes when it
                                  // leaves.
                                  if (const auto at = on_plot(a, 0.6, 0.4); window && at)
                                      a.user().move_to(*window, *at);
                              },
                              filter_window, window_sizes}};

const Register chart_options{{"chart-options-open",
                              "the chart options pop-up opened by a click on its control",
                              [](EmulatedApp& a) {
                                  several_rows(a);
                                  // A single click, unlike tick_option, so the pop-up is still
                                  // open when the picture is taken.
                                  click(a, "\u2699");
                              },
                              filter_window, window_sizes}};

} // namespace
} // namespace scenes
