// Elements on a mounted window as a user meets them: a pop-up over the page
// closed by Escape or a press beside it, a zoomed slider pressed along its
// track, a mouse area followed by the pointer, a tooltip after the pointer
// rests, a button drawn by its status, and layouts that show every line of
// their wrapped texts, scroll a tall dialog and move a layer with its
// scrolled anchor.
#include "ui/testing/mount.h"
#include "ui/testing/user.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <variant>

namespace window_elements_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;

struct Pressed {
    int id;
    friend bool operator==(const Pressed&, const Pressed&) = default;
};
struct Volume {
    double value;
    friend bool operator==(const Volume&, const Volume&) = default;
};
using Msg = std::variant<Pressed, Volume>;
using E = ui::Elements<Msg>;

// Where a point of the element with this key lies on the window.
QPoint at(ui::testing::Mount& mount, const std::string& k, QPoint local) {
    const auto place = mount.user().find(key(k));
    EXPECT_TRUE(place.has_value()) << k << " is not shown";
    return place ? place->at(local) : local;
}

// The window's child that holds `w`: a layer, or the page.
QWidget* window_child(QWidget& window, QWidget* w) {
    while (w && w->parentWidget() != &window)
        w = w->parentWidget();
    return w;
}

TEST(WindowElements, APopUpLiesOverThePageAndEscapeOrAPressBesideItDismissesIt) {
    auto view = [](bool open) {
        std::optional<ui::Element<Msg>> menu;
        if (open)
            menu = E::column({E::button("Item").on_press(Pressed{2}).key("item")});
        return E::column({E::overlay(E::button("Open").on_press(Pressed{1}).key("open"), menu,
                                     ui::OverlayPlacement::Below)
                              .on_dismiss(Pressed{0}),
                          E::text("Below the menu")});
    };
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(view(true));
    QWidget* item = mount.reconciler().widget_for_key("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->window(), &mount.window()) << "a pop-up is never a window of its own";
    EXPECT_EQ(mount.core().overlays(mount.id())->size(), 1u);
    QWidget* open = mount.reconciler().widget_for_key("open");
    const QPoint anchor_bottom = open->mapTo(&mount.window(), QPoint(0, open->height()));
    EXPECT_GE(item->mapTo(&mount.window(), QPoint(0, 0)).y(), anchor_bottom.y() - 1);

    // Escape reaches the pop-up first, and so does a press beside it; the
    // view still has it open, so it stays for the second.
    mount.user().key(Qt::Key_Escape);
    mount.user().click_at(mount.id(), QPoint(390, 290));
    EXPECT_EQ(mount.sent<Msg>(), (std::vector<Msg>{Pressed{0}, Pressed{0}}));

    mount.show(view(false));
    EXPECT_EQ(mount.core().overlays(mount.id())->size(), 0u);
    EXPECT_EQ(mount.reconciler().widget_for_key("item"), nullptr);
}

TEST(WindowElements, APressAlongTheZoomedSliderSetsItsValue) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(E::column({E::slider(0, 10, 0)
                              .on_change([](double v) { return Volume{v}; })
                              .width(ui::Length::fixed(100))
                              .key("slider")}),
               ui::Scale(2.0));
    QWidget* slider = mount.reconciler().widget_for_key("slider");
    ASSERT_EQ(slider->width(), 200);
    // The handle is 32 px at 2x: the track runs from 16 to 184.
    mount.user().click_at(mount.id(), at(mount, "slider", QPoint(100, slider->height() / 2)));
    const auto sent = mount.sent<Msg>();
    ASSERT_FALSE(sent.empty());
    ASSERT_TRUE(std::holds_alternative<Volume>(sent.back()));
    EXPECT_EQ(std::get<Volume>(sent.back()).value, 5.0);
}

