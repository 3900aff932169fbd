/*
 * Runs small UI programs through a harness to check window life, keyboard routing and rendering.
 * In the first program events become messages, update changes the state or returns a window effect
 * as a task, and view, title and scale are functions of that state. The tests drive it with
 * dispatched messages or real Qt events, and call settle after Qt input before reading the
 * outcome. The second program ignores its messages and exists to be drawn, grabbed to an image and
 * sampled by pixel.
 */
#include "ui/runtime.h"
#include "ui/testing/harness.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace window_tests {

namespace {

using ui::testing::Harness;

// Windows: opened and closed by effects only; a close request is a message.

struct OpenEditor {};
// Carries the window along with the event, since two windows can be open and update must close or
// forget the right one.
struct WindowChanged {
    ui::WindowId window;
    ui::WindowEvent event;
};
// Brings back the id that the OpenWindow effect produced; until update handles it, the state has
// no editor.
struct Opened {
    ui::WindowId window;
};
enum class Shortcut : std::uint8_t { ZoomIn, ZoomOut, Escape };
struct ShortcutPressed {
    Shortcut action;
    ui::WindowId window;
};
struct Edited {
    std::string text;
};
using WinMsg = std::variant<OpenEditor, WindowChanged, Opened, ShortcutPressed, Edited>;

// The editor is empty while none is known to be open. The events and edits lists keep arrival
// order, so a test can check the sequence and not just the end result.
struct WinState {
    std::optional<ui::WindowId> editor;
    std::vector<std::string> events;
    double zoom = 1.0;
    std::string text;
    std::vector<std::string> edits;
};

// Events other than a close request or a close give an empty string, which update leaves out of
// the log. Resizes or focus changes therefore cannot disturb a test's exact comparison of events.
std::string describe(const ui::WindowEvent& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, ui::window_event::CloseRequested>)
                return "close requested";
            else if constexpr (std::is_same_v<V, ui::window_event::Closed>)
                return "closed";
            else
                return "";
        },
        e);
}

// An edit field as the application's own widgets are written: it holds no
// text of its own and publishes the record's text plus the typed key, so a
// second key handled against a stale record would lose the first.
struct AppendRecord {
    std::string text;
    ui::Handler<std::string> on_edit;
};
// A key press publishes a message and leaves the record untouched. The new text comes back through
// set_record once update has stored it and a new view is applied, so the state is the sole owner
// of the text.
class AppendField final : public QWidget, public ui::CustomWidget {
public:
    using Record = AppendRecord;
    explicit AppendField(std::shared_ptr<ui::WidgetContext> ctx) : ctx_(std::move(ctx)) {
        setFocusPolicy(Qt::StrongFocus);
    }
    // The any must hold exactly an AppendRecord; another type makes any_cast throw
    // std::bad_any_cast.
    void set_record(const std::any& r) override { record_ = std::any_cast<const AppendRecord&>(r); }
    [[nodiscard]] QSize sizeHint() const override { return {120, 24}; }

protected:
    // Takes the letters it types and lets every other key go on.
    void keyPressEvent(QKeyEvent* e) override {
        // The empty check must come first, as keys such as Shift carry no text and at(0) needs a
        // character. Ctrl combinations are left to the shortcuts, as are Escape and other
        // non-letters, through ignore().
        if (!e->text().isEmpty() && e->text().at(0).isLetter() &&
            !e->modifiers().testFlag(Qt::ControlModifier))
            ctx_->publish(record_.on_edit(record_.text + e->text().toStdString()));
        else
            e->ignore();
    }

private:
    std::shared_ptr<ui::WidgetContext> ctx_;
    AppendRecord record_;
};

