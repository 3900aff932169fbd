// The EQ pane's card list in the real filter-editor window: a filter added
// from the new-filter card is scrolled into view, a filter switched off is
// switched on again by a click on its switch under the card's dimming, and
// a list of the most filters a file brings has widgets for the cards in view
// alone, yet scrolls to its last card, which acts as any other, and Tab
// walks on from card to card, wherever the wheel scrolled the list. A card
// far down the list shows its row's values after a step and after a file
// brought in over it.
#include "../emulated/peaks_file.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/response_calculations.h"
#include "gui_widget/spin_box_widget.h"
#include "ui/testing/user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    a.dispatch(dv::to_unit(demo, std::move(m)));
}

void new_filter(EmulatedApp& a, fe::NewFilterMessage m) {
    const auto slot = dsp_protocol::ProfileId::iter()[0];
    send(a, nm::NormalModeMessage(nm::message::Editor{nm::profile_view::Edit{
                slot, ed::profile_edit::Output{0, ed::field_edit::EqFilters{
                                                      fe::eq_filters::NewFilter{std::move(m)}}}}}));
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
    // Imports a Room EQ file of `rows` peaks as a user does: "Import...",
    // the file chosen, read on the pool.
    bool import_peaks(std::size_t rows) {
        const auto file = peaks_file("merovane_card_list", rows);
        return app.user().click(ui::testing::text("Import...", window)) &&
               app.gui().complete<ui::effect::PickFile>(
                   std::optional<std::filesystem::path>(file)) &&
               app.perform_effect<fe::ReadEqFilterFile>();
    }
    const fe::EqFiltersEditor& eq_filters() {
        const auto* unit = nm::device_map_get(app.state().devices->units, demo);
        const auto& slot = std::get<nm::slot::Loaded>(unit->profiles.at(unit->profiles.shown_slot));
        return slot.editor.outputs.at(0).eq_filters;
    }
    // The cards that have widgets.
    std::vector<std::size_t> realised(std::size_t rows) {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < rows; ++i)
            if (keyed(fe::eq_card_key(i)))
                out.push_back(i);
        return out;
    }
    // The card whose widgets hold the focus, or none.
    std::optional<std::size_t> focused_card(std::size_t rows) {
        QWidget* focus = QApplication::focusWidget();
        for (std::size_t i = 0; i < rows && focus; ++i)
            if (QWidget* card = keyed(fe::eq_card_key(i)); card && card->isAncestorOf(focus))
                return i;
        return std::nullopt;
    }
    // Whether `w` lies wholly inside the list's visible part.
    bool shown_in_list(QWidget* w) {
        auto* area = qobject_cast<QScrollArea*>(keyed("eq_filters_scrollable"));
        return area && w &&
               area->viewport()->rect().contains(
                   QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
    }
    // The card's face, inside its border below its last control, as the
    // screen shows it.
    QColor face_of(std::size_t index) {
        QWidget* card = keyed(fe::eq_card_key(index));
        QWidget* win = app.gui().core().window(window);
        if (!card || !win)
            return QColor();
        const QPoint at = card->mapTo(win, QPoint(6, card->height() - 6));
        const QImage shown = win->screen()->grabWindow(win->winId()).toImage();
        return shown.pixelColor(at * shown.devicePixelRatio());
    }
    QPoint centre_of(QWidget* w) {
        return w->mapTo(app.gui().core().window(window), w->rect().center());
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

constexpr std::size_t most_rows = 288;

// The first switch (a checkable button) inside `card`.
QAbstractButton* switch_of(QWidget* card) {
    for (auto* b : card->findChildren<QAbstractButton*>())
        if (b->isCheckable())
            return b;
    return nullptr;
}

TEST(EqCardList, TheMostFiltersAFileBringsRealiseTheCardsInViewAndScrollToTheLast) {
    EqPane pane;
    ASSERT_TRUE(pane.import_peaks(most_rows));
    ASSERT_EQ(pane.eq_filters().rows.size(), most_rows);
    auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
    ASSERT_NE(area, nullptr);
    const auto first = pane.realised(most_rows);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0U);
    EXPECT_LE(first.size(), 12U) << "a 1024 px window shows three cards";
    // The cards show the window's dark face through them, as a short list's do.
    const QColor face = pane.face_of(0);
    ASSERT_TRUE(face.isValid());
    EXPECT_LT(face.lightness(), 80) << face.name().toStdString();
    // The bar spans every card: its range and the view cover all of them.
    QScrollBar* bar = area->horizontalScrollBar();
    const int stride = pane.keyed(fe::eq_card_key(1))->x() - pane.keyed(fe::eq_card_key(0))->x();
    ASSERT_GT(stride, 0);
    EXPECT_GE(bar->maximum() + area->viewport()->width(), static_cast<int>(most_rows - 1) * stride);

    // The user drags the bar's scroller to the far right.
    const QPoint bar_left = pane.centre_of(bar) - QPoint(bar->width() / 2 - 2, 0);
    const QPoint bar_right = pane.centre_of(bar) + QPoint(bar->width() / 2 + 20, 0);
    pane.app.user().press_at(pane.window, bar_left);
    pane.app.user().move_to(pane.window, bar_right);
    pane.app.user().release_at(pane.window, bar_right);
    ASSERT_EQ(bar->value(), bar->maximum());
    const auto last = pane.realised(most_rows);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back(), most_rows - 1);
    EXPECT_LE(last.size(), 12U);
    EXPECT_TRUE(pane.in_view(most_rows - 1));
    EXPECT_EQ(pane.face_of(most_rows - 1).name().toStdString(), face.name().toStdString())
        << "cards realised by scrolling paint alike";

    // Its switch turns the last filter off, as on any card.
    QAbstractButton* toggle = switch_of(pane.keyed(fe::eq_card_key(most_rows - 1)));
    ASSERT_NE(toggle, nullptr);
    pane.app.user().click_at(pane.window, pane.centre_of(toggle));
    EXPECT_FALSE(pane.eq_filters().rows.at(most_rows - 1).enabled);
    EXPECT_TRUE(pane.eq_filters().rows.at(most_rows - 2).enabled);
}

