// The EQ parameter views as element trees (texts, tooltips, enabled
// controls and the messages each sends), and one spin box and one
// coefficient field mounted and driven by a user's clicks and keys.
#include "filter_editor/view_tree.h"
#include "gui/filter_editor/custom_view.h"
#include "gui/filter_editor/filter_type_view.h"
#include "gui/filter_editor/shelf_views.h"
#include "gui/filter_editor/styled_button.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "ui/testing/core_driver.h"
#include "ui/testing/harness.h"
#include "ui/testing/mount.h"
#include "ui/testing/widget_events.h"

#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::filter_editor {

namespace view_testing = merovane::filter_editor::testing;
namespace {

using ui::detail::Kind;
using ui::detail::Node;
using Lift = std::function<std::any(std::any)>;

// The order is tied to the names array in outline, which is indexed by the enum's integer value. A
// kind inserted here needs its name at the same position there.
enum class ControlKind { Text, SpinBox, PickList, Field, Button };

// One control of a tree, with the tip of the tooltip around it and the
// chain of maps above it.
struct Control {
    ControlKind kind;
    std::string text; // label, spin box or field text, selected option
    // Empty when no tooltip surrounds the control; with nested tooltips the innermost one is kept.
    std::string tip;
    ui::detail::NodePtr node; // kept alive: views are temporaries
    // Turns the message a widget emits into the one that leaves the root of the tree, by running
    // the mappers in between.
    Lift lift;

