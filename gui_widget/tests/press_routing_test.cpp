// Who hears a press, in a real window (offscreen) clicked where the user
// clicks: the top-most thing under the pointer acts and nothing beneath it.
// A dialog's backdrop and its buttons, a menu's list (whose item opens a
// dialog) and the toast cards lie over button groups, a pop-up button, a
// pick list and plain buttons.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/pick_list.h"
#include "gui_widget/placed_widget.h"
#include "ui/subscription.h"
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::press_routing_tests {
namespace {

using namespace std::chrono_literals;

// The id is logged as it stands, so tests compare a plain list of ints with the enumerators below.
struct Action {
    int id;
};
struct Dismiss {
    ToastId id;
};
struct UncapturedEscape {};
using Msg = std::variant<Action, Dismiss, UncapturedEscape>;
using E = ui::Elements<Msg>;

// What the controls send.
enum : int {
    preferences = 1,
    exit_item = 2,
    mute = 10,
    invert = 11,
    eq_filters = 20,
    crossover = 21,
    picked = 30,
    other = 40,
    cancel = 50,
    dialog_dismissed = 51,
};

// The whole of what the program knows. Tests seed it with designated initialisers, which works
// because it stays an aggregate, and read it back after clicks. The two flags and the toasts shape
// the view; actions and escapes are logs that the view ignores.
struct State {
    bool dialog = false;
    bool list_in_dialog = false;
    // Grows by one entry per Action, in arrival order and never cleared, so expectations later in
    // a test list the earlier actions too.
    std::vector<int> actions{};
    std::vector<ToastId> toasts{};
    int escapes = 0;
};

// Writes the first byte and leaves the rest value-initialised, so ids differ exactly when n
// differs.
ToastId toast_id(std::uint8_t n) {
    ToastId i{};
    i[0] = n;
    return i;
}

// Both the record and the placed widget fill the width, so the two segments spread across the
// window and offer large targets beneath the dialog and the menu.
ui::Element<Msg> group(std::string a, int a_id, std::string b, int b_id, std::string key) {
    ButtonGroupRecord r;
    r.options = {{std::move(a), Msg(Action{a_id}), false},
                 {std::move(b), Msg(Action{b_id}), false}};
    r.width = ui::Length::fill();
    return placed_widget<ButtonGroupCore, Msg>(r).width(ui::Length::fill()).key(std::move(key));
}

// The callback drops the chosen number and sends the same id for any option, so an entry of 30 in
// the log means that some option was chosen, not which one.
ui::Element<Msg> pick_list(std::string key) {
    auto r = make_pick_list<int>(
        {1, 2, 3}, 1, [](int v) { return "Profile " + std::to_string(v); },
        [](int) { return std::any(Msg(Action{picked})); });
    return placed_widget<PickListCore, Msg>(r).key(std::move(key));
}

// update logs each Action before acting on it, the subscription turns key presses into messages,
// and view rebuilds the page from State, so opening or closing the dialog is just a flag that the
// next view reads.
ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (auto* a = std::get_if<Action>(&m)) {
            s.actions.push_back(a->id);
            // Both ways of closing are logged as well as acted on, so a stray dismissal shows up
            // as 51 in the log besides the cleared flag.
            if (a->id == cancel || a->id == dialog_dismissed)
                s.dialog = false;
            // As "Exit" asks about unsaved changes: the dialog opens while
            // the button is still down.
            if (a->id == preferences)
                s.dialog = true;
        }
        if (auto* d = std::get_if<Dismiss>(&m))
            std::erase(s.toasts, d->id);
        if (std::holds_alternative<UncapturedEscape>(m))
            ++s.escapes;
        return ui::Task<Msg>();
    };
    p.subscription = [](const State&) {
        return ui::on_key_press<Msg>([](const ui::KeyPress& k, ui::WindowId) -> std::optional<Msg> {
            // Maps Escape alone to a message; other keys yield nullopt and send nothing. The tests
            // rely on this not firing while an open list takes the key, so the counter tells
            // whether Escape got past the widgets.
            if (k.named == ui::NamedKey::Escape)
                return Msg(UncapturedEscape{});
            return std::nullopt;
        });
    };
    p.view = [](const State& s, ui::WindowId) {
        MenuRecord menu;
        menu.entries = {{"File",
                         {{false, "Preferences", {}, Msg(Action{preferences})},
                          MenuItem::make_separator(),
                          {false, "Exit", {}, Msg(Action{exit_item})}}}};
        // The selector sits in the bottom row, so its popup is told to open upwards, where there
        // is room.
        OverlayButtonRecord selector;
        selector.label = "Select Device...";
        selector.popup_side = PopupSide::Above;
        // This id, 41, has no enumerator. No test expects it, so a press that reached the popup's
        // button would spoil the comparison of the logs.
        auto popup = E::button("Kestavo-8").on_press(Action{other + 1});
        ToastLayerRecord toasts;
        toasts.on_close = [](const ToastId& id) { return std::any(Msg(Dismiss{id})); };
        toasts.bottom_offset = 0; // the lower card over the bottom row
        for (const ToastId& id : s.toasts)
            toasts.cards.push_back(toast_entry(id, "Saved", std::nullopt, toasts.on_close));
        // The middle group sits where a centred dialog's button lands.
        auto bottom =
            E::row({E::button("Other")
                        .on_press(Action{other})
                        .width(ui::Length::fill())
                        .height(ui::Length::fill())
                        .key("other"),
                    pick_list("list"), overlay_button<Msg>(selector, popup).key("selector")})
                .height(ui::Length::fixed(66))
                .align_y(ui::Align::End)
                .width(ui::Length::fill());
        // From top to bottom: the menu bar, a group right below it where the opened menu will lie,
        // a container that takes the spare height and centres the second group, and the 66 high
        // bottom row. The overlaps the tests need come from this order, so moving a row can break
        // their preconditions.
        auto content =
            E::column({placed_widget<MenuCore, Msg>(menu).width(ui::Length::fill()).key("menu"),
                       group("Mute", mute, "Invert", invert, "top-group"),
                       E::container(
                           group("EQ Filters", eq_filters, "Crossover", crossover, "middle-group"))
                           .width(ui::Length::fill())
                           .height(ui::Length::fill())
                           .align_y(ui::Align::Center),
                       bottom})
                .width(ui::Length::fill())
                .height(ui::Length::fill());
        // Left empty while the flag is off; the modal is built either way, so the content keeps
        // its place in the tree whether or not a dialog shows.
        std::optional<ui::Element<Msg>> dialog;
        if (s.dialog) {
            auto body = E::column({E::button("Cancel").on_press(Action{cancel}).key("cancel")});
            // Adds a second pick list under its own key, because the page's "list" still exists
            // beneath the dialog.
            if (s.list_in_dialog)
                body.push(pick_list("dialog-list"));
            dialog = E::container(body).padding(ui::Padding::all(20));
        }
        return E::column({E::modal(content, dialog)
                              .on_dismiss(Action{dialog_dismissed})
                              .width(ui::Length::fill())
                              .height(ui::Length::fill()),
                          placed_widget<ToastLayerCore, Msg>(toasts).key("toasts")})
            .width(ui::Length::fill())
            .height(ui::Length::fill());
    };
    return p;
}

