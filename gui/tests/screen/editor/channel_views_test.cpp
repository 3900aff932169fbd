// The input and output panels and the settings column as element trees:
// their texts, which buttons are lit or marked, the tooltips and the edits
// their controls send; and a mounted output panel driven by a user's keys.
#include "filter_editor/view_tree.h"
#include "gui/screen/editor/channel_views.h"
#include "gui/screen/editor/profile_editor_construction.h"
#include "gui/screen/editor/profile_settings_view.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui_widget/button_group.h"
#include "gui_widget/peak_meter.h"
#include "gui_widget/spin_box_widget.h"
#include "ui/testing/mount.h"

#include <cmath>
#include <gtest/gtest.h>

namespace merovane::screen::editor {
namespace {

using dsp_protocol::LimitResource;
using dsp_protocol::LimitScope;
using dsp_protocol::LimitViolation;
using dsp_protocol::Model;
using dsp_protocol::OutputSource;
using dsp_protocol::ProfileId;
using filter_editor::testing::ViewTree;
namespace fe = filter_editor;

// The third id, so its index is 2. The views below are given that same 2 as their slot, and the
// name placeholder counts from one: "Profile 3".
const ProfileId slot3 = ProfileId::iter()[2];

// Without a channel the scope keeps its default, which the warning code reports as a shared limit.
// With one, the violation belongs to that zero-based channel alone. The default numbers are the
// "used: 300; max: 256" that the expected texts repeat.
ProfileLimitError violation(LimitResource r, std::optional<std::size_t> channel,
                            std::uint64_t used = 300, std::uint64_t max = 256) {
    LimitViolation v;
    v.resource = r;
    if (channel)
        v.scope.value = LimitScope::PerChannel{*channel};
    v.used = used;
    v.max = max;
    return v;
}

// The button groups of a tree, each as its labels and lit segments.
struct Group {
    std::vector<std::string> labels;
    std::vector<bool> lit;
    std::string tip;
    // Borrowed from the node's record inside the tree, so the tree has to stay alive for as long
    // as a test reads messages through this pointer.
    const gui_widget::ButtonGroupRecord* record = nullptr;
};
// Groups come out in the tree's node order, which is what lets the tests address the filter
// buttons as gs[0] and the mute and invert buttons as gs[1].
std::vector<Group> groups(const ViewTree& t) {
    std::vector<Group> out;
    for (const auto& n : t.nodes())
        if (const auto* r = std::any_cast<gui_widget::ButtonGroupRecord>(&n.node->record)) {
            Group g;
            for (const auto& o : r->options) {
                g.labels.push_back(o.label);
                g.lit.push_back(o.selected);
            }
            g.tip = n.tip;
            g.record = r;
            out.push_back(g);
        }
    return out;
}

// Matches only the start of the first label, so "EQ Filters" is still found once a warning glyph
// has been appended to it. The result points into gs; callers therefore keep the vector in a local
// variable instead of passing a temporary.
const Group* group_with(const std::vector<Group>& gs, const std::string& first_label_prefix) {
    for (const auto& g : gs)
        if (!g.labels.empty() && g.labels[0].rfind(first_label_prefix, 0) == 0)
            return &g;
    return nullptr;
}

const std::string warn = std::string(" ") + limit_warning_glyph;

// The delay counts hundredths of a millisecond and the distance is what sound covers at about 343
// m/s: 100 is 1.00 ms, hence 34.3cm, and 30 gives 102.9 mm, shown as 10.3cm. The text brings its
// own leading newline because it is appended to a range tooltip; a zero delay adds no second line
// at all.
TEST(DelayDistance, RoundsToTheUnitThatReads) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, ""},           {1, "\n3mm"},      {10, "\n34mm"},        {30, "\n10.3cm"},
        {100, "\n34.3cm"}, {500, "\n1.715m"}, {65535, "\n224.785m"},
    };
    for (const auto& [d, text] : cases)
        EXPECT_EQ(delay_distance_text(d), text) << d;
}

