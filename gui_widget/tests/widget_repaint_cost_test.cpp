// What a view that changes little costs our widgets in a shown window: a
// spin box, pick list, overlay button, segmented control, text field, menu
// bar, toast layer, or box or scroll area styled by status, whose new record
// draws as the last one (only its
// handlers, messages or style functions are new, as every view builds them)
// is neither repainted nor measured, yet acts through the new handlers; a
// changed value, a hover and a focus still repaint it.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/menu.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "gui_widget/toast.h"
#include "ui/press_broadcast.h"
#include "ui/reconciler.h"
#include "ui/testing/event_counter.h"
#include "ui/testing/fakes.h"
#include "ui/testing/mount.h"
#include "ui/widget_styles.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <map>

namespace widget_repaint_cost_tests {

namespace {

using ui::testing::EventCounter;

using namespace gui_widget;
using namespace std::chrono_literals;
using E = ui::Elements<int>;

// What one view shows: the spin box's value, the pick list's choice, the
// tag every handler of this view publishes, the overlay button's label, the
// segment chosen and the text field's text.
struct Look {
    std::int64_t gain = 100;
    int choice = 2;
    int tag = 1;
    std::string label = "Options";
    int segment = 0;
    std::string text = "Living room";
};

// An overlay button as views build it: a style function made anew each time.
ui::Element<int> options_button(const Look& l) {
    OverlayButtonRecord r;
    r.label = l.label;
    r.style = [tag = l.tag](const Theme& theme, OverlayButtonStatus status) {
        (void)tag;
        return overlay_button_default_style(theme, status);
    };
    return overlay_button<int>(std::move(r), E::text("inside"));
}

ui::Element<int> segments(const Look& l) {
    ButtonGroupRecord r;
    for (int i = 0; i < 2; ++i)
        r.options.push_back({i == 0 ? "Mute" : "Invert", std::any(l.tag), l.segment == i});
    return placed_widget<ButtonGroupCore, int>(std::move(r));
}

ui::Element<int> field(const Look& l) {
    TextInput r("Name", Value(l.text));
    r.on_input = ui::handler<int, std::string>([tag = l.tag](std::string) { return tag; });
    r.style = [tag = l.tag](const Theme& theme, TextInputStatus status) {
        (void)tag;
        return text_input_default_style(theme, status);
    };
    return text_input<int>(std::move(r));
}

ui::Element<int> menu_bar(const Look& l) {
    MenuRecord r;
    r.entries = {{"File", {{false, "Exit", {}, std::any(l.tag)}}}};
    r.on_toggle = [tag = l.tag](bool) { return std::any(tag); };
    return placed_widget<MenuCore, int>(std::move(r));
}

ui::Element<int> toasts(const Look& l) {
    ToastLayerRecord r;
    r.on_close = [tag = l.tag](const ToastId&) { return std::any(tag); };
    return placed_widget<ToastLayerCore, int>(std::move(r));
}

// A box and a scroll area styled by status, by functions made anew.
ui::Element<int> styled(const Look& l) {
    auto box =
        E::container(E::text("boxed"))
            .style(ui::ContainerStyleFn([tag = l.tag](const ui::Theme&, ui::WidgetStatus status) {
                (void)tag;
                ui::ContainerStyle s;
                s.background = status == ui::WidgetStatus::Hovered ? ui::Color{0.3F, 0.3F, 0.3F, 1}
                                                                   : ui::Color{0.2F, 0.2F, 0.2F, 1};
                return s;
            }));
    auto scrolled = E::scrollable(E::text("scrolled"))
                        .height(ui::Length::fixed(24))
                        .style(ui::ScrollableStyleFn(
                            [tag = l.tag](const ui::Theme& theme, ui::WidgetStatus status) {
                                (void)tag;
                                return ui::default_scrollable(theme, status);
                            }));
    return E::row({std::move(box), std::move(scrolled)}).spacing(8);
}

ui::Element<int> view(const Look& l) {
    ManagedSpinBox box(
        *SpinBoxValue::make(FractionDigits::One, l.gain, -1200, 300, 10),
        ui::handler<int, SpinBoxChange>([tag = l.tag](SpinBoxChange) { return tag; }));
    auto pick = make_pick_list<int>(
        {1, 2, 3}, l.choice, [](int v) { return std::to_string(v); },
        [tag = l.tag](int) { return std::any(tag); });
    pick.on_open = std::any(-l.tag);
    return E::column({menu_bar(l).key("bar"),
                      spin_box<int>(std::move(box)).width(ui::Length::fixed(120)).key("spin"),
                      placed_widget<PickListCore, int>(std::move(pick)).key("pick"),
                      options_button(l).key("menu"), segments(l).key("segments"),
                      field(l).width(ui::Length::fixed(160)).key("field"), styled(l),
                      E::text("below"), toasts(l)})
        .spacing(8);
}

class WidgetRepaintCostTest : public ::testing::Test {
protected:
    void render(const Look& l) { mount.show(view(l)); }
    void show(const Look& l) {
        render(l);
        spin = mount.reconciler().widget_for_key("spin");
        pick = mount.reconciler().widget_for_key("pick");
        menu = mount.reconciler().widget_for_key("menu");
        group = mount.reconciler().widget_for_key("segments");
        text = mount.reconciler().widget_for_key("field");
        ASSERT_NE(spin, nullptr);
        ASSERT_NE(pick, nullptr);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(text, nullptr);
    }
    // The window point `local` of the element with this key.
    QPoint at(const std::string& key, QPoint local) {
        const auto place = mount.user().find(ui::testing::key(key));
        EXPECT_TRUE(place.has_value()) << key << " is not shown";
        return place ? place->at(local) : local;
    }
    // The wheel steps a field the user chose: a click focuses it first.
    void wheel_up_on_spin() {
        mount.user().click_at(mount.id(), at("spin", QPoint(20, 15)));
        mount.user().scroll_at(mount.id(), at("spin", QPoint(20, 15)), 1);
    }
    [[nodiscard]] std::vector<int> sent() const { return mount.sent<int>(); }

