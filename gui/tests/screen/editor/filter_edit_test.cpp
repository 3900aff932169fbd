// The filter-editor window's edits reaching a profile editor: linked
// channels, the imports' dialogs and reads, chart options, channels past
// the lists, and the edits the panel handling leaves alone.
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/filter_edit.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace merovane::screen::editor {
namespace {

using dsp_protocol::Model;
using dsp_protocol::ProfileId;
namespace fed = filter_editor;

using testing::slot1;

// What the task's first effect sends back once it has produced `output`.
std::optional<ProfileEdit> answer(const ui::Task<ProfileEdit>& task, std::any output) {
    // Finds the effect by descending through Map nodes along their first child, then applies the
    // mappers on the way back out, innermost first. That way the message is wrapped just as it
    // would be at run time. Any other kind of node, or an effect that answers nothing, gives an
    // empty result.
    std::function<std::optional<std::any>(const ui::detail::TaskNode&)> walk =
        [&](const ui::detail::TaskNode& n) -> std::optional<std::any> {
        using K = ui::detail::TaskNode::Kind;
        if (n.kind == K::Effect)
            return n.on_output(output);
        if (n.kind == K::Map && !n.children.empty())
            if (auto inner = walk(*n.children.front()))
                return n.mapper(std::move(*inner));
        return std::nullopt;
    };
    auto message = walk(*task.node());
    if (!message)
        return std::nullopt;
    // Throws std::bad_any_cast if the outermost mapper doesn't produce a ProfileEdit.
    return std::any_cast<ProfileEdit>(*message);
}

// Holds what outlives a single edit: the editor and the flag for an open file dialog. Each send
// builds a fresh context around that flag, and handling the edit changes it in place, so the order
// of sends within a test matters.
struct Window {
    ProfileEditor editor = new_profile_editor(slot1, Model::Kestavo8);
    bool file_dialog_open = false;
    FilterEditResult send(ProfileEdit edit) {
        FilterEditContext context{file_dialog_open, true};
        return apply_filter_edit(editor, std::move(edit), context);
    }
    FilterEditResult input_eq(std::size_t c, fed::EqFiltersMessage m) {
        return send(profile_edit::Input{c, field_edit::EqFilters{std::move(m)}});
    }
    FilterEditResult output_eq(std::size_t c, fed::EqFiltersMessage m) {
        return send(profile_edit::Output{c, field_edit::EqFilters{std::move(m)}});
    }
    // Adding a filter takes two messages: the first picks the type in the new-filter card, the
    // second adds a row of the type picked. The card's state in the editor connects them.
    void add_peak_to_input(std::size_t c) {
        (void)input_eq(
            c, fed::eq_filters::NewFilter{fed::new_filter::SelectType{fed::EqFilterType::Peak}});
        (void)input_eq(c, fed::eq_filters::NewFilter{fed::new_filter::Add{}});
    }
};

// Both inputs carry their own link flag, so the test sets them together. The edit goes to input 1
// and the mirrored row is looked for in input 0.
TEST(FilterEdits, RowsReachTheLinkedInputOnlyWhileLinked) {
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked);
        Window w;
        w.editor.inputs[0].linked = linked;
        w.editor.inputs[1].linked = linked;
        w.add_peak_to_input(1);
        EXPECT_EQ(w.editor.inputs[1].eq_filters.rows.size(), 1U);
        EXPECT_EQ(w.editor.inputs[0].eq_filters.rows.size(), linked ? 1U : 0U);
    }
}

TEST(FilterEdits, ACrossoverShapeReachesTheLinkedOutput) {
    // The link is made with apply_profile_edit because it is a panel edit; the filter handling
    // used by send ignores edits of that sort.
    Window w;
    (void)apply_profile_edit(w.editor, profile_edit::Output{2, field_edit::LinkTo{5}});
    (void)w.send(profile_edit::Output{
        2, field_edit::Crossover{
               {fed::CrossoverSide::LowPass,
                fed::crossover::SetShape{fed::CrossoverEditorShape::LinkwitzRiley}}}});
    EXPECT_EQ(w.editor.outputs[2].low_pass.shape, fed::CrossoverEditorShape::LinkwitzRiley);
    EXPECT_EQ(w.editor.outputs[5].low_pass.shape, fed::CrossoverEditorShape::LinkwitzRiley);
    // An output outside the pair and the other side of the edited crossover both keep None:
    // mirroring copies the edited side to the partner and goes no further.
    EXPECT_EQ(w.editor.outputs[3].low_pass.shape, fed::CrossoverEditorShape::None);
    EXPECT_EQ(w.editor.outputs[2].high_pass.shape, fed::CrossoverEditorShape::None);
}