// Full scale is 0 dB and half of it is 20*log10(0.5), about -6.02 dB. Zero, negative and NaN
// inputs must all end at minus infinity, so that a bad reading shows as an empty meter and NaN
// never reaches the drawing code.
TEST(MeterLevel, AnythingButAPositiveLevelIsTheLowest) {
    EXPECT_EQ(meter_dbfs(1.0F), 0.0F);
    EXPECT_NEAR(meter_dbfs(0.5F), -6.0206F, 1e-3);
    for (float bad : {0.0F, -0.5F, NAN, -INFINITY})
        EXPECT_TRUE(std::isinf(meter_dbfs(bad)) && meter_dbfs(bad) < 0) << bad;
}

TEST(InputWarnings, OnlyAResourceTheChannelUsesIsMarked) {
    // A new editor has neither EQ rows nor FIR taps, which is the starting point the first check
    // relies on.
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> total{
        violation(LimitResource::InputBiquads, {}),
        violation(LimitResource::InputTaps, {}, 20000, 16384)};
    // No EQ rows and no taps: never marked, whatever is exceeded.
    auto w = input_warnings(e.inputs[0], 0, total);
    EXPECT_FALSE(w.eq || w.fir);
    EXPECT_TRUE(w.texts.empty());

    // One default row is enough for an input to count as a user of biquads. The taps violation
    // stays in the list during the loop, yet fir remains false because neither input has taps.
    e.inputs[0].eq_filters.rows.push_back(fe::EqFilterRow{});
    e.inputs[1].eq_filters.rows.push_back(fe::EqFilterRow{});
    for (std::size_t c : {0U, 1U}) {
        w = input_warnings(e.inputs[c], c, total);
        EXPECT_TRUE(w.eq) << "a shared limit marks every input with EQ rows";
        EXPECT_FALSE(w.fir);
        EXPECT_EQ(w.texts, (std::vector<std::string>{
                               "\u2022 Shared biquads limit exceeded (used: 300; max: 256)"}));
    }
    // Channel 1 here is zero-based, so this limit belongs to the second input. Both inputs have an
    // EQ row by now, which means only the scope can explain the different results.
    const std::vector<ProfileLimitError> other{violation(LimitResource::InputBiquads, 1)};
    EXPECT_FALSE(input_warnings(e.inputs[0], 0, other).eq) << "the other input's own limit";
    EXPECT_TRUE(input_warnings(e.inputs[1], 1, other).eq);
}

TEST(OutputWarnings, CrossoverAndEqShareTheBiquadLimit) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    auto& out = e.outputs[2];
    // The delay violation names the same output that is tested, so it is left out because of its
    // resource and not because of its channel.
    const std::vector<ProfileLimitError> errors{violation(LimitResource::OutputBiquads, {}),
                                                violation(LimitResource::Delay, 2, 70000, 65535)};
    EXPECT_TRUE(output_warnings(out, 2, errors).texts.empty());
    // Setting a shape makes the crossover use biquads while the EQ list is still empty. The same
    // shared limit then marks the crossover button alone, until a row is added further down and
    // both are marked.
    out.high_pass.shape = fe::CrossoverEditorShape::Butterworth;
    auto w = output_warnings(out, 2, errors);
    EXPECT_TRUE(w.crossover);
    EXPECT_FALSE(w.eq) << "only the crossover uses biquads";
    EXPECT_EQ(w.texts.size(), 1U) << "a delay limit marks nothing on the panel";
    out.eq_filters.rows.push_back(fe::EqFilterRow{});
    w = output_warnings(out, 2, errors);
    EXPECT_TRUE(w.eq && w.crossover);
}