TEST(WindowElements, AMouseAreaHearsEnterMovePressAndExit) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(E::column({E::mouse_area(E::space(ui::Length::fixed(100), ui::Length::fixed(20)))
                              .on_enter(Pressed{1})
                              .on_exit(Pressed{2})
                              .on_press(Pressed{3})
                              .on_move([](double x, double) { return Volume{x}; })
                              .key("area"),
                          E::text("Elsewhere").key("elsewhere")}),
               ui::Scale(2.0));
    // The pointer comes onto the area, moves over its child (which has no
    // tracking, so the move goes on to the area), presses, and leaves.
    mount.user().move_to(mount.id(), at(mount, "area", QPoint(20, 5)));
    mount.user().move_to(mount.id(), at(mount, "area", QPoint(40, 5)));
    mount.user().click_at(mount.id(), at(mount, "area", QPoint(40, 5)));
    mount.user().move_to(mount.id(), at(mount, "elsewhere", QPoint(5, 5)));
    std::vector<std::string> seen;
    for (const auto& m : mount.sent<Msg>()) {
        if (const auto* p = std::get_if<Pressed>(&m))
            seen.push_back(p->id == 1 ? "enter" : p->id == 2 ? "exit" : "press");
        else if (const auto* v = std::get_if<Volume>(&m))
            seen.push_back("move " + std::to_string(static_cast<int>(v->value)));
    }
    ASSERT_GE(seen.size(), 4u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "move 20"), seen.end())
        << "moves come in logical pixels (40 px at 2x)";
    EXPECT_NE(std::find(seen.begin(), seen.end(), "press"), seen.end());
    EXPECT_EQ(seen.back(), "exit");
}

TEST(WindowElements, ATooltipShowsAfterThePointerRestsAndHidesWhenItLeaves) {
    auto view = [] {
        return E::column({E::tooltip(E::button("Save").key("save"),
                                     E::text("Writes the profile to the unit").key("tip"),
                                     ui::OverlayPlacement::Below, 500),
                          E::text("Elsewhere").key("elsewhere")});
    };
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(view());
    QWidget* tip = mount.reconciler().widget_for_key("tip");
    ASSERT_NE(tip, nullptr);
    QWidget& window = mount.window();
    mount.user().move_to(mount.id(), at(mount, "save", QPoint(5, 5)));
    EXPECT_FALSE(tip->isVisibleTo(&window));
    mount.advance(499ms);
    EXPECT_FALSE(tip->isVisibleTo(&window));
    mount.show(view()); // a new view while waiting keeps the hover state
    mount.advance(2ms);
    EXPECT_TRUE(tip->isVisibleTo(&window)) << "shown once the delay has passed";
    EXPECT_EQ(mount.reconciler().widget_for_key("tip"), tip);
    mount.user().move_to(mount.id(), at(mount, "elsewhere", QPoint(5, 5)));
    EXPECT_FALSE(tip->isVisibleTo(&window)) << "hidden when the pointer leaves";
}

TEST(WindowElements, AButtonIsDrawnByItsStatusFromTheTheme) {
    std::vector<ui::WidgetStatus> asked;
    auto style = [&asked](const ui::Theme& t, ui::WidgetStatus s) {
        asked.push_back(s);
        ui::ButtonStyle b;
        b.background = s == ui::WidgetStatus::Disabled ? ui::Color::rgb8(0, 0, 0) : t.primary;
        return b;
    };
    auto view = [&](bool enabled) {
        auto b = E::button("Apply").style(style).width(ui::Length::fixed(80)).key("apply");
        return E::column({enabled ? b.on_press(Pressed{1}) : b});
    };
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(view(true));
    auto* button = mount.widget<QPushButton>("apply");
    ASSERT_NE(button, nullptr);
    QImage img = button->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(88, 101, 242));
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back(), ui::WidgetStatus::Disabled);
    mount.show(view(false));
    img = button->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(0, 0, 0));
    EXPECT_EQ(asked.back(), ui::WidgetStatus::Disabled);
}

// A scroll area draws nothing of its own: the container behind it shows
// through (Qt fills a scroll area's content with the palette by default).
TEST(WindowElements, AScrollableLetsTheBackgroundBehindItShow) {
    ui::ContainerStyle dark;
    dark.background = ui::Color::rgb8(18, 18, 18);
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(E::container(E::scrollable(E::container(E::text("row")).key("content"))
                                .width(ui::Length::fill())
                                .height(ui::Length::fill()))
                   .width(ui::Length::fixed(200))
                   .height(ui::Length::fixed(200))
                   .style(dark));
    QWidget* content = mount.reconciler().widget_for_key("content");
    ASSERT_NE(content, nullptr);
    const QImage img = mount.window().grab().toImage();
    const QPoint empty =
        content->mapTo(&mount.window(), QPoint(content->width() - 3, content->height() - 3));
    EXPECT_EQ(QColor(img.pixel(empty)), QColor(18, 18, 18));
}