// Couples the program with a 500 by 400 window and turns widget keys into window points. Positions
// are read from the current layout, so take them after the window is exposed and while the widget
// in question is still there.
struct Window : ui::testing::ProgramWindow<State, Msg> {
    explicit Window(State s = {}) : ProgramWindow(program(), std::move(s), {500, 400}) {}
    QWidget* widget(const char* key) { return h.core().reconciler(id)->widget_for_key(key); }
    template <class Core>
    PlacedWidget<Core>* core(const char* key) {
        // Yields null if the widget under the key holds another core, so a wrong Core argument
        // shows up as a null pointer.
        return dynamic_cast<PlacedWidget<Core>*>(widget(key));
    }
    // The window point at `local` of the widget under `key`.
    QPoint at(const char* key, QPoint local) { return widget(key)->mapTo(win, local); }
    QPoint centre(const char* key) { return at(key, widget(key)->rect().center()); }
    // The window point over segment `i` of a button group.
    QPoint segment(const char* key, std::size_t i) {
        // Segment boxes are local to the group's widget, hence the mapping in the next step. at()
        // throws for an index past the last segment.
        const Box s = core<ButtonGroupCore>(key)->core().state.segments.at(i);
        return at(key, QPoint(static_cast<int>(s.x + s.w / 2), static_cast<int>(s.y + s.h / 2)));
    }
    // Events go to the window handle, not to a widget, so Qt itself picks the receiver from the
    // point. Sending them straight to a widget would skip the very routing under test. The move
    // comes first so that hover state matches the press, and settling lets the messages and the
    // new view take effect before the caller looks.
    void click(QPoint p) {
        QTest::mouseMove(win->windowHandle(), p);
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, p);
        h.settle();
    }
    void escape() {
        QTest::keyClick(win->windowHandle(), Qt::Key_Escape);
        h.settle();
    }
};