// The channel is passed zero-based and shown one-based, so index 1 is titled "Input 2". Messages
// are compared as InputFieldEdit: they carry no channel, which the surrounding code has to add
// when it wraps them in a profile edit.
TEST(InputPanel, ShowsItsStateAndSendsItsEdits) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    e.inputs[1].linked = true;
    e.inputs[1].muted = true;
    const std::vector<ProfileLimitError> none;
    const ViewTree t(input_channel_view(1, e.inputs[1], 2, {}, none));
    EXPECT_TRUE(t.shows("Input 2"));
    EXPECT_TRUE(t.shows("Ch. Link:"));
    EXPECT_TRUE(t.shows("Gain (dB)"));
    const auto gs = groups(t);
    ASSERT_EQ(gs.size(), 2U);
    EXPECT_EQ(gs[0].labels, (std::vector<std::string>{"EQ Filters", "FIR Filter"}));
    // Filter buttons are lit by content, not by a click: with no EQ rows and no taps both stay
    // dark.
    EXPECT_EQ(gs[0].lit, (std::vector<bool>{false, false}));
    EXPECT_EQ(gs[1].labels, (std::vector<std::string>{"Mute", "Invert"}));
    EXPECT_EQ(gs[1].lit, (std::vector<bool>{true, false}));
    EXPECT_EQ(std::any_cast<InputFieldEdit>(gs[1].record->options[0].message),
              InputFieldEdit(field_edit::ToggleMute{}));
    EXPECT_EQ(std::any_cast<InputFieldEdit>(gs[0].record->options[1].message),
              InputFieldEdit(field_edit::OpenEditor{FilterEditorKind::Fir}));
    // The link switch shows the state and sends the new one.
    const auto togglers = t.of_kind(ui::detail::Kind::Toggler);
    ASSERT_EQ(togglers.size(), 1U);
    EXPECT_TRUE(togglers[0]->node->checked);
    // The handler receives the state the switch is moving to, so a linked input that is switched
    // off sends SetLink{false}. Mute differs in that its message carries no state and asks for a
    // flip.
    EXPECT_EQ(std::any_cast<InputFieldEdit>(togglers[0]->node->on_toggle(false)),
              InputFieldEdit(field_edit::SetLink{false}));
    // The gain spin box carries its range in its tooltip.
    bool gain_tip = false;
    for (const auto& n : t.nodes())
        gain_tip |= n.tip == "-120.0 to 30.0dB";
    EXPECT_TRUE(gain_tip);
}

// Being lit and being marked are separate: the EQ row lights the button, the exceeded limit adds
// the glyph to its label. The FIR label in the same group stays plain, while the tooltip with the
// limit's text belongs to the whole group.
TEST(InputPanel, AWarningMarksTheButtonAndListsTheLimits) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    e.inputs[0].eq_filters.rows.push_back(fe::EqFilterRow{});
    const std::vector<ProfileLimitError> errors{violation(LimitResource::InputBiquads, 0)};
    const ViewTree t(input_channel_view(0, e.inputs[0], 2, {}, errors));
    const auto gs = groups(t);
    const Group* filters = group_with(gs, "EQ Filters");
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->labels, (std::vector<std::string>{"EQ Filters" + warn, "FIR Filter"}));
    EXPECT_EQ(filters->lit, (std::vector<bool>{true, false}));
    EXPECT_EQ(filters->tip, "\u2022 Input Channel 1 biquads limit exceeded (used: 300; max: 256)");
}

TEST(ChannelMeters, NoneSilentOrLive) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> none;
    // Returns the record by value because the trees passed in below are temporaries that are gone
    // at the end of the full expression; a pointer into them would dangle.
    const auto meter_of = [](const ViewTree& t) -> std::optional<gui_widget::PeakMeterRecord> {
        for (const auto& n : t.nodes())
            if (const auto* r = std::any_cast<gui_widget::PeakMeterRecord>(&n.node->record))
                return *r;
        return std::nullopt;
    };
    using K = ChannelMeter::Kind;
    // A default meter means no meter element at all, which is different from a silent one: that is
    // drawn, with its level at minus infinity.
    EXPECT_FALSE(meter_of(ViewTree(input_channel_view(0, e.inputs[0], 2, {}, none))));
    EXPECT_FALSE(meter_of(ViewTree(output_channel_view(e.outputs[0], 2, 0, 8, {}, none))));
    const auto silent =
        meter_of(ViewTree(input_channel_view(0, e.inputs[0], 2, {K::Silent}, none)));
    ASSERT_TRUE(silent);
    EXPECT_TRUE(std::isinf(silent->level));
    // The reset key equals the slot index handed to the view as its third argument, so it changes
    // when another profile slot is shown.
    EXPECT_EQ(silent->reset_key, 2U);
    const auto live =
        meter_of(ViewTree(output_channel_view(e.outputs[0], 2, 0, 8, {K::Live, 0.1F, 1}, none)));
    ASSERT_TRUE(live);
    // A linear level of 0.1 is 20*log10(0.1) = -20 dB. The 1 that follows it in the meter value is
    // what turns the record hot.
    EXPECT_NEAR(live->level, -20.0F, 1e-4);
    EXPECT_TRUE(live->hot);
    // NaN has to be turned into the lowest level on the whole path through the view as well, not
    // just in meter_dbfs on its own.
    const auto nan =
        meter_of(ViewTree(output_channel_view(e.outputs[0], 2, 0, 8, {K::Live, NAN, 0}, none)));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isinf(nan->level) && nan->level < 0);
}

