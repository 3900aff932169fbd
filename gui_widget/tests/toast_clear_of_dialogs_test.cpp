// Toasts never cover a dialog: in a real window at the smallest size the
// application allows, a toast whose usual place lies under a dialog moves
// past it, and one with no room anywhere waits, its time held, until the
// dialog closes.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/mount.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget {
namespace {

using namespace std::chrono_literals;
using E = ui::Elements<int>;

ToastId id(std::uint8_t n) {
    ToastId i{};
    i[0] = n;
    return i;
}

// A window-filling screen, a dialog `dialog_height` px tall (or none) and
// two toasts, as the main window lays them out.
ui::Element<int> window(std::optional<double> dialog_height) {
    ToastLayerRecord toasts;
    toasts.on_close = [](const ToastId&) { return std::any(0); };
    for (std::uint8_t n = 1; n <= 2; ++n)
        toasts.cards.push_back(
            toast_entry(id(n), "Kestavo-8 connected", std::nullopt, toasts.on_close));
    std::optional<ui::Element<int>> dialog;
    if (dialog_height)
        dialog = E::container(E::text("Preferences"))
                     .width(ui::Length::fixed(450))
                     .height(ui::Length::fixed(*dialog_height))
                     .key("dialog");
    auto screen = E::container(E::space()).width(ui::Length::fill()).height(ui::Length::fill());
    return E::column(
               {E::modal(screen, dialog), placed_widget<ToastLayerCore, int>(toasts).key("toasts")})
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

struct Shown {
    ui::testing::Mount mount{ui::ScreenSize{600, 600}};
    explicit Shown(std::optional<double> dialog_height) {
        mount.show(window(dialog_height));
        mount.advance(1500ms); // the cards have slid in
    }
    PlacedWidget<ToastLayerCore>* toasts() {
        return mount.widget<PlacedWidget<ToastLayerCore>>("toasts");
    }
    QRect dialog() {
        QWidget* d = mount.reconciler().widget_for_key("dialog");
        return d ? QRect(d->mapTo(&mount.window(), QPoint(0, 0)), d->size()) : QRect();
    }
    // The cards as drawn, in window pixels.
    std::vector<QRect> cards() {
        std::vector<QRect> out;
        const auto& s = toasts()->core().state;
        for (std::size_t i = 0; i < s.layouts.size(); ++i)
            if (toast_card_shown(s, i)) {
                const Box& b = s.layouts[i].card;
                out.emplace_back(QPoint(static_cast<int>(b.x), static_cast<int>(b.y)),
                                 QSize(static_cast<int>(b.w), static_cast<int>(b.h)));
            }
        return out;
    }
};

TEST(ToastsClearOfDialogs, AToastMovesPastADialogAndNeverLiesOnIt) {
    // A dialog 400 px tall in a 600 px window: the usual place of the lower
    // card, 60 px above the bottom, is on the dialog's lower edge.
    Shown s(400);
    const QRect dialog = s.dialog();
    ASSERT_EQ(dialog.height(), 400);
    const auto cards = s.cards();
    ASSERT_EQ(cards.size(), 2U) << "both have room: one above the dialog, one below it";
    for (const QRect& c : cards) {
        EXPECT_FALSE(c.intersects(dialog)) << "card at y " << c.y();
        EXPECT_GE(c.y(), 0);
        EXPECT_LE(c.bottom(), 600);
    }
    // A press on a card is the card's: the layer takes it over its cards,
    // though the dialog's backdrop lies beneath.
    ASSERT_TRUE(s.toasts()->layer_open());
    const auto& state = s.toasts()->core().state;
    ASSERT_TRUE(toast_card_shown(state, 0));
    const Box& close = state.layouts[0].close_box;
    s.mount.user().click_at(s.mount.id(), QPoint(static_cast<int>(close.x + close.w / 2),
                                                 static_cast<int>(close.y + close.h / 2)));
    EXPECT_EQ(s.mount.sent<int>().size(), 1U) << "the card's close glyph was pressed";
}

TEST(ToastsClearOfDialogs, WithNoRoomAToastWaitsAndItsTimeRunsOnlyOnceShown) {
    Shown s(560);
    EXPECT_TRUE(s.cards().empty()) << "no card over a dialog that fills the window";
    s.mount.advance(6s);
    EXPECT_TRUE(s.mount.sent<int>().empty()) << "a waiting toast does not time out unseen";
    s.mount.show(window(std::nullopt));
    s.mount.advance(200ms);
    EXPECT_EQ(s.cards().size(), 2U) << "the dialog closed: both show";
    s.mount.advance(3s);
    EXPECT_TRUE(s.mount.sent<int>().empty());
    s.mount.advance(3s);
    EXPECT_EQ(s.mount.sent<int>().size(), 2U) << "their five seconds ran from when they showed";
}

} // namespace
} // namespace gui_widget