TEST(EqCardList, TabWalksOnFromCardToCardPastTheOnesRealisedAtFirst) {
    EqPane pane;
    ASSERT_TRUE(pane.import_peaks(most_rows));
    const auto first = pane.realised(most_rows);
    ASSERT_FALSE(first.empty());
    // The user clicks into the first card's first field, then presses Tab on.
    QWidget* field = nullptr;
    for (QWidget* w : pane.keyed(fe::eq_card_key(0))->findChildren<QWidget*>())
        if (!field && w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            field = w;
    ASSERT_NE(field, nullptr);
    pane.app.user().click_at(pane.window, pane.centre_of(field));
    ASSERT_EQ(pane.focused_card(most_rows), 0U);
    const std::size_t beyond = first.back() + 1;
    std::size_t reached = 0;
    for (int presses = 0; presses < 400 && reached < beyond; ++presses) {
        pane.app.user().key(Qt::Key_Tab);
        const auto card = pane.focused_card(most_rows);
        ASSERT_TRUE(card.has_value()) << "Tab left the cards after card " << reached;
        ASSERT_GE(*card, reached) << "Tab went back";
        ASSERT_LE(*card, reached + 1) << "Tab skipped a card";
        reached = *card;
        EXPECT_TRUE(pane.shown_in_list(QApplication::focusWidget()))
            << "the focused control of card " << reached << " is scrolled into view";
    }
    EXPECT_EQ(reached, beyond);
}

// The gain field of card `index`: the shown spin box beside its
// "Gain (dB):" label.
QWidget* gain_field(EqPane& pane, std::size_t index) {
    QWidget* card = pane.keyed(fe::eq_card_key(index));
    QWidget* win = pane.app.gui().core().window(pane.window);
    if (!card || !win)
        return nullptr;
    const QRect card_rect(card->mapTo(win, QPoint(0, 0)), card->size());
    std::optional<QRect> label;
    for (const auto& t : ui::testing::painted_texts(*win))
        if (t.text == "Gain (dB):" && card_rect.contains(t.rect.center()))
            label = t.rect;
    if (!label)
        return nullptr;
    for (QWidget* w : card->findChildren<QWidget*>())
        if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w) &&
            std::abs(pane.centre_of(w).y() - label->center().y()) < w->height() / 2)
            return w;
    return nullptr;
}

// The text card `index`'s gain field shows on the screen, or "" when the
// card is not shown.
std::string shown_gain(EqPane& pane, std::size_t index) {
    QWidget* field = gain_field(pane, index);
    QWidget* win = pane.app.gui().core().window(pane.window);
    if (!field || !win)
        return "";
    const QRect at(field->mapTo(win, QPoint(0, 0)), field->size());
    // The number, not the field's step arrows.
    for (const auto& t : ui::testing::painted_texts(*win))
        if (at.contains(t.rect.center()) && !t.text.empty() &&
            std::string_view("-.0123456789").find(t.text.front()) != std::string_view::npos)
            return t.text;
    return "";
}