// Two segments express four routings: the mixed source lights both and no source lights neither,
// so the group can't be treated as a choice of exactly one.
TEST(OutputPanel, SourceSegmentsFollowTheRouting) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> none;
    const std::pair<OutputSource, std::vector<bool>> cases[] = {
        {OutputSource::Left, {true, false}},
        {OutputSource::Right, {false, true}},
        {OutputSource::LeftPlusRight, {true, true}},
        {OutputSource::NoSource, {false, false}},
    };
    // The source is set before the view is built, and each case gets its own tree, since a tree
    // shows the editor as it was at construction.
    for (const auto& [source, lit] : cases) {
        e.outputs[1].source = source;
        const ViewTree t(output_channel_view(e.outputs[1], 2, 1, 8, {}, none));
        const auto gs = groups(t);
        const Group* g = group_with(gs, "Left");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->lit, lit) << static_cast<int>(source);
    }
    const ViewTree t(output_channel_view(e.outputs[1], 2, 1, 8, {}, none));
    const auto gs = groups(t);
    const Group* g = group_with(gs, "Left");
    EXPECT_EQ(std::any_cast<OutputFieldEdit>(g->record->options[1].message),
              OutputFieldEdit(field_edit::ToggleSource{true}));
}

TEST(OutputPanel, LinkPartnersAreTheOtherOutputs) {
    // Partners are zero-based indexes in rising order with the output itself left out. An output
    // count of 5, unlike 4 and 8, yields no partners.
    EXPECT_EQ(link_partner_options(2, 4), (std::vector<std::uint64_t>{0, 1, 3}));
    EXPECT_EQ(link_partner_options(0, 8), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(link_partner_options(0, 5).empty());

    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo4);
    const std::vector<ProfileLimitError> none;
    ViewTree unlinked(output_channel_view(e.outputs[3], 2, 3, 4, {}, none));
    ASSERT_EQ(unlinked.pick_lists().size(), 1U);
    const auto* list = unlinked.pick_lists()[0];
    EXPECT_EQ(list->options, (std::vector<std::string>{"Output 1", "Output 2", "Output 3"}));
    EXPECT_FALSE(list->selected_text);
    // on_select takes a position in the list, while LinkTo takes a channel. For the last output
    // the two coincide, but for output 2 of 4 the options are 0, 1, 3, so position 2 stands for
    // channel 3. Code that handles the selection must go through the options list.
    EXPECT_EQ(std::any_cast<OutputFieldEdit>(list->on_select(1)),
              OutputFieldEdit(field_edit::LinkTo{1}));
    // Zero is a real partner, the first output, and must not be taken for "not linked"; the
    // unlinked state is an empty value.
    e.outputs[3].link = 0;
    ViewTree linked(output_channel_view(e.outputs[3], 2, 3, 4, {}, none));
    EXPECT_EQ(linked.pick_lists()[0]->selected_text, "Output 1");
    EXPECT_TRUE(linked.of_kind(ui::detail::Kind::Toggler)[0]->node->checked);
}