ui::Program<WinState, WinMsg> win_program() {
    using T = ui::Task<WinMsg>;
    ui::Program<WinState, WinMsg> p;
    p.update = [](WinState& s, WinMsg m) -> T {
        // A message holds one alternative, so at most one of the blocks below applies. Those that
        // need no effect fall through to the empty task at the end.
        if (std::holds_alternative<OpenEditor>(m)) {
            ui::WindowSettings ws;
            ws.size = {500, 400};
            ws.min_size = {300, 200};
            // The window's id is not known yet here. It arrives later as an Opened message, which
            // stores it.
            return T::perform(ui::effect::OpenWindow{ws},
                              [](ui::WindowId id) { return Opened{id}; });
        }
        if (auto* o = std::get_if<Opened>(&m))
            s.editor = o->window;
        if (auto* c = std::get_if<WindowChanged>(&m)) {
            const std::string d = describe(c->event);
            if (!d.empty())
                s.events.push_back(d);
            // Closing takes two rounds: the request is answered with the effect, and the editor id
            // stays set until the Closed event comes back.
            if (std::holds_alternative<ui::window_event::CloseRequested>(c->event))
                return T::fire(ui::effect::CloseWindow{c->window});
            // The id is compared so that closing another window leaves the editor recorded.
            if (std::holds_alternative<ui::window_event::Closed>(c->event) && s.editor == c->window)
                s.editor.reset();
        }
        if (auto* sc = std::get_if<ShortcutPressed>(&m)) {
            if (sc->action == Shortcut::ZoomIn)
                s.zoom += 0.5;
            // An empty optional never equals an id, so Escape does nothing when no editor is open
            // or when it was pressed in another window.
            if (sc->action == Shortcut::Escape && s.editor == sc->window)
                return T::fire(ui::effect::CloseWindow{sc->window});
        }
        if (auto* e = std::get_if<Edited>(&m)) {
            s.text = e->text;
            s.edits.push_back(e->text);
        }
        return T();
    };
    // The window id is unused: the main window and the editor show the same label and field, both
    // fed from the one text in the state.
    p.view = [](const WinState& s, ui::WindowId) {
        using E = ui::Elements<WinMsg>;
        return E::column(
                   {E::text("Volume").key("label"),
                    E::custom<AppendField>(
                        AppendRecord{s.text, ui::handler<WinMsg, std::string>([](std::string t) {
                                         return Edited{std::move(t)};
                                     })})
                        .key("field")})
            .padding(ui::Padding::all(8));
    };
    // Before Opened has been handled no id matches, so a new editor is titled like the main window
    // until then.
    p.title = [](const WinState& s, ui::WindowId w) {
        return s.editor == w ? std::string("Filter editor") : std::string("Merovane");
    };
    // One zoom serves all windows. It starts at 1.0 and a zoom-in adds 0.5.
    p.scale_factor = [](const WinState& s, ui::WindowId) { return s.zoom; };
    p.subscription = [](const WinState&) {
        return ui::Subscription<WinMsg>::batch({
            ui::on_window_event<WinMsg>([](ui::WindowId w, const ui::WindowEvent& e) {
                return std::optional<WinMsg>(WindowChanged{w, e});
            }),
            ui::on_key_press<WinMsg>(
                [](const ui::KeyPress& k, ui::WindowId w) -> std::optional<WinMsg> {
                    if (k.named == ui::NamedKey::Escape)
                        return ShortcutPressed{Shortcut::Escape, w};
                    // Both characters are accepted because on many layouts plus is the shifted
                    // equals key.
                    if (k.modifiers.ctrl && (k.text == "=" || k.text == "+"))
                        return ShortcutPressed{Shortcut::ZoomIn, w};
                    return std::nullopt;
                }),
        });
    };
    return p;
}

TEST(Windows, AWindowNeverClosesByItselfAndCloseRequestsArriveAsMessages) {
    Harness<WinState, WinMsg> h(win_program(), {});
    h.dispatch(OpenEditor{});
    ASSERT_TRUE(h.state().editor);
    const ui::WindowId id = *h.state().editor;
    QWidget* w = h.core().window(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Filter editor");
    EXPECT_EQ(QGuiApplication::applicationName(), "Merovane");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "Merovane");

    // The window system's close button: the window stays until the
    // application's CloseWindow effect, then Closed follows.
    EXPECT_FALSE(w->close());
    // close() has returned false and the same widget is still registered: the request has not yet
    // been carried out.
    EXPECT_EQ(h.core().window(id), w);
    EXPECT_TRUE(w->isVisible());
    // Settling lets the request, the CloseWindow effect and the Closed event run through update in
    // turn, which gives the two log entries below.
    h.settle();
    EXPECT_EQ(h.core().window(id), nullptr);
    EXPECT_EQ(h.state().events, (std::vector<std::string>{"close requested", "closed"}));
    EXPECT_FALSE(h.state().editor);
}