// The five points are worked out before the first click, and each lies over a control that would
// react if the backdrop let the press through.
TEST(PressRouting, AClickOnADialogBackdropReachesNoControlBeneathIt) {
    Window w({.dialog = true});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    for (const QPoint p : {w.segment("top-group", 0), w.segment("middle-group", 1),
                           w.centre("list"), w.centre("selector"), w.centre("other")})
        w.click(p);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(w.h.state().actions.empty())
        << "the first control beneath sent " << w.h.state().actions.front();
    // Opening a list or a popup sends no Action, so the empty log can't prove these two stayed
    // shut; their own state is asked.
    EXPECT_FALSE(w.core<PickListCore>("list")->layer_open());
    auto* selector = dynamic_cast<OverlayButtonWidget*>(w.widget("selector"));
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->state().is_open);
    EXPECT_TRUE(w.h.state().dialog) << "the backdrop does not close the dialog";
}

TEST(PressRouting, ADialogButtonOverAButtonGroupActsAlone) {
    Window w({.dialog = true});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    // Taken before the click, since the button leaves the view once the dialog closes.
    const QPoint on_cancel = w.centre("cancel");
    QWidget* group = w.widget("middle-group");
    // Guards the premise: if a layout change moved the button off the group, the click would no
    // longer test overlapping controls.
    ASSERT_TRUE(QRect(group->mapTo(w.win, QPoint(0, 0)), group->size()).contains(on_cancel))
        << "the dialog's button lies over the group";
    w.click(on_cancel);
    EXPECT_EQ(w.h.state().actions, std::vector<int>{cancel});
    // With the dialog gone the group is reached again.
    w.click(w.segment("middle-group", 1));
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(w.h.state().actions, (std::vector<int>{cancel, crossover}));
}

TEST(PressRouting, AMenuItemOverAButtonGroupActsAlone) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* menu = w.core<MenuCore>("menu");
    // A point near the left end of the bar, on the "File" entry; the assertion that follows
    // confirms that it opened the list.
    w.click(w.at("menu", QPoint(10, 15)));
    ASSERT_TRUE(menu->layer_open());
    // The first item: the group's first segment lies beneath it.
    const Box item = menu->core().state.list.items.at(0);
    // Item boxes are used as window coordinates directly, unlike segment boxes, which need mapping
    // from their widget.
    const QPoint on_item(static_cast<int>(item.x + 10), static_cast<int>(item.y + item.h / 2));
    QWidget* group = w.widget("top-group");
    ASSERT_TRUE(QRect(group->mapTo(w.win, QPoint(0, 0)), group->size()).contains(on_item));
    w.click(on_item);
    // Had the press or the release also reached the group, mute (10) would follow the 1 in the
    // log.
    EXPECT_EQ(w.h.state().actions, std::vector<int>{preferences})
        << "the release on the dialog that opened is no click on the group";
    EXPECT_FALSE(menu->layer_open());
    EXPECT_TRUE(w.h.state().dialog);
}

TEST(PressRouting, AnOpenListClosesOnAPressElsewhereWhichActsWhereItLands) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* list = w.core<PickListCore>("list");
    w.click(w.centre("list"));
    ASSERT_TRUE(list->layer_open());
    w.click(w.segment("middle-group", 0));
    EXPECT_FALSE(list->layer_open());
    // One click does both jobs: it closes the list and is delivered to the segment, with no second
    // click needed.
    EXPECT_EQ(w.h.state().actions, std::vector<int>{eq_filters});

    auto* selector = dynamic_cast<OverlayButtonWidget*>(w.widget("selector"));
    w.click(w.centre("selector"));
    ASSERT_TRUE(selector->state().is_open);
    w.click(w.segment("top-group", 1));
    EXPECT_FALSE(selector->state().is_open);
    // The log still holds the first half's 20, so the second outside click adds just 11.
    EXPECT_EQ(w.h.state().actions, (std::vector<int>{eq_filters, invert}));
}