// A wrapped text takes the height of all its lines, so what follows it sits
// below, also inside a fixed-width cell of a row in a scroll area.
TEST(WindowElements, WrappedTextPushesWhatFollowsDown) {
    const std::string long_text = "a label long enough to wrap over several lines in its cell";
    auto row =
        E::row(
            {E::container(E::text(long_text).wrap().key("wrapped")).width(ui::Length::fixed(100)),
             E::container(E::text("value")).width(ui::Length::fill())})
            .spacing(12)
            .width(ui::Length::fill());
    ui::ContainerStyle panel;
    panel.background = ui::Color::rgb8(40, 40, 40);
    panel.radius = 4;
    auto section = E::container(E::column({E::text("Title").size(16).bold(), row}).spacing(12))
                       .width(ui::Length::fill())
                       .padding(ui::Padding::all(16))
                       .style(panel);
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(
        E::container(E::scrollable(E::container(E::column({section, E::text("next").key("next")})
                                                    .spacing(8)
                                                    .width(ui::Length::fill()))
                                       .padding(ui::Padding::all(16))
                                       .width(ui::Length::fill()))
                         .width(ui::Length::fill())
                         .height(ui::Length::fill()))
            .width(ui::Length::fixed(400))
            .height(ui::Length::fixed(90)));
    QWidget* wrapped = mount.reconciler().widget_for_key("wrapped");
    QWidget* next = mount.reconciler().widget_for_key("next");
    ASSERT_TRUE(wrapped && next);
    const QFontMetrics metrics(wrapped->font());
    EXPECT_GT(wrapped->height(), 2 * metrics.height()) << "all its lines";
    const int wrapped_bottom = wrapped->mapTo(&mount.window(), QPoint(0, wrapped->height())).y();
    EXPECT_GE(next->mapTo(&mount.window(), QPoint(0, 0)).y(), wrapped_bottom);
}

const std::string long_text =
    "Incorrect use of these functions can result in data loss. They are primarily intended to be "
    "used in case of emergencies only, for example if power is lost during a firmware update, "
    "leaving the firmware in a corrupted state.";

// Whether a label is tall enough for its text at its own width.
void expect_all_lines_shown(QLabel* l) {
    ASSERT_NE(l, nullptr);
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "width " << l->width();
}

TEST(WindowElements, AWrappedTextInAScrolledColumnShowsAllItsLines) {
    auto col = E::column({E::text("Heading").size(26).key("heading"),
                          E::text(long_text).wrap().width(ui::Length::fill()).key("body"),
                          E::row({E::button("support"), E::text(" for further assistance.")})})
                   .spacing(16)
                   .padding(ui::Padding::all(16))
                   .width(ui::Length::fill());
    ui::testing::Mount mount(ui::ScreenSize{300, 600});
    mount.show(E::column({E::scrollable(col).height(ui::Length::fill())})
                   .width(ui::Length::fill())
                   .height(ui::Length::fill()));
    auto* body = mount.widget<QLabel>("body");
    expect_all_lines_shown(body);
    // The text starts below the heading instead of running under it.
    ASSERT_NE(mount.widget<QLabel>("heading"), nullptr);
    EXPECT_GE(body->y(), mount.widget<QLabel>("heading")->geometry().bottom());
}