// A wheel notch on a card's gain changes what that card shows alone, and
// every card shows its own value however far the list scrolled away from it
// and back: the cards out of view are built from the filters as they are
// when they come into view.
TEST(EqCardList, AGainSteppedOnOneCardShowsThereAfterScrollingAwayAndBack) {
    EqPane pane;
    ASSERT_TRUE(pane.import_peaks(most_rows));
    auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->horizontalScrollBar();
    const auto drag_bar_to = [&](bool right) {
        const int half = bar->width() / 2;
        const QPoint from = pane.centre_of(bar) + QPoint(right ? -half + 2 : half - 2, 0);
        const QPoint to = pane.centre_of(bar) + QPoint(right ? half + 20 : -half - 20, 0);
        pane.app.user().press_at(pane.window, from);
        pane.app.user().move_to(pane.window, to);
        pane.app.user().release_at(pane.window, to);
    };
    const auto step_gain = [&](std::size_t index, int notches) {
        QWidget* field = gain_field(pane, index);
        ASSERT_NE(field, nullptr) << "card " << index << " shows its gain field";
        pane.app.user().click_at(pane.window, pane.centre_of(field));
        pane.app.user().scroll_at(pane.window, pane.centre_of(field), notches);
    };
    constexpr std::size_t last = most_rows - 1;
    ASSERT_EQ(shown_gain(pane, 0), "1.0");
    ASSERT_EQ(shown_gain(pane, 1), "1.0");

    step_gain(0, 1);
    EXPECT_EQ(shown_gain(pane, 0), "1.1");
    EXPECT_EQ(shown_gain(pane, 1), "1.0") << "the card beside keeps its value";

    drag_bar_to(true);
    ASSERT_EQ(bar->value(), bar->maximum());
    ASSERT_FALSE(pane.keyed(fe::eq_card_key(0))) << "the first card has no widgets any more";
    EXPECT_EQ(shown_gain(pane, last), "1.0");
    step_gain(last, -2);
    EXPECT_EQ(shown_gain(pane, last), "0.8");
    EXPECT_EQ(shown_gain(pane, last - 1), "1.0");

    drag_bar_to(false);
    ASSERT_EQ(bar->value(), 0);
    ASSERT_FALSE(pane.keyed(fe::eq_card_key(last))) << "the last card has no widgets any more";
    EXPECT_EQ(shown_gain(pane, 0), "1.1") << "the first card comes back with its step";
    EXPECT_EQ(shown_gain(pane, 1), "1.0");

    drag_bar_to(true);
    EXPECT_EQ(shown_gain(pane, last), "0.8") << "the last card comes back with its steps";
    EXPECT_EQ(pane.eq_filters().rows.at(0).params.peq.gain.value(), 11);
    EXPECT_EQ(pane.eq_filters().rows.at(last).params.peq.gain.value(), 8);
}

TEST(EqCardList, TheLastCardShowsTheRowsOfAFileImportedOverItsStep) {
    EqPane pane;
    ASSERT_TRUE(pane.import_peaks(most_rows));
    auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->horizontalScrollBar();
    const auto drag_bar_right = [&] {
        const int half = bar->width() / 2;
        const QPoint from = pane.centre_of(bar) + QPoint(-half + 2, 0);
        const QPoint to = pane.centre_of(bar) + QPoint(half + 20, 0);
        pane.app.user().press_at(pane.window, from);
        pane.app.user().move_to(pane.window, to);
        pane.app.user().release_at(pane.window, to);
    };
    constexpr std::size_t last = most_rows - 1;
    drag_bar_right();
    ASSERT_EQ(bar->value(), bar->maximum());
    QWidget* field = gain_field(pane, last);
    ASSERT_NE(field, nullptr);
    pane.app.user().click_at(pane.window, pane.centre_of(field));
    pane.app.user().scroll_at(pane.window, pane.centre_of(field), -2);
    ASSERT_EQ(shown_gain(pane, last), "0.8");

    // The same file again: every row as it came, the stepped one too.
    ASSERT_TRUE(pane.import_peaks(most_rows));
    ASSERT_EQ(pane.eq_filters().rows.at(last).params.peq.gain.value(), 10);
    if (bar->value() != bar->maximum())
        drag_bar_right();
    EXPECT_EQ(shown_gain(pane, last), "1.0");
    EXPECT_EQ(shown_gain(pane, last - 1), "1.0");
}