TEST(Windows, ShortcutsNoWidgetTookReachTheApplicationAndZoomKeepsTheWidgets) {
    Harness<WinState, WinMsg> h(win_program(), {});
    const ui::WindowId main = h.open_window();
    QWidget* w = h.core().window(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QWidget* label = h.core().reconciler(main)->widget_for_key("label");
    ASSERT_EQ(label->font().pixelSize(), 15);

    // The key goes to the native window, not to a widget, so it takes the route of real input and
    // reaches the application because no widget accepts it.
    QTest::keyClick(w->windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    h.settle();
    EXPECT_DOUBLE_EQ(h.state().zoom, 1.5);
    EXPECT_EQ(h.core().reconciler(main)->widget_for_key("label"), label);
    EXPECT_EQ(label->font().pixelSize(), 23); // 15 x 1.5, rounded
    // Zooming restyles the existing widgets. Recreating them would lose focus and other widget
    // state, and would also break the pointer comparison above.
    EXPECT_EQ(h.core().reconciler(main)->stats().created, 0u);

    // Escape in the editor window asks the application, which closes it.
    h.dispatch(OpenEditor{});
    const ui::WindowId editor = *h.state().editor;
    QWidget* ew = h.core().window(editor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ew));
    QTest::keyClick(ew->windowHandle(), Qt::Key_Escape);
    h.settle();
    EXPECT_EQ(h.core().window(editor), nullptr);
    EXPECT_NE(h.core().window(main), nullptr) << "Escape in the main window is the app's to ignore";
}

TEST(Windows, EveryKeystrokeIsHandledAgainstAFreshView) {
    Harness<WinState, WinMsg> h(win_program(), {});
    const ui::WindowId main = h.open_window();
    QWidget* w = h.core().window(main);
    w->activateWindow();
    // The window must be active before setFocus, or the field would not yet hold the keyboard
    // focus that routes the keys to it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QWidget* field = h.core().reconciler(main)->widget_for_key("field");
    field->setFocus();
    // Three keys delivered back to back, with no event loop turn between
    // (QTest would process events after each).
    for (char c : std::string("abc")) {
        // Qt numbers its letter keys in alphabetical order, so 'c' gives Key_A + 2, which is
        // Key_C. The lower-case letter itself travels as the event's text, which is what the field
        // reads.
        const int key = Qt::Key_A + (c - 'a');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
        // sendEvent delivers before it returns, so the view must be refreshed between keys without
        // help from the event loop.
        QCoreApplication::sendEvent(w->windowHandle(), &press);
        QCoreApplication::sendEvent(w->windowHandle(), &release);
    }
    h.settle();
    EXPECT_EQ(h.state().text, "abc");
    // The intermediate texts matter: with a record left stale at the empty text, the list would
    // read a, b, c and the final text would be just c.
    EXPECT_EQ(h.state().edits, (std::vector<std::string>{"a", "ab", "abc"}));
}

// A view of most element kinds, grabbed to a PNG in the build folder.

struct Noop {};
using ShotMsg = std::variant<Noop>;
struct ShotState {};

const char* const cog_svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">
<circle cx="12" cy="12" r="9" fill="none" stroke="#3a6ff0" stroke-width="3"/>
<circle cx="12" cy="12" r="3" fill="#3a6ff0"/></svg>)";