    // M has to be the message type of the view the control was taken from: FilterTypeMessage for
    // filter_type_view, CustomMessage for custom_params_view. With another type the cast throws
    // std::bad_any_cast and the test fails.
    template <class M>
    M sent(std::any inner) const {
        return std::any_cast<M>(lift(std::move(inner)));
    }
    // This accessor and the three below cast to a reference, which throws if the record has
    // another type, so each fits one ControlKind only. The reference points into the node that
    // this Control keeps alive.
    [[nodiscard]] const gui_widget::ManagedSpinBox& spin() const {
        return std::any_cast<const gui_widget::ManagedSpinBox&>(node->record);
    }
    [[nodiscard]] const gui_widget::PickListRecord& pick() const {
        return std::any_cast<const gui_widget::PickListRecord&>(node->record);
    }
    [[nodiscard]] const gui_widget::TextInput& field() const {
        return std::any_cast<const gui_widget::TextInput&>(node->record);
    }
    [[nodiscard]] const StyledButton& button() const {
        return std::any_cast<const StyledButton&>(node->record);
    }
    // The message a spin box sends for `change`, a field for `text`, a
    // pick list for option `i`, a button when pressed (none: disabled).
    template <class M>
    [[nodiscard]] std::optional<M> press() const {
        // An empty on_press is how a disabled button is recorded. It is tested first so that no
        // mapper is run on an empty std::any.
        if (!button().on_press.has_value())
            return std::nullopt;
        return sent<M>(button().on_press);
    }
};

// Walks depth first and appends to out in tree order, which is what lets the tests address
// controls by position. On the way down, lift gathers the mappers passed so far and tip holds the
// text of the nearest tooltip.
void collect(const ui::detail::NodePtr& ptr, const Lift& lift, const std::string& tip,
             std::vector<Control>& out) {
    const Node& n = *ptr;
    if (n.kind == Kind::Map) {
        Lift outer = lift;
        Lift mapper = n.mapper;
        // The node's own mapper runs first because it sits closer to the widget, and its result
        // goes to the mappers above. A coefficient edit, for example, becomes a CustomMessage
        // first and a FilterTypeMessage after that. The captures are copies because the chain is
        // stored in a Control and outlives this call.
        Lift chained = [outer, mapper](std::any a) { return outer(mapper(std::move(a))); };
        for (const auto& c : n.children)
            collect(c, chained, tip, out);
        // The children have been visited with the extended chain. Falling through to the loop at
        // the end would list them a second time with a chain that lacks this mapper.
        return;
    }
    // Only the content of a tooltip is walked, with its tip replacing the one inherited from
    // above. Returning here keeps the final loop from going over this node's children again.
    if (const auto t = view_testing::tooltip_view(n)) {
        collect(t->content, lift, t->tip, out);
        return;
    }
    if (n.kind == Kind::Text)
        out.push_back({ControlKind::Text, n.text, tip, ptr, lift});
    if (n.kind == Kind::Custom) {
        const std::any& r = n.record;
        // The pointer form of any_cast gives null on a mismatch instead of throwing, so the record
        // can be tried against one type after another. A custom node of some other type adds no
        // control, but its children are still walked.
        if (const auto* s = std::any_cast<gui_widget::ManagedSpinBox>(&r))
            out.push_back({ControlKind::SpinBox, s->model.text().to_string(), tip, ptr, lift});
        else if (const auto* p = std::any_cast<gui_widget::PickListRecord>(&r))
            out.push_back({ControlKind::PickList, p->selected_text.value_or(""), tip, ptr, lift});
        else if (const auto* f = std::any_cast<gui_widget::TextInput>(&r))
            out.push_back({ControlKind::Field, f->value.to_string(), tip, ptr, lift});
        else if (const auto* b = std::any_cast<StyledButton>(&r))
            out.push_back({ControlKind::Button, b->label, tip, ptr, lift});
    }
    for (const auto& c : n.children)
        collect(c, lift, tip, out);
}

// Starts the walk with an identity lift and an empty tip, so a control without a Map above it
// gives its message back unchanged.
template <class M>
std::vector<Control> controls(const ui::Element<M>& e) {
    std::vector<Control> out;
    collect(
        e.node(), [](std::any a) { return a; }, "", out);
    return out;
}

// Every control as "kind:text[tip]", in tree order.
template <class M>
std::vector<std::string> outline(const ui::Element<M>& e) {
    std::vector<std::string> out;
    for (const Control& c : controls(e)) {
        static constexpr const char* names[] = {"text", "spin", "pick", "field", "button"};
        std::string line = std::string(names[static_cast<int>(c.kind)]) + ":" + c.text;
        if (!c.tip.empty())
            line += "[" + c.tip + "]";
        out.push_back(line);
    }
    return out;
}

// Moving out of the loop variable is fine because the vector returned by controls is a temporary
// that lives until the loop ends. The results own their nodes, so the view passed in may be a
// temporary as well.
template <class M>
std::vector<Control> of_kind(const ui::Element<M>& e, ControlKind kind) {
    std::vector<Control> out;
    for (Control& c : controls(e))
        if (c.kind == kind)
            out.push_back(std::move(c));
    return out;
}

TEST(ShelfViews, NewHighShelfShowsDefaultsAndTheSlopeList) {
    EqFilterParams p;
    const auto view = filter_type_view(p, EqFilterType::HighShelf);
    EXPECT_EQ(outline(view),
              (std::vector<std::string>{"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]",
                                        "text:Gain (dB):", "spin:0.0[-120.0 to 30.0dB]",
                                        "text:Slope:", "pick:12dB/Oct"}));
    const auto pick = of_kind(view, ControlKind::PickList).at(0);
    // The list runs from steep to shallow while slope codes run the other way, so option i stands
    // for code 7 - i and a slope of (code + 1) * 6 dB.
    EXPECT_EQ(pick.pick().options,
              (std::vector<std::string>{"48dB/Oct", "42dB/Oct", "36dB/Oct", "30dB/Oct", "24dB/Oct",
                                        "18dB/Oct", "12dB/Oct", "6dB/Oct"}));
    // The default slope code is 1, which gives option 7 - 1 = 6 and the text 12dB/Oct.
    EXPECT_EQ(pick.pick().selected_first, 6u);
    // The last option is 6 dB (code 0), the first 48 dB (code 7); the
    // message is the High Shelf variant.
    EXPECT_EQ(pick.sent<FilterTypeMessage>(pick.pick().on_select(7)),
              FilterTypeMessage(std::in_place_index<2>, ShelfMessage(ShelfSlope{0})));
    EXPECT_EQ(pick.sent<FilterTypeMessage>(pick.pick().on_select(0)),
              FilterTypeMessage(std::in_place_index<2>, ShelfMessage(ShelfSlope{7})));
    EXPECT_FALSE(pick.pick().on_select(8).has_value()); // past the list: nothing
}

TEST(ShelfViews, HighAndLowLookTheSameAndSendTheirOwnVariant) {
    EqFilterParams p;
    // Code 3 means (3 + 1) * 6 = 24 dB/Oct, and the gain of -60 set next is in tenths, so -6.0 dB.
    // Only the low shelf is changed; the high shelf still showing 12dB/Oct proves that the two do
    // not share state.
    p.low_shelf.slope = 3;
    p.low_shelf.gain.apply(SpinBoxChange::value(-60));
    EXPECT_EQ(outline(filter_type_view(p, EqFilterType::LowShelf))[3],
              "spin:-6.0[-120.0 to 30.0dB]");
    EXPECT_EQ(outline(filter_type_view(p, EqFilterType::LowShelf))[5], "pick:24dB/Oct");
    EXPECT_EQ(outline(filter_type_view(p, EqFilterType::HighShelf))[5], "pick:12dB/Oct");

    struct Case {
        EqFilterType type;
        // The alternative index expected in the FilterTypeMessage that the type's controls send.
        std::size_t tag;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {EqFilterType::HighShelf, 2, {"Freq. (Hz):", "Gain (dB):", "Slope:"}},
        {EqFilterType::LowShelf, 3, {"Freq. (Hz):", "Gain (dB):", "Slope:"}},
        {EqFilterType::HighShelfRbj, 4, {"Freq. (Hz):", "Gain (dB):"}},
        {EqFilterType::LowShelfRbj, 5, {"Freq. (Hz):", "Gain (dB):"}},
        {EqFilterType::HighShelfQ, 6, {"Freq. (Hz):", "Gain (dB):", "Q Factor:"}},
        {EqFilterType::LowShelfQ, 7, {"Freq. (Hz):", "Gain (dB):", "Q Factor:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eq_filter_type_text(c.type)));
        const auto view = filter_type_view(p, c.type);
        std::vector<std::string> labels;
        for (const Control& t : of_kind(view, ControlKind::Text))
            labels.push_back(t.text);
        // Only labels are compared, so the values given to the low shelf above do not disturb the
        // table.
        EXPECT_EQ(labels, c.labels);
        // The gain spin box (the second) sends Gain in the type's own variant.
        const Control gain = of_kind(view, ControlKind::SpinBox).at(1);
        const FilterTypeMessage sent =
            gain.sent<FilterTypeMessage>(gain.spin().on_change(SpinBoxChange::value(5)));
        EXPECT_EQ(sent.index(), c.tag);
        // Applying the message to new parameters checks that view and update agree on the index:
        // the update has to name the very type whose view produced the message.
        EqFilterParams applied;
        EXPECT_EQ(update_filter_type(applied, sent), c.type);
    }
}

TEST(FilterTypeView, SpinRowsOfEveryTypeWithTheirRanges) {
    EqFilterParams p;
    struct Case {
        EqFilterType type;
        std::vector<std::string> outline;
    };
    // The parameters are never edited here, so the spin box texts are the defaults of each type. Q
    // differs between them: 10.000 for Peak, 30.000 for Notch and 0.707 for AllPassQ. In the
    // Linkwitz rows a "?" button with its own tooltip stands between label and spin box.
    const std::vector<Case> cases{
        {EqFilterType::Peak,
         {"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]", "text:Gain (dB):",
          "spin:0.0[-120.0 to 30.0dB]", "text:Q Factor:", "spin:10.000[0.100 to 50.000]"}},
        {EqFilterType::Notch,
         {"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]",
          "text:Q Factor:", "spin:30.000[0.100 to 50.000]"}},
        {EqFilterType::AllPassQ,
         {"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]",
          "text:Q Factor:", "spin:0.707[0.100 to 50.000]"}},
        {EqFilterType::LinkwitzTransform,
         {"text:F0 (Hz):", "button:?[Frequency of the filter's zero.]",
          "spin:55.0[10.0 to 40,000Hz]", "text:Q0:", "button:?[Q factor of the filter's zero.]",
          "spin:1.210[0.100 to 50.000]", "text:FP (Hz):",
          "button:?[Frequency of the filter's pole.]", "spin:25.0[10.0 to 40,000Hz]",
          "text:QP:", "button:?[Q factor of the filter's pole.]", "spin:0.500[0.100 to 50.000]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(eq_filter_type_text(c.type)));
        EXPECT_EQ(outline(filter_type_view(p, c.type)), c.outline);
    }
}

TEST(FilterTypeView, EverySpinBoxSendsItsOwnField) {
    // Each spin box, stepped, changes exactly its own value through the update.
    for (EqFilterType type : eq_filter_types_listed) {
        // These parameters stay untouched and only supply the controls. Each message goes to a new
        // struct further down, so an edit of one box cannot carry over into the check of the next.
        EqFilterParams p;
        const auto boxes = of_kind(filter_type_view(p, type), ControlKind::SpinBox);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE(std::string(eq_filter_type_text(type)) + " box " + std::to_string(i));
            EqFilterParams edited;
            // A text change is shown as typed, so "12" cannot be confused with a default, which is
            // written with decimals such as "1000.0".
            const auto m = boxes[i].sent<FilterTypeMessage>(
                boxes[i].spin().on_change(SpinBoxChange::text("12")));
            EXPECT_EQ(update_filter_type(edited, m), type);
            const auto after = of_kind(filter_type_view(edited, type), ControlKind::SpinBox);
            // Checks both directions: the edited box has to show the text, and no other box may
            // show it. Two boxes wired to the same field would fail here.
            for (std::size_t j = 0; j < after.size(); ++j)
                EXPECT_EQ(after[j].text == "12", i == j) << "box " << j << " " << after[j].text;
        }
    }
}

TEST(FilterTypeView, LinkwitzHintsShowSoonerAndFurther) {
    EqFilterParams p;
    for (const Control& c : controls(filter_type_view(p, EqFilterType::LinkwitzTransform))) {
        // Only the "?" markers matter here; labels and spin boxes are skipped.
        if (c.kind != ControlKind::Button)
            continue;
        EXPECT_EQ(c.button().look, ButtonLook::Marker);
        EXPECT_FALSE(c.press<FilterTypeMessage>().has_value()); // a hint, never a message
    }
    // The tooltips of the markers carry the shorter delay and a gap.
    std::vector<view_testing::TooltipView> configs;
    // A Control keeps just the tip text, so delay, gap and placement need a walk of their own. It
    // is a std::function because a lambda cannot otherwise call itself by name.
    std::function<void(const Node&)> walk = [&](const Node& n) {
        if (const auto t = view_testing::tooltip_view(n)) {
            configs.push_back(*t);
            // Going on into the content also finds tooltips nested inside this one.
            walk(*t->content);
            return;
        }
        for (const auto& ch : n.children)
            walk(*ch);
    };
    walk(*filter_type_view(p, EqFilterType::LinkwitzTransform).node());
    // Four rows with two tooltips each, one on the marker and one on the spin box. They alternate
    // in tree order, so index 0 is the F0 marker and index 1 the range of the F0 box.
    ASSERT_EQ(configs.size(), 8u);
    EXPECT_EQ(configs[0].delay_ms, 500);
    EXPECT_EQ(configs[0].gap, 4);
    EXPECT_EQ(configs[1].delay_ms, 1000); // the spin box's range
    EXPECT_EQ(configs[1].gap, 0);
    EXPECT_EQ(configs[1].padding, 5);
    EXPECT_EQ(configs[1].placement, ui::OverlayPlacement::Right);
}

TEST(AllPassView, OrdersShowTheirOwnFieldsAndUndoApplyRow) {
    EqFilterParams p;
    // A view is a snapshot of the parameters, so it is built again after each update whose effect
    // is to be seen.
    auto view = filter_type_view(p, EqFilterType::AllPass);
    EXPECT_EQ(outline(view),
              (std::vector<std::string>{"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]",
                                        "text:Order:", "pick:First", "text:a1:", "field:0.6436"}));
    const Control order = of_kind(view, ControlKind::PickList).at(0);
    EXPECT_EQ(order.pick().options, (std::vector<std::string>{"First", "Second"}));
    // Built from the first view but applied only further down, once the first-order text has been
    // staged.
    const auto to_second = order.sent<FilterTypeMessage>(order.pick().on_select(1));
    EXPECT_EQ(to_second,
              FilterTypeMessage(std::in_place_index<8>,
                                AllPassMessage(all_pass::SelectOrder{FilterOrder::Second})));

    // Typing into the first-order a1 shows Undo and Apply.
    const Control a1 = of_kind(view, ControlKind::Field).at(0);
    const auto typed = a1.sent<FilterTypeMessage>(a1.field().on_input("0.5"));
    EXPECT_EQ(typed, FilterTypeMessage(std::in_place_index<8>,
                                       AllPassMessage(all_pass::EditFirstOrder{"0.5"})));
    EXPECT_EQ(update_filter_type(p, typed), std::nullopt);
    view = filter_type_view(p, EqFilterType::AllPass);
    auto buttons = of_kind(view, ControlKind::Button);
    // The clean view had no buttons at all. The assertion also guards the indexing below, which
    // would otherwise read past the end of the vector.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].tip, "Undo changes");
    EXPECT_EQ(buttons[1].tip, "Apply changes");
    // The view fills in the flag from the order it shows, and false means the first order.
    EXPECT_EQ(
        buttons[0].press<FilterTypeMessage>(),
        FilterTypeMessage(std::in_place_index<8>, AllPassMessage(all_pass::UndoChanges{false})));
    EXPECT_EQ(
        buttons[1].press<FilterTypeMessage>(),
        FilterTypeMessage(std::in_place_index<8>, AllPassMessage(all_pass::ApplyChanges{false})));

    // Second order: its fields are clean, so the row goes; b1 then a1.
    EXPECT_EQ(update_filter_type(p, to_second), EqFilterType::AllPass);
    // The first-order "0.5" is still staged at this point. The row disappears all the same,
    // because it depends only on the fields of the order being shown.
    view = filter_type_view(p, EqFilterType::AllPass);
    EXPECT_EQ(outline(view),
              (std::vector<std::string>{"text:Freq. (Hz):", "spin:1000.0[10.0 to 40,000Hz]",
                                        "text:Order:", "pick:Second", "text:b1:", "field:0.8832",
                                        "text:a1:", "field:1.6278"}));
    const auto fields = of_kind(view, ControlKind::Field);
    // The second member of EditSecondOrder picks the coefficient in display order, 0 for b1 and 1
    // for a1. These two expectations only build messages and leave p as it was.
    EXPECT_EQ(fields[0].sent<FilterTypeMessage>(fields[0].field().on_input("1e")),
              FilterTypeMessage(std::in_place_index<8>,
                                AllPassMessage(all_pass::EditSecondOrder{"1e", 0})));
    EXPECT_EQ(fields[1].sent<FilterTypeMessage>(fields[1].field().on_input("2")),
              FilterTypeMessage(std::in_place_index<8>,
                                AllPassMessage(all_pass::EditSecondOrder{"2", 1})));

    // An invalid second-order text disables Apply, Undo stays.
    (void)update_filter_type(p,
                             fields[0].sent<FilterTypeMessage>(fields[0].field().on_input("1e")));
    // "1e" lacks the digits of its exponent and so is not a number. Of the two texts tried above
    // only this one was applied, so b1 alone blocks Apply.
    buttons = of_kind(filter_type_view(p, EqFilterType::AllPass), ControlKind::Button);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(
        buttons[0].press<FilterTypeMessage>(),
        FilterTypeMessage(std::in_place_index<8>, AllPassMessage(all_pass::UndoChanges{true})));
    EXPECT_EQ(buttons[1].press<FilterTypeMessage>(), std::nullopt);

    // Back to First: the typed first-order text is still there, with its row.
    p.all_pass.order = FilterOrder::First;
    view = filter_type_view(p, EqFilterType::AllPass);
    // Switching the order back and forth neither applied nor dropped the staged text.
    EXPECT_EQ(of_kind(view, ControlKind::Field).at(0).text, "0.5");
    EXPECT_EQ(of_kind(view, ControlKind::Button).size(), 2u);
}

// For controls taken straight from custom_params_view, where no mapper has wrapped the message in
// a FilterTypeMessage yet.
CustomMessage custom_sent(const Control& c, std::any inner) {
    return c.sent<CustomMessage>(inner);
}

TEST(CustomView, NewRowShowsOneSectionAndNoUndoRow) {
    EqFilterParams p;
    const auto view = custom_params_view(p.custom);
    // A new section has b0 = 1 and zeros elsewhere, the second-order section that passes its input
    // through unchanged. The field order b0, b1, b2, a1, a2 is also the index order used by
    // EditCoefficient.
    EXPECT_EQ(outline(view),
              (std::vector<std::string>{"button:1", "button:+[Add a new second order section]",
                                        "button:×[Delete current section]", "text:b0:", "field:1.0",
                                        "text:b1:", "field:0.0", "text:b2:", "field:0.0",
                                        "text:a1:", "field:0.0", "text:a2:", "field:0.0"}));
    const auto buttons = of_kind(view, ControlKind::Button);
    EXPECT_EQ(buttons[0].button().look, ButtonLook::SelectedTab);
    // The tab of the current section stays pressable and just selects the same section again.
    EXPECT_EQ(buttons[0].press<CustomMessage>(), CustomMessage(custom::SelectSection{0}));
    EXPECT_EQ(buttons[1].press<CustomMessage>(), CustomMessage(custom::AddSection{}));
    EXPECT_EQ(buttons[1].button().look, ButtonLook::UnselectedTab);
    // Deleting the only section is not offered.
    EXPECT_EQ(buttons[2].press<CustomMessage>(), std::nullopt);
    EXPECT_EQ(buttons[2].button().look, ButtonLook::UnselectedTab);
    EXPECT_EQ(buttons[2].button().height, 23);
    for (const Control& b : buttons)
        EXPECT_EQ(b.button().width, 20);

    // Through the per-type view the messages are the Custom variant.
    const auto field = of_kind(filter_type_view(p, EqFilterType::Custom), ControlKind::Field).at(3);
    // Field 3 is a1, and section 0 is filled in from the current index. The Map node above the
    // custom view adds alternative 11.
    EXPECT_EQ(field.sent<FilterTypeMessage>(field.field().on_input("0.5")),
              FilterTypeMessage(std::in_place_index<11>,
                                CustomMessage(custom::EditCoefficient{0, 3, "0.5"})));
}

TEST(CustomView, TabsFollowTheSectionsAndTheCurrentOne) {
    filter_import::CustomParams c;
    for (int i = 0; i < 3; ++i)
        (void)update_custom(c, custom::AddSection{});
    // One section from the start plus three added ones. The last add made section 3 current, so
    // the selection that follows moves away from it.
    ASSERT_EQ(c.sections.size(), 4u);
    (void)update_custom(c, custom::SelectSection{2});
    auto view = custom_params_view(c);
    auto buttons = of_kind(view, ControlKind::Button);
    // Four tabs, no "+", then "×" deleting the current section.
    std::vector<std::string> labels;
    for (const Control& b : buttons)
        labels.push_back(b.text);
    // Labels count from one and indices from zero, so the selected index 2 is the tab labelled
    // "3". At four sections "+" is left out, which puts the delete button at position 4.
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4", "×"}));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i].button().look,
                  i == 2 ? ButtonLook::SelectedTab : ButtonLook::UnselectedTab);
    EXPECT_EQ(buttons[4].press<CustomMessage>(), CustomMessage(custom::DeleteSection{2}));
    // The delete button takes the selected look while it can be pressed and the unselected look
    // when only one section is left.
    EXPECT_EQ(buttons[4].button().look, ButtonLook::SelectedTab);
    // The fields are those of section 3, and say so in their messages.
    const auto field = of_kind(view, ControlKind::Field).at(4);
    EXPECT_EQ(custom_sent(field, field.field().on_input("0.25")),
              CustomMessage(custom::EditCoefficient{2, 4, "0.25"}));

    // More sections than four (from a stored filter) get no tab of their own.
    c.sections.resize(6);
    // A valid index into the six sections, but beyond the four tabs. The tab list stays the same
    // and "+" does not come back.
    c.current = 5;
    labels.clear();
    for (const Control& b : of_kind(custom_params_view(c), ControlKind::Button))
        labels.push_back(b.text);
    EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4", "×"}));
}

TEST(CustomView, AStoredFilterWithoutSectionsShowsNoFieldsAndOffersNoIndex) {
    filter_import::CustomParams c;
    c.sections.clear();
    const auto view = custom_params_view(c);
    EXPECT_TRUE(of_kind(view, ControlKind::Field).empty());
    const auto buttons = of_kind(view, ControlKind::Button);
    // With no sections there are no tabs, so "+" moves to position 0. Adding is still offered
    // because the list is below its limit, while delete has nothing to point at.
    ASSERT_EQ(buttons.size(), 2u); // "+" and "×"
    EXPECT_EQ(buttons[0].press<CustomMessage>(), CustomMessage(custom::AddSection{}));
    EXPECT_EQ(buttons[1].press<CustomMessage>(), std::nullopt);
    // A current index past the list is shown as nothing, never read.
    filter_import::CustomParams stale;
    (void)update_custom(stale, custom::AddSection{});
    // Two sections exist here, so 7 is past the end although the list is not empty. This is a
    // separate case from the cleared list above.
    stale.current = 7;
    const auto stale_view = custom_params_view(stale);
    EXPECT_TRUE(of_kind(stale_view, ControlKind::Field).empty());
    // Nothing has been typed, so there is no undo and apply row and the last button is the delete
    // one.
    EXPECT_EQ(of_kind(stale_view, ControlKind::Button).back().press<CustomMessage>(), std::nullopt);
}

TEST(CustomView, UndoApplyRowFollowsEveryHiddenSection) {
    filter_import::CustomParams c;
    (void)update_custom(c, custom::AddSection{});
    (void)update_custom(c, custom::EditCoefficient{1, 0, "2"});
    (void)update_custom(c, custom::SelectSection{0});
    // The typed section is hidden; its text still keeps the row.
    auto buttons = of_kind(custom_params_view(c), ControlKind::Button);
    // The count must hold before positions 4 and 5 are read as undo and apply.
    ASSERT_EQ(buttons.size(), 6u); // 1, 2, +, ×, undo, apply
    EXPECT_EQ(buttons[4].text, "⟲");
    EXPECT_EQ(buttons[4].tip, "Undo changes");
    EXPECT_EQ(buttons[4].button().font_family, "icons");
    EXPECT_EQ(buttons[4].button().text_size, 13);
    EXPECT_EQ(buttons[4].button().look, ButtonLook::Undo);
    // The message names no section, in keeping with an undo that resets the whole list.
    EXPECT_EQ(buttons[4].press<CustomMessage>(), CustomMessage(custom::UndoChanges{}));
    EXPECT_EQ(buttons[5].text, "💾");
    EXPECT_EQ(buttons[5].tip, "Apply changes");
    EXPECT_EQ(buttons[5].button().look, ButtonLook::Confirm);
    EXPECT_EQ(buttons[5].press<CustomMessage>(), CustomMessage(custom::ApplyChanges{}));

    // An invalid text anywhere disables Apply.
    (void)update_custom(c, custom::EditCoefficient{0, 2, "e"});
    // The bad text is now in the visible section 0, while the "2" in section 1 is still valid. One
    // invalid text is enough to block Apply for both, and Undo remains as the way out.
    buttons = of_kind(custom_params_view(c), ControlKind::Button);
    EXPECT_EQ(buttons[5].press<CustomMessage>(), std::nullopt);
    EXPECT_TRUE(buttons[4].press<CustomMessage>().has_value());

    // Applied (after mending the text): the row goes.
    (void)update_custom(c, custom::EditCoefficient{0, 2, "0.5"});
    (void)update_custom(c, custom::ApplyChanges{});
    // Two tabs, "+" and the delete button are left once no text is staged.
    EXPECT_EQ(of_kind(custom_params_view(c), ControlKind::Button).size(), 4u);
}

TEST(ButtonColors, TheLooksOfTheTable) {
    const auto& theme = gui_widget::Theme::dark();
    const ui::Color text = theme.base().text;
    // Reads the background without checking that there is one, so it suits only looks that have a
    // background in the state asked for.
    auto alpha = [](const ButtonColors& c) { return c.background->a; };
    EXPECT_FLOAT_EQ(alpha(button_colors(ButtonLook::SelectedTab, theme, false, false)), 0.1F);
    EXPECT_FLOAT_EQ(alpha(button_colors(ButtonLook::UnselectedTab, theme, false, false)), 0.05F);
    // With the first flag set, the background of an unselected tab rises from 0.05 to 0.075.
    EXPECT_FLOAT_EQ(alpha(button_colors(ButtonLook::UnselectedTab, theme, true, false)), 0.075F);
    // Text strength is given as a factor on the theme's own alpha, so the expectation holds
    // whatever alpha the theme uses.
    EXPECT_FLOAT_EQ(button_colors(ButtonLook::UnselectedTab, theme, false, false).text.a,
                    text.a * 0.8F);
    EXPECT_EQ(button_colors(ButtonLook::SelectedTab, theme, false, false).corners,
              (Corners{4, 4, 0, 0}));
    EXPECT_FLOAT_EQ(alpha(button_colors(ButtonLook::Undo, theme, true, false)), 0.25F);
    EXPECT_FLOAT_EQ(button_colors(ButtonLook::Undo, theme, false, true).text.a, text.a * 0.45F);
    const auto confirm = button_colors(ButtonLook::Confirm, theme, false, false);
    EXPECT_EQ(*confirm.background, (ui::Color{0.192F, 0.620F, 0.439F, 1.0F}));
    EXPECT_EQ(*button_colors(ButtonLook::Confirm, theme, true, false).background,
              (ui::Color{0.184F, 0.678F, 0.471F, 1.0F}));
    const auto disabled = button_colors(ButtonLook::Confirm, theme, true, true);
    // Both flags are set, and the disabled state wins: the colour is the resting green at half
    // alpha, not the brighter green of the enabled button with the first flag set.
    EXPECT_EQ(*disabled.background, (ui::Color{0.192F, 0.620F, 0.439F, 0.5F}));
    EXPECT_FLOAT_EQ(disabled.text.a, 0.5F);
    EXPECT_EQ(confirm.corners, (Corners{2, 2, 2, 2}));
}

TEST(StyledButtonCore, PublishesOnAReleaseOverItOnlyWhenEnabled) {
    StyledButton record;
    record.label = "1";
    record.width = 20;
    record.padding = ui::Padding::all(4);
    // The driver below reads messages back by type, so the payload has to be stored as a
    // CustomMessage and not as a bare SelectSection.
    record.on_press = std::any(CustomMessage(custom::SelectSection{0}));
    ui::testing::CoreDriver<StyledButtonCore> d(record, {20, 23});
    // The height is 15 px of text plus 4 px of padding above and below, 23 in all. The width is
    // the fixed 20 of the record.
    EXPECT_EQ(d.size_hint().natural, (ui::Size{20, 23})); // 15 px text, line height 1.0
    (void)d.send(ui::event::PointerEntered{{5, 5}});
    EXPECT_EQ(d.shell().cursor, ui::CursorShape::Pointer);
    // The press is captured but publishes nothing yet; the message comes with the release.
    EXPECT_EQ(d.send(ui::testing::pressed_at(5, 5)), ui::Status::Captured);
    (void)d.send(ui::testing::released_at(5, 5));
    EXPECT_EQ(d.messages<CustomMessage>(), (std::vector<CustomMessage>{custom::SelectSection{0}}));
    // Pressed, then left before the release: nothing.
    (void)d.send(ui::testing::pressed_at(5, 5));
    (void)d.send(ui::event::PointerLeft{});
    (void)d.send(ui::testing::released_at(5, 5));
    // The driver keeps the messages of the earlier click, so a count that stays at 1 means the
    // abandoned press added none.
    EXPECT_EQ(d.messages<CustomMessage>().size(), 1u);

    StyledButton off = record;
    off.on_press.reset();
    ui::testing::CoreDriver<StyledButtonCore> disabled(off, {20, 23});
    (void)disabled.send(ui::event::PointerEntered{{5, 5}});
    // A disabled button leaves the press unhandled instead of swallowing it.
    EXPECT_EQ(disabled.send(ui::testing::pressed_at(5, 5)), ui::Status::Ignored);
    (void)disabled.send(ui::testing::released_at(5, 5));
    EXPECT_TRUE(disabled.messages<CustomMessage>().empty());
    EXPECT_NE(disabled.shell().cursor, ui::CursorShape::Pointer);
}

// The per-type view mounted as the application shows it (every message
// applied and shown again): a real spin box and a real coefficient field,
// driven by a user's keys, send the row's messages.
void show_row(ui::testing::Mount& mount, EqFilterType type) {
    // No parameters are kept between calls: each view is computed by replaying the sent messages
    // over new defaults. The type is captured by value because the callback is used after this
    // function has returned.
    mount.show_following<FilterTypeMessage>([type](const std::vector<FilterTypeMessage>& sent) {
        EqFilterParams shown;
        for (const auto& m : sent)
            (void)update_filter_type(shown, m);
        return filter_type_view(shown, type);
    });
}

TEST(FilterTypeViewWidgets, TypingIntoThePeakGainSendsPeakGain) {
    ui::testing::Mount mount(ui::ScreenSize{360, 260});
    show_row(mount, EqFilterType::Peak);
    const auto boxes = mount.shown<gui_widget::ManagedSpinBox>();
    // Peak has frequency, gain and Q in that order, so index 1 is the gain.
    ASSERT_EQ(boxes.size(), 3u);
    const ui::testing::Place gain = mount.place(boxes[1]);
    mount.user().click_at(mount.id(), gain.at(10, gain.rect.height() / 2));
    // Selects the old text so that typing replaces it. Without this the "-3" would be inserted
    // into "0.0".
    mount.user().key(Qt::Key_A, Qt::ControlModifier);
    mount.user().type("-3");
    mount.user().key(Qt::Key_Return);
    const auto sent = mount.sent<FilterTypeMessage>();
    ASSERT_FALSE(sent.empty());
    // Return commits the typed -3 dB as -30 tenths. Only the last message is pinned down, since
    // typing may send text changes before it.
    EXPECT_EQ(sent.back(),
              FilterTypeMessage(std::in_place_index<0>,
                                PeqMessage{PeqField::Gain, SpinBoxChange::value(-30)}));
    // std::get throws if a message belongs to another type, so this loop checks both the Peak
    // alternative and the field.
    for (const auto& m : sent)
        EXPECT_EQ(std::get<0>(m).field, PeqField::Gain);
    // Applied, the committed gain is -3.0 dB.
    EqFilterParams p;
    for (const auto& m : sent)
        (void)update_filter_type(p, m);
    EXPECT_EQ(p.peq.gain.value(), -30);
}

TEST(FilterTypeViewWidgets, TypingIntoACustomFieldSendsEveryEdit) {
    ui::testing::Mount mount(ui::ScreenSize{360, 260});
    show_row(mount, EqFilterType::Custom);
    const auto fields = mount.shown<gui_widget::TextInput>();
    ASSERT_EQ(fields.size(), 5u);
    const ui::testing::Place b1 = mount.place(fields[1]);
    // The click gives the field focus, and the End key then puts the caret behind the "0.0"
    // wherever the click landed. Typing "5" therefore gives "0.05".
    mount.user().click_at(mount.id(), b1.at(b1.rect.width() - 4, b1.rect.height() / 2));
    mount.user().key(Qt::Key_End);
    mount.user().type("5");
    const auto sent = mount.sent<FilterTypeMessage>();
    // One typed character makes one message; clicking and moving the caret send none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], FilterTypeMessage(std::in_place_index<11>,
                                         CustomMessage(custom::EditCoefficient{0, 1, "0.05"})));
    EqFilterParams p;
    // The edit is only staged, so the update reports no type and the coefficient is marked as
    // modified.
    EXPECT_EQ(update_filter_type(p, sent[0]), std::nullopt);
    EXPECT_TRUE(p.custom.sections[0].coefficients[1].modified);
}

// In a running program: the range shows to the right of a spin box once
// the pointer has rested on it for a second, and a step reaches the row.
struct Row {
    EqFilterParams params;
};

ui::Program<Row, FilterTypeMessage> row_program(EqFilterType type) {
    ui::Program<Row, FilterTypeMessage> p;
    p.update = [](Row& row, FilterTypeMessage m) {
        (void)update_filter_type(row.params, m);
        // An empty task, since an edit starts no further work.
        return ui::Task<FilterTypeMessage>();
    };
    p.view = [type](const Row& row, ui::WindowId) {
        using E = ui::Elements<FilterTypeMessage>;
        // The fixed width of 280 plus the padding stays well below the 600 px window of the test,
        // which leaves room for a tooltip to the right of the row.
        return E::container(filter_type_view(row.params, type).key("params"))
            .padding(ui::Padding::all(10))
            .width(ui::Length::fixed(280));
    };
    return p;
}

TEST(FilterTypeViewWidgets, RangeTooltipShowsRightOfTheSpinBoxAfterOneSecond) {
    using namespace std::chrono_literals;
    ui::testing::Harness<Row, FilterTypeMessage> h(row_program(EqFilterType::Notch), {});
    ui::WindowSettings ws;
    ws.size = {600, 300};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    // The window has to be on screen before positions are mapped and pointer events are sent to
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    // The frequency box, then the Q box.
    std::vector<QWidget*> boxes;
    // The widgets are told apart by their C++ type, since the search itself returns every child
    // widget of the window.
    for (QWidget* w : win->findChildren<QWidget*>())
        if (dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            boxes.push_back(w);
    ASSERT_EQ(boxes.size(), 2u);
    QWidget* q_box = boxes[1];
    QLabel* q_tip = nullptr;
    // The label is looked up while still hidden and matched by its range text. Notch has a single
    // Q box, so the text leads to one tooltip.
    for (QLabel* l : win->findChildren<QLabel*>())
        if (l->text() == q_range_text)
            q_tip = l;
    ASSERT_NE(q_tip, nullptr);

    const QPoint on_q = q_box->mapTo(win, QPoint(10, q_box->height() / 2));
    h.user().move_to(id, on_q);
    // Stops just short of the 1000 ms delay. The 5 ms added next bring the total to 1004 ms, so
    // both sides of the limit are tested without waiting in real time.
    h.advance(999ms);
    EXPECT_FALSE(q_tip->isVisibleTo(win));
    h.advance(5ms);
    ASSERT_TRUE(q_tip->isVisibleTo(win));
    // The tooltip is placed against the widget around the spin box, so that widget's rectangle is
    // mapped to window coordinates for the comparison.
    QWidget* anchor = q_box->parentWidget();
    const QRect content(anchor->mapTo(win, QPoint(0, 0)), anchor->size());
    // The tooltip's layer is two levels above its label. If the label were in a window of its own,
    // the empty rectangle would start at 0 and fail the next check.
    const QRect layer =
        q_tip->window() == win ? q_tip->parentWidget()->parentWidget()->geometry() : QRect();
    // QRect::right() is the last column inside the rectangle, so the first column beyond it is one
    // more. The window's last column is width() - 1 for the same reason.
    EXPECT_EQ(layer.left(), content.right() + 1) << "right of the spin box, no gap";
    EXPECT_LE(layer.right(), win->width() - 1) << "inside the window";

    // A click chooses the Q box; the wheel over it then steps the Notch's Q
    // by its step (0.1).
    h.user().click_at(id, on_q);
    h.user().scroll_at(id, on_q, 1);
    // Q counts in thousandths, so one step of 0.1 takes 30000 to 30100. The frequency, in tenths
    // of a Hz, stays at 1000.0, which shows that the wheel reached only the box under the pointer.
    EXPECT_EQ(h.state().params.notch.q.value(), 30100);
    EXPECT_EQ(h.state().params.notch.frequency.value(), 10000);
}

} // namespace
} // namespace merovane::filter_editor
