// Toasts take no click meant for a control: over the main window at the
// widths between the smallest window and a first start's, over the
// recovery screen at 600 x 600, and where a toast steps out of a dialog's
// way, a press anywhere on a card but its close glyph reaches what lies
// beneath, and a press on a control under a card is the control's. A toast
// moved out of a dialog's way in a small window at a large zoom lands clear
// of the menu bar, the tabs and the unit bar, and is drawn on the screen as
// a full repaint draws it.
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/toast.h"
#include "ui/testing/screen_check.h"
#include "unit_lookup.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::toast_clicks {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
using ToastLayer = gui_widget::PlacedWidget<gui_widget::ToastLayerCore>;

ToastLayer* toast_layer(QWidget& window) {
    // The adaptor has no meta-object of its own: findChildren cannot tell it.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<ToastLayer*>(w); t && t->layer_open())
            return t;
    return nullptr;
}

// The shown cards, in window pixels, each with its close glyph.
struct ShownCard {
    QRect card;
    QRect glyph;
};
std::vector<ShownCard> shown_cards(QWidget& window) {
    std::vector<ShownCard> out;
    ToastLayer* t = toast_layer(window);
    if (!t)
        return out;
    const auto& state = t->core().state;
    const auto rect = [](const gui_widget::Box& b) {
        return QRectF(b.x, b.y, b.w, b.h).toAlignedRect();
    };
    for (std::size_t i = 0; i < state.layouts.size(); ++i)
        if (gui_widget::toast_card_shown(state, i))
            out.push_back({rect(state.layouts[i].card), rect(state.layouts[i].close_box)});
    return out;
}

// Every point of a 6 px grid over the cards but their glyphs goes to a
// widget beneath the toasts, as Qt routes a press there.
void expect_cards_let_presses_through(QWidget& window) {
    ToastLayer* t = toast_layer(window);
    ASSERT_NE(t, nullptr) << "a toast shows";
    QWidget* layer = t->layer_widget();
    const auto cards = shown_cards(window);
    ASSERT_FALSE(cards.empty());
    int through = 0;
    for (const auto& c : cards)
        for (int y = c.card.top() + 1; y < c.card.bottom(); y += 6)
            for (int x = std::max(1, c.card.left() + 1); x < c.card.right(); x += 6) {
                const QPoint p(x, y);
                if (c.glyph.adjusted(-1, -1, 1, 1).contains(p) || !window.rect().contains(p))
                    continue;
                QWidget* under = window.childAt(p);
                EXPECT_FALSE(under && (under == layer || layer->isAncestorOf(under)))
                    << "the card takes the press at " << x << "," << y;
                ++through;
            }
    EXPECT_GT(through, 0);
}

// Letting presses through must not cut the cards' painting: each card's
// face shows its fill (68, 68, 68) over most of it, text and edges aside.
void expect_cards_painted_whole(QWidget& window) {
    const QImage shown = window.grab().toImage();
    const auto cards = shown_cards(window);
    ASSERT_FALSE(cards.empty());
    for (const auto& c : cards) {
        // Inside the border, above the strip along the bottom.
        const QRect face = c.card.adjusted(3, 3, -3, -8).intersected(shown.rect());
        int filled = 0;
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x)
                filled += shown.pixelColor(x, y) == QColor(68, 68, 68) ? 1 : 0;
        const int area = std::max(1, face.width() * face.height());
        EXPECT_GT(filled * 2, area) << "of the card at " << c.card.x() << "," << c.card.y() << ", "
                                    << filled << " of " << area << " pixels show its fill";
    }
}

// Whether `m` is a press of a profile's save button.
bool is_save(const app::Message& m) {
    namespace nm = screen::normal_mode;
    namespace ed = screen::editor;
    const auto* unit = std::get_if<app::ForDevice>(&m);
    const auto* normal =
        unit && unit->message ? std::get_if<nm::NormalModeMessage>(&unit->message->value) : nullptr;
    const auto* editor = normal ? std::get_if<nm::message::Editor>(normal) : nullptr;
    const auto* edit = editor ? std::get_if<nm::profile_view::Edit>(&editor->message) : nullptr;
    const auto* profile = edit ? std::get_if<ed::profile_edit::Profile>(&edit->edit) : nullptr;
    return profile && std::holds_alternative<ed::settings_edit::Save>(profile->edit);
}

class MainWindowToasts : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen && (screen->size().height() < GetParam().height() ||
                       screen->size().width() < GetParam().width()))
            GTEST_SKIP() << "the test screen is smaller than the window";
    }
};