// The wheel scrolls the list under a still pointer: the card now under the
// pointer is the hovered filter whose trace the chart emphasises, not the
// one the pointer rested on before.
TEST(EqCardList, TheHoveredFilterFollowsThePointerAsTheWheelScrollsTheCards) {
    EqPane pane;
    constexpr std::size_t rows = 40;
    ASSERT_TRUE(pane.import_peaks(rows));
    auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
    ASSERT_NE(area, nullptr);
    QWidget* win = pane.app.gui().core().window(pane.window);
    QWidget* first = pane.keyed(fe::eq_card_key(0));
    ASSERT_NE(first, nullptr);
    // The top edge of the first card, clear of its controls.
    const QPoint rest = first->mapTo(win, QPoint(first->width() / 2, 6));
    pane.app.user().move_to(pane.window, rest);
    ASSERT_EQ(pane.eq_filters().hovered, fe::HoveredFilter::at_row(0));
    for (const int notches : {-3, -7, 4}) {
        SCOPED_TRACE(notches);
        pane.app.user().scroll_at(pane.window, rest, notches);
        std::optional<std::size_t> under;
        for (std::size_t i = 0; i < rows; ++i)
            if (QWidget* card = pane.keyed(fe::eq_card_key(i));
                card && QRect(card->mapTo(win, QPoint(0, 0)), card->size()).contains(rest))
                under = i;
        // Between two cards, none.
        EXPECT_EQ(pane.eq_filters().hovered,
                  under ? fe::HoveredFilter::at_row(*under) : fe::HoveredFilter::none());
        EXPECT_NE(under, std::optional<std::size_t>(0)) << "the first card has left the pointer";
    }
}

// A card's fields in the order they read: top to bottom, left to right.
std::vector<QWidget*> fields_of(QWidget* card) {
    std::vector<QWidget*> out;
    for (QWidget* w : card->findChildren<QWidget*>())
        if (w->isVisible() && dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            out.push_back(w);
    const auto place = [card](QWidget* w) {
        const QPoint at = w->mapTo(card, QPoint(0, 0));
        return std::pair(at.y(), at.x());
    };
    std::sort(out.begin(), out.end(), [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
    return out;
}

// Tab and Shift+Tab between the first two cards once the wheel has scrolled
// them far out of view (and their widgets away): from the first card's last
// field to the second card's first stop, and back.
TEST(EqCardList, TabAfterTheWheelGoesToTheCardBesideTheFocusedOne) {
    struct Case {
        const char* name;
        bool forward_first; // Tab first (from card 1's Q), else Shift+Tab (from card 2)
    };
    for (const Case c : {Case{"Tab", true}, Case{"Shift+Tab", false}}) {
        SCOPED_TRACE(c.name);
        EqPane pane;
        ASSERT_TRUE(pane.import_peaks(most_rows));
        const auto fields = fields_of(pane.keyed(fe::eq_card_key(0)));
        ASSERT_FALSE(fields.empty());
        QWidget* q = fields.back();
        pane.app.user().click_at(pane.window, pane.centre_of(q));
        ASSERT_TRUE(q->hasFocus());
        if (!c.forward_first) {
            pane.app.user().key(Qt::Key_Tab);
            ASSERT_EQ(pane.focused_card(most_rows), 1U);
        }
        QWidget* from = QApplication::focusWidget();
        auto* area = qobject_cast<QScrollArea*>(pane.keyed("eq_filters_scrollable"));
        ASSERT_NE(area, nullptr);
        // The wheel over the top edge of the cards, clear of every field.
        const QPoint over_cards =
            area->mapTo(pane.app.gui().core().window(pane.window), QPoint(area->width() / 2, 6));
        pane.app.user().scroll_at(pane.window, over_cards, -40);
        ASSERT_GE(area->horizontalScrollBar()->value(), 2000);
        ASSERT_EQ(QApplication::focusWidget(), from) << "the wheel left the focus where it was";
        ASSERT_FALSE(pane.keyed(fe::eq_card_key(c.forward_first ? 1 : 0)))
            << "the card beside has no widgets any more";

        pane.app.user().key(c.forward_first ? Qt::Key_Tab : Qt::Key_Backtab,
                            c.forward_first ? Qt::NoModifier : Qt::ShiftModifier);
        const std::size_t beside = c.forward_first ? 1 : 0;
        ASSERT_EQ(pane.focused_card(most_rows), beside);
        QWidget* reached = QApplication::focusWidget();
        EXPECT_TRUE(pane.shown_in_list(reached)) << "the card given the focus is in view";
        if (c.forward_first) {
            const QAbstractButton* toggle = switch_of(pane.keyed(fe::eq_card_key(1)));
            EXPECT_EQ(reached, toggle) << "the second card's first stop, its switch";
        } else {
            EXPECT_EQ(fields_of(pane.keyed(fe::eq_card_key(0))).back(), reached)
                << "the first card's last stop, its Q";
        }
        // And straight back the other way.
        pane.app.user().key(c.forward_first ? Qt::Key_Backtab : Qt::Key_Tab,
                            c.forward_first ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(pane.focused_card(most_rows), beside == 1 ? 0U : 1U);
        EXPECT_TRUE(pane.shown_in_list(QApplication::focusWidget()));
    }
}

} // namespace
} // namespace merovane::testing