// With four outputs, index 3 is the last one. Its name and delay tooltips open to the left, its
// gain and filter tooltips to the right, whereas every tooltip checked on output 2 opens to the
// right.
TEST(OutputPanel, TipsOfTheLastOutputOpenInwards) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo4);
    e.outputs[3].delay.apply(gui_widget::SpinBoxChange::value(100));
    e.outputs[3].eq_filters.rows.push_back(fe::EqFilterRow{});
    const auto side_of = [](const ui::detail::Node& root, const std::string& tip) {
        // Stays empty when no tooltip has the wanted text, which makes the comparison fail instead
        // of passing unnoticed. If several match, the last one visited wins.
        std::optional<ui::OverlayPlacement> side;
        // The walk wants a NodePtr but is given a reference, so this one owns nothing: its deleter
        // does nothing and the caller's view keeps the root alive.
        ui::detail::NodePtr start(&root, [](const ui::detail::Node*) {});
        std::function<void(const ui::detail::NodePtr&)> walk = [&](const ui::detail::NodePtr& n) {
            // A tooltip is recognised as a unit with tip, placement and content. The walk
            // continues in the content and returns, so the wrapper's own children are not visited
            // again as ordinary nodes.
            if (const auto t = fe::testing::tooltip_view(*n)) {
                if (t->tip == tip)
                    side = t->placement;
                walk(t->content);
                return;
            }
            for (const auto& c : n->children)
                walk(c);
        };
        walk(start);
        return side;
    };
    using P = ui::OverlayPlacement;
    const std::string delay_tip = "0.00 to 655.35ms\n34.3cm";
    struct Case {
        std::size_t channel;
        P name, delay, gain, filters;
    };
    for (const Case c : {Case{3, P::Left, P::Left, P::Right, P::Right},
                         Case{2, P::Right, P::Right, P::Right, P::Right}}) {
        // Both outputs need the same delay and a filter row to produce the tooltips being looked
        // up. A delay of 100 gives "34.3cm" as second line, and the row lets the biquad limit
        // reach the filter buttons. In the first case this copies output 3 onto itself, which is
        // harmless.
        e.outputs[c.channel].delay = e.outputs[3].delay;
        e.outputs[c.channel].eq_filters = e.outputs[3].eq_filters;
        const std::vector<ProfileLimitError> mine{
            violation(LimitResource::OutputBiquads, c.channel)};
        const auto v = output_channel_view(e.outputs[c.channel], 2, c.channel, 4, {}, mine);
        EXPECT_EQ(side_of(*v.node(), "0 to 12 characters"), c.name) << c.channel;
        EXPECT_EQ(side_of(*v.node(), delay_tip), c.delay) << c.channel;
        EXPECT_EQ(side_of(*v.node(), "-120.0 to 30.0dB"), c.gain) << c.channel;
        const std::string tip = "\u2022 Output Channel " + std::to_string(c.channel + 1) +
                                " biquads limit exceeded (used: 300; max: 256)";
        EXPECT_EQ(side_of(*v.node(), tip), c.filters) << c.channel;
    }
}

TEST(OutputPanel, HeaderAndControlsCarryTheirIds) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> none;
    const ViewTree t(output_channel_view(e.outputs[5], 2, 5, 8, {}, none));
    // The element keys use the zero-based index, the visible title the one-based number: key 5 and
    // "Output 6" are the same channel.
    EXPECT_NE(t.keyed("output-channel-header-5"), nullptr);
    EXPECT_NE(t.keyed("output-channel-controls-5"), nullptr);
    EXPECT_TRUE(t.shows("Output 6"));
    const auto gs = groups(t);
    ASSERT_NE(group_with(gs, "RCA"), nullptr);
    EXPECT_EQ(group_with(gs, "RCA")->lit, (std::vector<bool>{false, true}));
    EXPECT_EQ(group_with(gs, "EQ Filters")->labels,
              (std::vector<std::string>{"EQ Filters", "FIR Filter", "Crossover"}));
}