TEST(WindowElements, ACardOfFixedWidthIsAsTallAsItsWrappedText) {
    // A dialog narrower than its text's natural width: its height is that
    // of its lines at its own width.
    auto body = E::column({E::text("Reflash Firmware").key("title"),
                           E::text(long_text + "\n\n" + long_text).wrap().key("body"),
                           E::text("Flash in progress.").wrap().key("second")})
                    .spacing(16)
                    .width(ui::Length::fill());
    auto card = E::container(body)
                    .width(ui::Length::fixed(300))
                    .height(ui::Length::shrink())
                    .padding(ui::Padding::all(24))
                    .align_x(ui::Align::Start)
                    .align_y(ui::Align::Start);
    ui::testing::Mount mount(ui::ScreenSize{900, 700});
    mount.show(E::modal(E::text("screen"), card));
    expect_all_lines_shown(mount.widget<QLabel>("body"));
    expect_all_lines_shown(mount.widget<QLabel>("second"));
}

TEST(WindowElements, ADialogTallerThanTheWindowScrollsInsteadOfSqueezing) {
    auto rows = E::column().spacing(4).width(ui::Length::fill());
    for (int i = 0; i < 40; ++i)
        rows.push(E::text("Setting " + std::to_string(i)).wrap().key("row" + std::to_string(i)));
    rows.push(E::button("Reset").on_press(Pressed{1}).key("last"));
    auto card = E::container(rows).width(ui::Length::fixed(300)).padding(ui::Padding::all(24));
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(E::modal(E::text("screen"), card));
    for (int i = 0; i < 40; ++i)
        expect_all_lines_shown(mount.widget<QLabel>("row" + std::to_string(i)));
    auto* last = mount.widget<QPushButton>("last");
    ASSERT_NE(last, nullptr);
    QScrollArea* found = nullptr;
    for (QWidget* p = last; p && !found; p = p->parentWidget())
        found = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(found, nullptr) << "the dialog sits in no scroll area";
    // The user wheels the dialog down to its end.
    const QPoint on_dialog = at(mount, "row0", QPoint(5, 5));
    for (int i = 0;
         i < 40 && found->verticalScrollBar()->value() < found->verticalScrollBar()->maximum(); ++i)
        mount.user().scroll_at(mount.id(), on_dialog, -1);
    const QRect seen(found->viewport()->mapTo(&mount.window(), QPoint(0, 0)),
                     found->viewport()->size());
    const QRect button(last->mapTo(&mount.window(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(seen.contains(button)) << "the last button cannot be scrolled into view";
    ASSERT_TRUE(mount.user().click(key("last")));
    EXPECT_EQ(mount.sent<Msg>(), std::vector<Msg>{Pressed{1}});
}

TEST(WindowElements, ALayerFollowsItsAnchorWhenTheAreaAroundItScrolls) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    mount.show(E::scrollable(
        E::column({E::space(ui::Length::fixed(10), ui::Length::fixed(100)),
                   E::overlay(E::button("Profile").key("anchor"), E::text("Drop-down").key("list"),
                              ui::OverlayPlacement::Below),
                   E::space(ui::Length::fixed(10), ui::Length::fixed(800))})));
    QWidget& window = mount.window();
    QWidget* list = mount.reconciler().widget_for_key("list");
    ASSERT_NE(list, nullptr);
    QWidget* layer = window_child(window, list);
    QWidget* anchor = mount.reconciler().widget_for_key("anchor");
    const int y0 = layer->y();
    EXPECT_EQ(y0, anchor->mapTo(&window, QPoint(0, anchor->height())).y());
    auto* area = window.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // One notch down over the page, beside the pop-up.
    mount.user().scroll_at(mount.id(), QPoint(300, 50), -1);
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the wheel scrolled the page";
    EXPECT_EQ(layer->y(), y0 - scrolled) << "the layer moves with its scrolled anchor";
}

// A text with a word longer than the view and a row wider than it, in a
// scroll area that scrolls only up and down, and in one that scrolls either
// way (the default, as a strip of cards scrolls sideways).
ui::Element<Msg> wide_page(bool vertical) {
    // A rule of equals signs has nowhere a line may break.
    const std::string words = std::string(80, '=') +
                              " stands among shorter words that wrap as a paragraph does at the "
                              "edge of the view";
    auto page =
        E::scrollable(E::column({E::text(words).wrap().width(ui::Length::fill()).key("words"),
                                 E::row({E::space(ui::Length::fixed(600), ui::Length::fixed(20))})})
                          .width(ui::Length::fill())
                          .key("page"));
    if (vertical)
        page = page.vertical();
    return E::container(page.width(ui::Length::fill()).height(ui::Length::fill()).key("area"))
        .width(ui::Length::fixed(300))
        .height(ui::Length::fixed(200));
}

// The texts the label paints, each with its shown rectangle, top to bottom.
std::vector<ui::testing::PaintedText> painted_by(QWidget& window, QWidget* label) {
    std::vector<ui::testing::PaintedText> out;
    for (auto& t : ui::testing::painted_texts(window))
        if (t.widget == label)
            out.push_back(std::move(t));
    return out;
}

TEST(WindowElements, AVerticalScrollableLaysItsContentAtTheViewWidth) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    for (const bool vertical : {true, false, true}) {
        SCOPED_TRACE(vertical ? "up and down only" : "either way");
        mount.show(wide_page(vertical));
        auto* area = mount.widget<QScrollArea>("area");
        QWidget* page = mount.reconciler().widget_for_key("page");
        auto* words = mount.widget<QLabel>("words");
        ASSERT_TRUE(area && page && words);
        QWidget* port = area->viewport();
        ASSERT_TRUE(port->isAncestorOf(page)) << "the content is shown in the area";
        if (!vertical) {
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
            EXPECT_GE(page->width(), 600);
            continue;
        }
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(page->width(), port->width());
        EXPECT_LE(words->width(), port->width());
        // Every line the text paints is shown whole inside the view, the
        // long word broken over lines and the short ones wrapped.
        const QFontMetrics metrics(words->font());
        const int right = port->mapTo(&mount.window(), QPoint(port->width(), 0)).x();
        const auto lines = painted_by(mount.window(), words);
        ASSERT_GE(lines.size(), 3U);
        std::string joined;
        for (const auto& line : lines) {
            EXPECT_LE(line.rect.right(), right) << line.text;
            EXPECT_GE(line.rect.width() + 1,
                      metrics.horizontalAdvance(QString::fromStdString(line.text)))
                << "cut: " << line.text;
            joined += line.text;
        }
        EXPECT_NE(joined.find(std::string(80, '=')), std::string::npos)
            << "the long word whole over its lines: " << joined;
        // The label is tall enough for all its lines: the last is not cut.
        EXPECT_GE(lines.back().rect.height() + 1, metrics.ascent() + metrics.descent());
    }
}

// A strip that scrolls sideways only, in a page that scrolls up and down:
// the vertical wheel over the strip moves the strip, down to the right,
// and at the strip's end goes on to the page.
TEST(WindowElements, TheVerticalWheelScrollsASidewaysStripAndAtItsEndThePage) {
    ui::testing::Mount mount(ui::ScreenSize{400, 300});
    auto strip = E::scrollable(E::row({E::space(ui::Length::fixed(1000), ui::Length::fixed(50))}))
                     .width(ui::Length::fill())
                     .height(ui::Length::fixed(80))
                     .key("strip");
    mount.show(
        E::scrollable(E::column({strip, E::space(ui::Length::fixed(10), ui::Length::fixed(600))}))
            .width(ui::Length::fill())
            .height(ui::Length::fill())
            .key("page"));
    auto* area = mount.widget<QScrollArea>("strip");
    auto* page = mount.widget<QScrollArea>("page");
    ASSERT_TRUE(area && page);
    QScrollBar* sideways = area->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 0);
    const QPoint over = area->viewport()->mapTo(&mount.window(), QPoint(20, 20));
    mount.user().scroll_at(mount.id(), over, -2);
    EXPECT_GT(sideways->value(), 0) << "two notches down move the strip to the right";
    EXPECT_EQ(page->verticalScrollBar()->value(), 0) << "the page stays while the strip moves";
    const int moved = sideways->value();
    mount.user().scroll_at(mount.id(), over, 1);
    EXPECT_LT(sideways->value(), moved) << "a notch up moves it back";
    sideways->setValue(sideways->maximum());
    mount.user().scroll_at(mount.id(), over, -1);
    EXPECT_EQ(sideways->value(), sideways->maximum());
    EXPECT_GT(page->verticalScrollBar()->value(), 0) << "past the strip's end the page scrolls";
}

} // namespace
} // namespace window_elements_tests