    ui::testing::Mount mount{ui::ScreenSize{300, 380}};
    QWidget* spin = nullptr;
    QWidget* pick = nullptr;
    QWidget* menu = nullptr;
    QWidget* group = nullptr;
    QWidget* text = nullptr;
};

TEST_F(WidgetRepaintCostTest, NewHandlersAloneRepaintNothingAndAreTheOnesUsed) {
    show({100, 2, 1});
    EventCounter counter;
    render({100, 2, 2});
    EXPECT_EQ(counter.paints_of(spin), 0);
    EXPECT_EQ(counter.paints_of(pick), 0);
    EXPECT_EQ(counter.paints_of(menu), 0);
    EXPECT_EQ(counter.total_paints(), 0) << "nor anything else of the window";
    EXPECT_EQ(counter.layouts, 0);

    // The records kept are the new ones: their handlers publish.
    wheel_up_on_spin();
    mount.user().click_at(mount.id(), at("pick", QPoint(10, 10)));
    // The box, losing the focus to the list, commits what it shows: also
    // through the new handler.
    EXPECT_EQ(sent(), (std::vector<int>{2, 2, -2}));
    // Closing the list, then the group's second segment: its new message.
    mount.user().key(Qt::Key_Escape);
    const QRect segments = mount.user().find(ui::testing::key("segments"))->rect;
    mount.user().click_at(mount.id(), QPoint(segments.right() - 5, segments.center().y()));
    EXPECT_EQ(sent(), (std::vector<int>{2, 2, -2, 2}));
}

// Each case changes what one widget draws: that one repaints, the other not.
struct Change {
    const char* name;
    Look after;
    bool spin_repaints;
    bool pick_repaints;
    bool menu_repaints = false;
    bool group_repaints = false;
    bool text_repaints = false;
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class ChangedLookTest : public WidgetRepaintCostTest,
                        public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedLookTest, RepaintsOnlyTheWidgetThatLooksOtherwise) {
    const Change& c = GetParam();
    show({100, 2, 1});
    EventCounter counter;
    render(c.after);
    EXPECT_EQ(counter.paints_of(spin) > 0, c.spin_repaints) << counter.paints_of(spin);
    EXPECT_EQ(counter.paints_of(pick) > 0, c.pick_repaints) << counter.paints_of(pick);
    EXPECT_EQ(counter.paints_of(menu) > 0, c.menu_repaints) << counter.paints_of(menu);
    EXPECT_EQ(counter.paints_of(group) > 0, c.group_repaints) << counter.paints_of(group);
    EXPECT_EQ(counter.paints_of(text) > 0, c.text_repaints) << counter.paints_of(text);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedLookTest,
    ::testing::Values(
        Change{"SpinBoxValue", {110, 2, 2}, true, false},
        Change{"PickListChoice", {100, 3, 2}, false, true}, Change{"Both", {-50, 1, 1}, true, true},
        Change{"OverlayButtonLabel", {100, 2, 2, "Settings"}, false, false, true},
        Change{"SegmentChosen", {100, 2, 2, "Options", 1}, false, false, false, true},
        Change{
            "FieldText", {100, 2, 2, "Options", 0, "Kitchen"}, false, false, false, false, true}),
    [](const ::testing::TestParamInfo<Change>& info) { return info.param.name; });

TEST_F(WidgetRepaintCostTest, HoverAndFocusStillRepaint) {
    show({100, 2, 1});
    {
        EventCounter counter;
        mount.user().move_to(mount.id(), at("pick", QPoint(10, 10)));
        mount.advance(20ms); // the hover's shading comes with the next frame
        EXPECT_GE(counter.paints_of(pick), 1) << "the hovered pick list";
    }
    {
        EventCounter counter;
        mount.user().click_at(mount.id(), at("spin", QPoint(10, 15)));
        EXPECT_TRUE(spin->hasFocus());
        EXPECT_GE(counter.paints_of(spin), 1) << "the focused spin box";
    }
}

// A spin box shows what it last published until the next view; the view
// the runtime draws after the message brings the same value (the
// application kept its own), which must show again.
TEST_F(WidgetRepaintCostTest, AValueRefusedByTheApplicationIsShownAgain) {
    show({100, 2, 1});
    mount.user().click_at(mount.id(), at("spin", QPoint(20, 15)));
    ASSERT_TRUE(mount.user().shown(ui::testing::text("10.0")));
    EventCounter counter;
    mount.user().scroll_at(mount.id(), at("spin", QPoint(20, 15)), 1);
    ASSERT_EQ(sent(), std::vector<int>{1});
    EXPECT_GE(counter.paints_of(spin), 1);
    EXPECT_TRUE(mount.user().shown(ui::testing::text("10.0"))) << "the kept value";
    EXPECT_FALSE(mount.user().shown(ui::testing::text("11.0")));
}

// What the refusal's own view repaints. A running program draws that view
// within the event that stepped the box, so only a reconciler the test
// drives itself can tell its paints from the step's.
class HandFilledReconciler : public ::testing::Test {
protected:
    HandFilledReconciler() {
        ui::ReconcilerEnv env;
        env.clock = fakes.clock.get();
        env.text = fakes.text.get();
        env.presses = &presses;
        env.sink = [this](std::any m) { sent.push_back(std::any_cast<int>(m)); };
        reconciler = std::make_unique<ui::Reconciler>(&window, env);
        window.resize(300, 200);
    }
    // The widgets' context lives in the reconciler: hide them while it does.
    ~HandFilledReconciler() override { window.hide(); }