// A label can be found on nodes other than the button itself, so the kind is checked as well.
// Returns null when no button has the text; the result points into the tree.
const filter_editor::testing::ViewNode* button(const ViewTree& t, const std::string& label) {
    for (const auto* n : t.with_text(label))
        if (n->node->kind == ui::detail::Kind::Button)
            return n;
    return nullptr;
}

TEST(SettingsPanel, SaveAndUndoFollowChangesAndLimits) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> none;
    // The rows follow two rules: undo needs a change, and save needs a change or demo mode but is
    // blocked by any error. In demo mode an unchanged profile can therefore still be exported.
    struct Case {
        bool demo, changed, over;
        bool undo, save;
    };
    for (const Case c :
         {Case{false, false, false, false, false}, Case{true, false, false, false, true},
          Case{false, true, false, true, true}, Case{false, true, true, true, false},
          Case{true, true, true, true, false}}) {
        // Each case works on a copy, so a name changed in one case doesn't count as a change in
        // the next.
        ProfileEditor ed = e;
        if (c.changed)
            ed.name_text = "Bass";
        std::vector<ProfileLimitError> errors;
        if (c.over)
            errors = {violation(LimitResource::OutputTaps, {}, 20000, 16384),
                      profile_error::InvalidDacFilterShape{
                          dsp_protocol::DacFilterShape::LinearPhaseFastRollOffLowRipple}};
        const ViewTree t(profile_settings_view({ed, errors, {}, Model::Kestavo8, c.demo}));
        const auto* undo = button(t, "Undo Changes");
        const auto* save = button(t, c.demo ? "Export Profile" : "Save Changes");
        ASSERT_NE(undo, nullptr);
        ASSERT_NE(save, nullptr);
        const std::string tip = save->tip;
        // A disabled button has no press handler, so whether the handler is set tells whether the
        // button is enabled.
        EXPECT_EQ(static_cast<bool>(undo->node->on_press), c.undo);
        EXPECT_EQ(static_cast<bool>(save->node->on_press), c.save);
        if (c.over) {
            // The expected tooltip is built from the same texts function the limits use, one line
            // for each of the two errors in their original order. This checks the joining, not the
            // wording.
            const auto texts = channel_usage_texts(errors);
            EXPECT_EQ(tip, texts[0] + "\n" + texts[1]);
        } else {
            EXPECT_EQ(tip, "");
        }
        // The handler is called only where the case expects one, because a disabled button has
        // nothing to call.
        if (c.save) {
            EXPECT_EQ(save->sent<ProfileEdit>(save->node->on_press()),
                      ProfileEdit(profile_edit::Profile{settings_edit::Save{}}));
        }
    }
}

TEST(SettingsPanel, DropDownsAndNameField) {
    ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    const std::vector<ProfileLimitError> none;
    const ViewTree k8(profile_settings_view({e, none, {}, Model::Kestavo8, false}));
    const auto lists = k8.pick_lists();
    ASSERT_EQ(lists.size(), 3U);
    EXPECT_EQ(lists[0]->options, (std::vector<std::string>{"192kHz", "96kHz"}));
    EXPECT_EQ(lists[1]->options, (std::vector<std::string>{"Analogue", "S/PDIF"}));
    // Seven shapes on this model against eight on Kestavo4, where the additional one sits at
    // position 3. The same position can thus mean another shape on the other model, and a
    // selection has to be resolved against the model's own list.
    EXPECT_EQ(lists[2]->options.size(), 7U);
    for (const auto& o : lists[2]->options)
        EXPECT_NE(o, "Linear Phase Fast Roll Off Low Ripple");
    // Turning a raw message into a ProfileEdit needs the view node, which the plain pick lists
    // don't offer. The loop keeps the first node that has a pick list, the counterpart of
    // lists[0].
    const filter_editor::testing::ViewNode* rate = nullptr;
    for (const auto& n : k8.nodes())
        if (!rate && n.pick_list())
            rate = &n;
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->sent<ProfileEdit>(lists[0]->on_select(1)),
              ProfileEdit(profile_edit::Profile{settings_edit::SampleRate{dsp::SampleRate::Sr96}}));
    const ViewTree k4(profile_settings_view({e, none, {}, Model::Kestavo4, false}));
    ASSERT_EQ(k4.pick_lists()[2]->options.size(), 8U);
    EXPECT_EQ(k4.pick_lists()[2]->options[3], "Linear Phase Fast Roll Off Low Ripple");
    EXPECT_TRUE(k8.shows("Profile Settings"));
    EXPECT_NE(k8.keyed("profile-settings"), nullptr);
    EXPECT_NE(k8.keyed("input-channels"), nullptr);
    // The name field: the slot's placeholder, every edit sent whole.
    bool found = false;
    for (const auto& n : k8.nodes())
        if (const auto* r = std::any_cast<gui_widget::TextInput>(&n.node->record)) {
            found = true;
            EXPECT_EQ(r->placeholder, "Profile 3");
            EXPECT_EQ(n.tip, "0 to 14 characters");
            EXPECT_EQ(n.sent<ProfileEdit>(r->on_input("Bass")),
                      ProfileEdit(profile_edit::Profile{settings_edit::Name{"Bass"}}));
        }
    // Without this check the expectations inside the loop would pass silently if the panel had no
    // text field.
    EXPECT_TRUE(found);
}