TEST(PressRouting, EscapeOverAnOpenListClosesOnlyTheList) {
    for (const bool in_dialog : {false, true}) {
        SCOPED_TRACE(in_dialog ? "in a dialog" : "on the page");
        // Each pass gets a fresh window, so the escape count starts from zero both times.
        Window w({.dialog = in_dialog, .list_in_dialog = in_dialog});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        const char* key = in_dialog ? "dialog-list" : "list";
        auto* list = w.core<PickListCore>(key);
        ASSERT_NE(list, nullptr);
        w.click(w.centre(key));
        ASSERT_TRUE(list->layer_open());
        w.escape();
        EXPECT_FALSE(list->layer_open());
        EXPECT_EQ(w.h.state().escapes, 0) << "the window's Escape did not run";
        EXPECT_EQ(w.h.state().dialog, in_dialog) << "the dialog holding the list stays";
        // The list closed, Escape goes on as before.
        w.escape();
        // Both cases must sum to 1. On the page the second Escape reaches the subscription, giving
        // 1 + 0; in a dialog it must not, giving 0 + 1.
        EXPECT_EQ(w.h.state().escapes + (in_dialog ? 1 : 0), 1);
    }
}

TEST(PressRouting, ToastsTakePressesOnlyOnTheirCards) {
    Window w({.toasts = {toast_id(1), toast_id(2)}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* toasts = w.core<ToastLayerCore>("toasts");
    w.h.advance(1s);
    ASSERT_TRUE(toasts->layer_open());
    // Fatal on purpose, as the layouts are indexed by 0 and 1 below.
    ASSERT_EQ(toasts->core().state.layouts.size(), 2U);
    // Left of the lower card, inside the band the toasts cover, over the
    // button "Other"; and in the gap between the cards.
    const Box lower = toasts->core().state.layouts[0].card;
    // Cards stack upwards: the first toast has the lowest card and the second lies above it. With
    // y growing downwards, the gap runs from upper.bottom() to lower.y.
    const Box upper = toasts->core().state.layouts[1].card;
    // Halfway between the window's left edge and the card's, at the card's mid-height.
    const QPoint beside(static_cast<int>(lower.x / 2), static_cast<int>(lower.y + lower.h / 2));
    const QPoint between(static_cast<int>(lower.x + 40),
                         static_cast<int>((upper.bottom() + lower.y) / 2));
    QWidget* band = toasts->layer_widget();
    const QRect band_rect(band->mapTo(w.win, QPoint(0, 0)), band->size());
    // Both points must lie within the band's rectangle, otherwise passing presses through it would
    // prove nothing.
    ASSERT_TRUE(band_rect.contains(beside) && band_rect.contains(between));
    QWidget* button = w.widget("other");
    ASSERT_TRUE(QRect(button->mapTo(w.win, QPoint(0, 0)), button->size()).contains(beside));
    w.click(beside);
    EXPECT_EQ(w.h.state().actions, std::vector<int>{other});
    // Asks Qt which child widget owns the point instead of clicking. The band, anything inside it
    // and its parent are all ruled out.
    QWidget* under = w.win->childAt(between);
    EXPECT_FALSE(under == band || band->isAncestorOf(under) || band->parentWidget() == under)
        << "the gap between the cards belongs to what lies beneath";
    // A card itself still takes its press: its close glyph closes it.
    const Box glyph = toasts->core().state.layouts[1].close_box;
    w.click(QPoint(static_cast<int>(glyph.x + 3), static_cast<int>(glyph.y + 3)));
    // Layout 1 belongs to toast 2, so its Dismiss erases that id and leaves toast 1.
    EXPECT_EQ(w.h.state().toasts, std::vector<ToastId>{toast_id(1)});
}

} // namespace
} // namespace gui_widget::press_routing_tests