TEST(FilterEdits, AnImportedCrossoverReachesTheLinkedOutput) {
    Window w;
    (void)apply_profile_edit(w.editor, profile_edit::Output{4, field_edit::LinkTo{5}});
    (void)w.output_eq(4, fed::eq_filters::NewFilter{fed::new_filter::Import{}});
    // Only the high pass is filled in. The import has no low pass, and the checks below expect
    // that side to stay None on both outputs.
    dsp::Crossover high_pass;
    high_pass.shape = dsp::CrossoverShape::Butterworth;
    high_pass.slope = 3;
    high_pass.frequency = 300;
    filter_import::ImportedFilters imported;
    imported.eq_filters.push_back(dsp::eq::Peak{true, 1000, -30, 1410});
    imported.high_pass = high_pass;
    (void)w.output_eq(4, fed::eq_filters::NewFilter{
                             fed::new_filter::Imported{filter_import::ImportOutcome(imported)}});
    // Both sides of the pair are set alike: the rows and the crossovers.
    for (const std::size_t channel : {4U, 5U}) {
        SCOPED_TRACE(channel);
        const auto& out = w.editor.outputs[channel];
        EXPECT_EQ(out.eq_filters.rows.size(), 1U);
        EXPECT_EQ(out.high_pass.shape, fed::CrossoverEditorShape::Butterworth);
        EXPECT_EQ(out.low_pass.shape, fed::CrossoverEditorShape::None);
    }
    EXPECT_EQ(w.editor.outputs[3].high_pass.shape, fed::CrossoverEditorShape::None);
}

TEST(FilterEdits, HoveringACrossoverCardMarksTheSideForTheChart) {
    Window w;
    (void)w.send(profile_edit::Output{
        0,
        field_edit::Crossover{{fed::CrossoverSide::LowPass,
                               fed::crossover::SetShape{fed::CrossoverEditorShape::Butterworth}}}});
    (void)w.send(profile_edit::Output{
        0, field_edit::Crossover{{fed::CrossoverSide::LowPass, fed::crossover::Hover{true}}}});
    // The low-pass side is stored as index 1. Leaving the card restores the no_hovered_crossover
    // constant, so code that reads the index has to compare with it first.
    EXPECT_EQ(w.editor.hovered_crossover, 1);
    (void)w.send(profile_edit::Output{
        0, field_edit::Crossover{{fed::CrossoverSide::LowPass, fed::crossover::Hover{false}}}});
    EXPECT_EQ(w.editor.hovered_crossover, fed::no_hovered_crossover);
}

// Follows one import through its three steps: Import asks for a file, FilePicked starts the read,
// and Imported stores the taps. Each answer must name output 3 again, because the result arrives
// later and nothing else says where it belongs.
TEST(FilterEdits, AFirImportAsksForAFileAndItsReadComesBackToTheSameChannel) {
    Window w;
    const auto picked = w.send(profile_edit::Output{3, field_edit::Fir{fed::fir::Import{}}});
    EXPECT_TRUE(w.file_dialog_open);
    ASSERT_TRUE(picked.task.find_effect<ui::effect::PickFile>());
    // The output travels in a std::any, so it has to be exactly an optional path; a bare path or a
    // string would not match on extraction.
    const auto back = answer(picked.task, std::optional<std::filesystem::path>("/tmp/taps.txt"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back,
              ProfileEdit(profile_edit::Output{3, field_edit::Fir{fed::fir::FilePicked{
                                                      std::filesystem::path("/tmp/taps.txt")}}}));
    // A second import waits for the open dialog.
    EXPECT_TRUE(
        w.send(profile_edit::Output{1, field_edit::Fir{fed::fir::Import{}}}).task.is_none());

    // Picking a path doesn't clear the flag yet. It stays set while the file is read and is
    // dropped once the Imported message has been handled.
    const auto read = w.send(*back);
    const auto effect = read.task.find_effect<fed::ReadFirCoefficientFile>();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->path, std::filesystem::path("/tmp/taps.txt"));
    const auto imported = answer(read.task, fed::FirImportOutcome(std::vector<double>{0.5, 0.25}));
    ASSERT_TRUE(imported);
    EXPECT_TRUE(ends_file_dialog(*imported));
    (void)w.send(*imported);
    EXPECT_FALSE(w.file_dialog_open);
    // Coefficients are stored as editable text, one per line in file order.
    EXPECT_EQ(w.editor.outputs[3].fir.text, "0.5\n0.25");
}