// A mounted output panel as the application shows it (every edit applied
// and shown again): typing a gain and a delay into the real spin boxes sends
// committed values.
TEST(OutputPanelWidgets, TypedGainAndDelayAreCommitted) {
    const ProfileEditor e = new_profile_editor(slot3, Model::Kestavo8);
    ui::testing::Mount mount(ui::ScreenSize{200, 760});
    // The view is rebuilt from the untouched editor by replaying every edit sent so far, so what
    // is shown depends only on that list and no editor state has to be shared with the callback.
    mount.show_following<OutputFieldEdit>([e](const std::vector<OutputFieldEdit>& sent) {
        ProfileEditor shown = e;
        for (const auto& m : sent)
            (void)apply_profile_edit(shown, profile_edit::Output{0, m});
        return output_channel_view(shown.outputs[0], 2, 0, 8, {}, {});
    });
    const auto boxes = mount.shown<gui_widget::ManagedSpinBox>();
    ASSERT_EQ(boxes.size(), 2U);
    // Typed text is in display units and the edit in whole steps: -3.5 dB is -35 tenths, 1.25 ms
    // is 125 hundredths. The gain box comes first in the panel and the delay box second.
    struct Case {
        ui::testing::Place box;
        const char* typed;
        OutputFieldEdit want;
    };
    for (const auto& c : {Case{mount.place(boxes[0]), "-3.5",
                               field_edit::Gain{gui_widget::SpinBoxChange::value(-35)}},
                          Case{mount.place(boxes[1]), "1.25",
                               field_edit::Delay{gui_widget::SpinBoxChange::value(125)}}}) {
        // Clears the previous case's edits, so that the last one sent below belongs to this box.
        mount.clear_sent();
        mount.user().click_at(mount.id(), c.box.at(10, c.box.rect.height() / 2));
        // Selecting everything first makes the typed text replace the shown number; otherwise it
        // would be inserted into it.
        mount.user().key(Qt::Key_A, Qt::ControlModifier);
        mount.user().type(c.typed);
        mount.user().key(Qt::Key_Return);
        const auto sent = mount.sent<OutputFieldEdit>();
        ASSERT_FALSE(sent.empty()) << c.typed;
        // Only the last edit is compared, since typing may send others before Return commits the
        // value.
        EXPECT_EQ(sent.back(), c.want) << c.typed;
        // Applied, the editor holds the committed value.
        ProfileEditor applied = e;
        for (const auto& m : sent)
            (void)apply_profile_edit(applied, profile_edit::Output{0, m});
        if (std::holds_alternative<field_edit::Gain>(c.want))
            EXPECT_EQ(applied.outputs[0].gain.value(), -35);
        else
            EXPECT_EQ(applied.outputs[0].delay.value(), 125);
    }
}

} // namespace
} // namespace merovane::screen::editor