ui::Element<ShotMsg> shot_view() {
    using E = ui::Elements<ShotMsg>;
    ui::ContainerStyle bar;
    bar.background = ui::Color::rgb8(40, 44, 52);
    ui::ContainerStyle card;
    card.background = ui::Color::rgb8(245, 246, 250);
    card.border_color = ui::Color::rgb8(200, 204, 214);
    card.border_width = 1;
    card.radius = 6;
    auto chart = E::canvas(
        [](QPainter& p, QSizeF size) {
            p.fillRect(QRectF(QPointF(0, 0), size), QColor(255, 255, 255));
            p.setPen(QPen(QColor(220, 220, 228), 1));
            // Draws nine inner grid lines and leaves out the edges: on a canvas 640 wide they
            // stand at 64, 128 and so on up to 576.
            for (int i = 1; i < 10; ++i)
                p.drawLine(QPointF(size.width() * i / 10, 0),
                           QPointF(size.width() * i / 10, size.height()));
            QPainterPath path;
            for (int x = 0; x <= 100; ++x) {
                const double fx = x / 100.0;
                // y is a fraction of the height measured downwards, so subtracting the bell raises
                // the curve. At fx = 0.4 the exponent is 0 and y is 0.15, the peak; at fx = 1 the
                // bell is almost 0 and y is about 0.5.
                const double y = 0.5 - 0.35 * std::exp(-std::pow((fx - 0.4) * 6, 2));
                const QPointF pt(fx * size.width(), y * size.height());
                // The first point must start the path, because a QPainterPath otherwise begins at
                // the origin and would draw a stray line from the corner.
                x == 0 ? path.moveTo(pt) : path.lineTo(pt);
            }
            p.setPen(QPen(QColor(58, 111, 240), 2));
            p.drawPath(path);
        },
        1);
    return E::column(
               {E::container(
                    E::row(
                        {E::svg(std::make_shared<const std::string>(cog_svg)),
                         E::text("Merovane").size(18).bold().color(ui::Color::rgb8(255, 255, 255)),
                         E::horizontal_space(),
                         E::text("Kestavo-8 connected").color(ui::Color::rgb8(180, 220, 180))})
                        .spacing(8)
                        .align_y(ui::Align::Center))
                    .padding(ui::Padding::xy(8, 12))
                    .width(ui::Length::fill())
                    .style(bar),
                E::container(
                    E::column(
                        {E::text("Output 1"),
                         E::row(
                             {E::text("Volume"), E::slider(-255, 0, -60, 1).on_change([](double) {
                                  return ShotMsg(Noop{});
                              })})
                             .spacing(10),
                         E::row({E::checkbox("Mute", false).on_toggle([](bool) {
                                     return ShotMsg(Noop{});
                                 }),
                                 E::toggler("Link channels", true).on_toggle([](bool) {
                                     return ShotMsg(Noop{});
                                 })})
                             .spacing(16),
                         E::text_input("Channel name", "Left woofer").on_input([](std::string) {
                             return ShotMsg(Noop{});
                         }),
                         E::row({E::button("Save Changes").on_press(Noop{}), E::button("Revert")})
                             .spacing(8)})
                        .spacing(10))
                    .padding(ui::Padding::all(12))
                    .style(card)
                    .width(ui::Length::fill()),
                chart})
        .spacing(10)
        .padding(ui::Padding::all(0));
}

TEST(Screenshot, AWindowRendersUnderOffscreenAndIsGrabbedToAPng) {
    ui::Program<ShotState, ShotMsg> p;
    p.update = [](ShotState&, ShotMsg) { return ui::Task<ShotMsg>(); };
    p.view = [](const ShotState&, ui::WindowId) { return shot_view(); };
    p.title = [](const ShotState&, ui::WindowId) { return std::string("Merovane"); };
    Harness<ShotState, ShotMsg> h(p, {});
    ui::WindowSettings ws;
    ws.size = {640, 480};
    const ui::WindowId id = h.open_window(ws);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.core().window(id)));
    const QImage img = h.grab(id);
    ASSERT_FALSE(img.isNull());
    // The grab is in device pixels: at a ratio of 2 it would be 1280 x 960, and dividing gives the
    // logical size asked for.
    EXPECT_EQ(img.size() / img.devicePixelRatio(), QSize(640, 480));
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("ui_window.png");
    ASSERT_TRUE(img.save(path)) << path.toStdString();
    // Something was drawn: the dark bar, the card, text and the curve.
    QSet<QRgb> colours;
    // Sampling each third pixel both ways is enough to meet many colours and keeps the loop short.
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    // A blank window would give a single colour.
    EXPECT_GT(colours.size(), 20);
    // The outer column has no padding, so the bar starts at the window's corner, and this point
    // lies within the bar's own padding, clear of the icon.
    EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(40, 44, 52)) << "the title bar's background";
}

} // namespace

} // namespace window_tests