ProfileEdit input_fir(fed::FirEditorMessage m) {
    return profile_edit::Input{0, field_edit::Fir{std::move(m)}};
}

ProfileEdit output_card(fed::NewFilterMessage m) {
    return profile_edit::Output{0, field_edit::EqFilters{fed::eq_filters::NewFilter{std::move(m)}}};
}

// A cancelled dialog, meaning an empty path, ends it at once. A chosen path does not, since the
// read is still to come, and an Imported message ends it even when it brought no filters.
TEST(FilterEdits, OnlyTheEndsOfADialogEndIt) {
    using P = std::optional<std::filesystem::path>;
    const filter_import::ImportOutcome nothing_imported(filter_import::ImportedFilters{});
    const std::pair<ProfileEdit, bool> cases[] = {
        {input_fir(fed::fir::FilePicked{P{}}), true},
        {input_fir(fed::fir::FilePicked{P{"/a.txt"}}), false},
        {input_fir(fed::fir::Import{}), false},
        {output_card(fed::new_filter::FilePicked{P{}}), true},
        {output_card(fed::new_filter::FilePicked{P{"/a.txt"}}), false},
        {output_card(fed::new_filter::Imported{nothing_imported}), true},
        {profile_edit::Output{0, field_edit::Gain{gui_widget::SpinBoxChange::value(3)}}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ends_file_dialog(cases[i].first), cases[i].second);
    }
}

// The handling returns changed options to its caller in the result, from the EQ and the FIR editor
// alike. A ChartViewChanged message leaves that field empty, so there is nothing to store.
TEST(FilterEdits, ChartOptionsAreHandedBackToStore) {
    Window w;
    chart::ChartOptions options;
    options.show_phase = true;
    options.magnitude = chart::MagnitudeRange::Wide;
    EXPECT_EQ(w.output_eq(0, fed::eq_filters::ChartOptions{options}).chart_options, options);
    EXPECT_EQ(w.send(profile_edit::Input{0, field_edit::Fir{fed::fir::ChartOptions{options}}})
                  .chart_options,
              options);
    EXPECT_FALSE(w.output_eq(0, fed::eq_filters::ChartViewChanged{}).chart_options);
}

// The editor has inputs 0 to 1 and outputs 0 to 7, so 2 and 8 are the first indexes past each end.
// Import is a telling edit to use here: had it been accepted, the dialog flag would be set.
TEST(FilterEdits, ChannelsPastTheListsAndOtherEditsChangeNothing) {
    Window w;
    const ProfileEditor before = w.editor;
    (void)w.input_eq(2, fed::eq_filters::NewFilter{fed::new_filter::Import{}});
    (void)w.output_eq(8, fed::eq_filters::NewFilter{fed::new_filter::Import{}});
    (void)w.send(profile_edit::Output{0, field_edit::Gain{gui_widget::SpinBoxChange::value(-20)}});
    EXPECT_FALSE(w.file_dialog_open);
    EXPECT_EQ(w.editor.outputs[0].gain, before.outputs[0].gain);
    EXPECT_EQ(w.editor.inputs[0].eq_filters.rows, before.inputs[0].eq_filters.rows);
}

// The counterpart of the test above: a filter edit given to the panel handling changes nothing and
// asks for nothing. is_filter_edit tells the two kinds apart, so a caller can use it to choose the
// handler; the wrong one drops the edit without any error.
TEST(FilterEdits, ThePanelHandlingLeavesFilterEditsAlone) {
    ProfileEditor e = new_profile_editor(slot1, Model::Kestavo8);
    const ProfileEdit edit = profile_edit::Output{
        0, field_edit::Crossover{{fed::CrossoverSide::HighPass,
                                  fed::crossover::SetShape{fed::CrossoverEditorShape::Bessel}}}};
    EXPECT_TRUE(is_filter_edit(edit));
    EXPECT_EQ(apply_profile_edit(e, edit), EditAsk(edit_ask::Nothing{}));
    EXPECT_EQ(e.outputs[0].high_pass.shape, fed::CrossoverEditorShape::None);
    EXPECT_FALSE(is_filter_edit(profile_edit::Output{0, field_edit::ToggleMute{}}));
}

} // namespace
} // namespace merovane::screen::editor