    void render(const Look& l) { reconciler->reconcile(view(l).node(), ui::Scale(1.0)); }
    void show(const Look& l) {
        render(l);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
        spin = reconciler->widget_for_key("spin");
        pick = reconciler->widget_for_key("pick");
        ASSERT_NE(spin, nullptr);
        ASSERT_NE(pick, nullptr);
    }
    static void settle() {
        for (int i = 0; i < 2; ++i) {
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    // The wheel steps a field the user chose: a click focuses it first.
    void wheel_up_on_spin() {
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(20, 15));
        const QPointF at(20, 15);
        QWheelEvent e(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &e);
    }

    ui::testing::FakeServices fakes;
    ui::PressBroadcast presses;
    std::vector<int> sent;
    QWidget window;
    std::unique_ptr<ui::Reconciler> reconciler;
    QWidget* spin = nullptr;
    QWidget* pick = nullptr;
};

// A spin box shows what it last published until the next view; a view that
// brings the same value (the application kept its own) must show that again.
TEST_F(HandFilledReconciler, TheRefusalsViewRepaintsOnlyTheSpinBox) {
    show({100, 2, 1});
    wheel_up_on_spin();
    ASSERT_EQ(sent, std::vector<int>{1});
    settle();
    EventCounter counter;
    render({100, 2, 1});
    settle();
    EXPECT_GE(counter.paints_of(spin), 1);
    EXPECT_EQ(counter.paints_of(pick), 0);
}

} // namespace

} // namespace widget_repaint_cost_tests