TEST_P(MainWindowToasts, APressOnAControlUnderTheDemoNoticeIsTheControls) {
    int saves = 0;
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{static_cast<double>(GetParam().width()),
                                   static_cast<double>(GetParam().height())};
    o.real_text_measurer = true;
    o.on_message = [&saves](const app::Message& m) { saves += is_save(m) ? 1 : 0; };
    EmulatedApp app(o);
    ASSERT_TRUE(app.user().click(text("New...")));
    ASSERT_TRUE(app.user().click(text("Kestavo-8")));
    // The notice has slid in and lies at the foot of the window.
    app.run_for(1500ms);
    ASSERT_TRUE(has_toast(app.state(), "Demo Kestavo-8 created"));
    QWidget* window = app.gui().runtime().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);
    expect_cards_let_presses_through(*window);
    expect_cards_painted_whole(*window);
    ASSERT_TRUE(app.user().click(text("Export Profile")));
    EXPECT_EQ(saves, 1) << "the press at the button's place is the button's";
    ASSERT_TRUE(has_toast(app.state(), "Demo Kestavo-8 created")) << "the notice stays";

    // A dialog opened over the editor moves the notice out of its way, over
    // the bars above it: a press there still reaches them.
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Copy Profile...")));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().shown(key("copy-to")));
    if (has_toast(app.state(), "Demo Kestavo-8 created") && !shown_cards(*window).empty())
        expect_cards_let_presses_through(*window);
}

INSTANTIATE_TEST_SUITE_P(Widths, MainWindowToasts,
                         ::testing::Values(QSize(1024, 768), QSize(1280, 800), QSize(1600, 900),
                                           QSize(1883, 849)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

struct MovedCase {
    QSize window;
    double zoom;
};

class MovedToast : public ::testing::TestWithParam<MovedCase> {};

TEST_P(MovedToast, LandsClearOfTheHeadAndFootAndShowsAsDrawn) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{static_cast<double>(GetParam().window.width()),
                                   static_cast<double>(GetParam().window.height())};
    o.zoom = static_cast<float>(GetParam().zoom);
    o.real_text_measurer = true;
    EmulatedApp app(o);
    // The unit's connect notice has slid in.
    const PluggedKestavo8 unit{"00000000000000E5"};
    app.plug(emulated_kestavo8(unit.serial));
    ASSERT_TRUE(app.run_until([&unit](const app::AppState& s) { return unit.ready(s); }));
    app.run_for(1500ms);
    ASSERT_TRUE(has_toast(app.state(), "Kestavo-8 connected"));
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Copy Profile...")));
    app.run_for(1500ms);
    ASSERT_TRUE(app.user().shown(key("copy-to")));
    QWidget* window = app.gui().runtime().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);
    const auto* names = app.gui().core().reconciler(app.state().main_window);
    const auto rect_of = [&](const std::string& k) {
        QWidget* w = names->widget_for_key(k);
        return w && w->isVisible() ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    };
    std::vector<std::pair<std::string, QRect>> kept_clear;
    for (const std::string k : {"normal-mode-menu", "unit-bar", "profile-tab-1", "profile-tab-2",
                                "profile-tab-3", "profile-tab-4"})
        if (const QRect r = rect_of(k); !r.isEmpty())
            kept_clear.emplace_back(k, r);
    ASSERT_GE(kept_clear.size(), 3U) << "the menu bar, the unit bar and a tab show";
    for (const ShownCard& c : shown_cards(*window)) {
        EXPECT_TRUE(window->rect().contains(c.card)) << "the card lies inside the window";
        for (const auto& [k, r] : kept_clear)
            EXPECT_FALSE(c.card.intersects(r))
                << "the card at " << c.card.x() << "," << c.card.y() << " lies over " << k;
    }
    if (const auto d = ui::testing::screen_difference(*window, names))
        ADD_FAILURE() << ui::testing::describe(*d);
}

INSTANTIATE_TEST_SUITE_P(SmallWindows, MovedToast,
                         ::testing::Values(MovedCase{QSize(600, 600), 2.0},
                                           MovedCase{QSize(1024, 768), 3.0}),
                         [](const auto& info) {
                             return std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height()) + "_zoom" +
                                    std::to_string(static_cast<int>(info.param.zoom));
                         });

TEST(RecoveryToasts, TheConnectNoticeLetsAPressOnExportThroughAt600x600) {
    EmulatedAppOptions o;
    o.window_size = ui::ScreenSize{600, 600};
    o.real_text_measurer = true;
    EmulatedApp app(o);
    auto unit = emulated_recovery_kestavo8("00000000000000D6");
    app.plug(unit);
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return !s.devices->recovery_units.empty(); }));
    app.run_for(1500ms);
    ASSERT_TRUE(has_toast(app.state(), "Kestavo-8 connected"));
    QWidget* window = app.gui().runtime().core().window(app.state().main_window);
    ASSERT_NE(window, nullptr);
    // The wheel brings "Export..." up to the foot of the window, by the notice.
    for (int i = 0; i < 20 && !app.user().shown(key("recovery-export")); ++i)
        ASSERT_TRUE(app.user().scroll(key("recovery-page"), -1));
    ASSERT_TRUE(app.user().scroll(key("recovery-page"), -2));
    expect_cards_let_presses_through(*window);
    expect_cards_painted_whole(*window);
    ASSERT_TRUE(app.user().click(key("recovery-export")));
    app.run_for(100ms);
    const auto& units = app.state().devices->recovery_units;
    ASSERT_EQ(units.size(), 1U);
    const auto& modal = units.begin()->second.modal;
    EXPECT_TRUE(modal &&
                std::holds_alternative<screen::recovery_mode::dialog::ExportProfiles>(*modal))
        << "the press opened the dialog";
}

} // namespace
} // namespace merovane::testing::toast_clicks
