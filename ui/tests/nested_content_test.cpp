// Content a custom widget realises itself, kept by the reconciler that made
// the widget: removed while one of its own widgets is handling an event, or
// while the window deactivates, it stays whole until the event has been
// delivered; its layer hides at once; it goes with its widget; its messages
// stop when it is removed.
#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/nested_content.h"
#include "ui/overlay_host.h"
#include "ui/testing/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace nested_content_tests {

namespace {

struct Pressed {};
struct Toggle {};
using Msg = std::variant<Pressed, Toggle>;
using E = ui::Elements<Msg>;

enum class Where : std::uint8_t { InWidget, InLayer };

struct DrawerRecord {
    Where where = Where::InWidget;
    bool open = true;
    ui::detail::NodePtr content;
};

// Holds its content open while the record says so; closes it (at once, in
// the event) when the window deactivates or, when asked, when its content
// sends a message.
class Drawer final : public QWidget, public ui::CustomWidget {
public:
    using Record = DrawerRecord;
    explicit Drawer(std::shared_ptr<ui::WidgetContext> context) : context_(std::move(context)) {
        setFixedSize(120, 40);
    }

    void set_record(const std::any& any) override {
        record_ = std::any_cast<const DrawerRecord&>(any);
        if (!record_.open) {
            content.remove();
            return;
        }
        if (!content) {
            if (record_.where == Where::InLayer) {
                ui::LayerSpec spec;
                QPointer<Drawer> self(this);
                spec.anchor = [self]() -> QRect {
                    return self ? QRect(self->mapTo(self->window(), QPoint()), self->size())
                                : QRect();
                };
                content = context_->nest_in_layer(std::move(spec));
            } else {
                QPointer<Drawer> self(this);
                content = context_->nest(this, [self](std::any m) {
                    if (self)
                        self->heard(std::move(m));
                });
            }
        }
        content.reconcile(record_.content, context_->scale());
    }

    ui::NestedContent content;
    bool close_on_message = false;
    int messages = 0;
    // What the content looked like right after it was removed inside the
    // event one of its widgets was handling.
    QPointer<QWidget> removed_button;
    bool button_alive_after_remove = false;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WindowDeactivate)
            content.remove();
        return QWidget::event(e);
    }

private:
    void heard(std::any) {
        ++messages;
        if (!close_on_message)
            return;
        removed_button = content_button();
        content.remove();
        button_alive_after_remove = !removed_button.isNull();
    }
    QAbstractButton* content_button() const {
        for (const ui::ElementRef& e : content.elements())
            if (auto* b = qobject_cast<QAbstractButton*>(e.widget))
                return b;
        return nullptr;
    }

    std::shared_ptr<ui::WidgetContext> context_;
    DrawerRecord record_;
};

struct State {
    Where where = Where::InWidget;
    bool drawer = true;
    int pressed = 0;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (std::holds_alternative<Pressed>(m))
            ++s.pressed;
        else
            s.drawer = !s.drawer;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        auto content = E::column({E::button("Inside").on_press(Pressed{}).key("inside")});
        std::vector<ui::Element<Msg>> rows{E::button("Outside").on_press(Toggle{}).key("outside")};
        if (s.drawer)
            rows.push_back(
                E::custom<Drawer>(DrawerRecord{s.where, true, content.node()}).key("drawer"));
        return E::column(std::move(rows)).spacing(10);
    };
    return p;
}

struct Window : ui::testing::ProgramWindow<State, Msg> {
    explicit Window(Where where) : ProgramWindow(program(), State{where}, {400, 300}) {}
    Drawer* drawer() {
        return dynamic_cast<Drawer*>(h.core().reconciler(id)->widget_for_key("drawer"));
    }
    QAbstractButton* button(std::string_view key) {
        return qobject_cast<QAbstractButton*>(h.core().reconciler(id)->widget_for_key(key));
    }
    void click(QWidget* w) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {},
                          w->mapTo(win, w->rect().center()));
        h.settle();
    }
    static void run_deferred_deletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

const char* name_of(Where w) {
    return w == Where::InLayer ? "in a layer" : "in the widget";
}

TEST(NestedContent, IsListedAfterItsWidgetAndSendsThroughIt) {
    for (const Where where : {Where::InWidget, Where::InLayer}) {
        SCOPED_TRACE(name_of(where));
        Window w(where);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        const auto elements = w.h.core().reconciler(w.id)->elements();
        const auto at = [&](std::string_view key) {
            return std::find_if(elements.begin(), elements.end(),
                                [&](const ui::ElementRef& e) { return e.key == key; }) -
                   elements.begin();
        };
        ASSERT_LT(at("inside"), static_cast<std::ptrdiff_t>(elements.size()));
        EXPECT_EQ(at("inside"), at("drawer") + 2); // the drawer, its column, the button
        QAbstractButton* inside = w.button("inside");
        ASSERT_NE(inside, nullptr);
        EXPECT_EQ(inside->window(), w.win);
        if (where == Where::InLayer) {
            EXPECT_EQ(w.drawer()->content.layer()->parentWidget(), w.win);
        }
        w.click(inside);
        if (where == Where::InLayer) {
            EXPECT_EQ(w.h.state().pressed, 1); // through the drawer's context
        } else {
            EXPECT_EQ(w.drawer()->messages, 1); // to the drawer's own handler
        }
    }
}

// The drawer closes its content from inside the click its button is still
// handling: the button lives until the click has been delivered, and goes
// after it.
TEST(NestedContent, RemovedInsideItsOwnEventLivesUntilTheEventReturns) {
    Window w(Where::InWidget);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    Drawer* drawer = w.drawer();
    drawer->close_on_message = true;
    QAbstractButton* inside = w.button("inside");
    ASSERT_NE(inside, nullptr);
    const auto send_again = w.h.find_key("inside", w.id)->send;

    w.click(inside);
    EXPECT_EQ(drawer->messages, 1);
    EXPECT_TRUE(drawer->button_alive_after_remove);
    EXPECT_FALSE(drawer->content);
    w.run_deferred_deletes();
    EXPECT_TRUE(drawer->removed_button.isNull());
    // A message the removed content still tries to send is dropped.
    send_again(std::any(Msg(Pressed{})));
    EXPECT_EQ(drawer->messages, 1);
    EXPECT_FALSE(w.h.find_key("inside", w.id));
}

// The window deactivates (another window takes the focus) while the drawer
// is open: the drawer closes its content inside the deactivation Qt is still
// handing to every widget of the window, the content's among them.
TEST(NestedContent, RemovedWhileTheWindowDeactivatesLivesUntilTheEventReturns) {
    for (const Where where : {Where::InWidget, Where::InLayer}) {
        SCOPED_TRACE(name_of(where));
        Window w(where);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        w.win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.win));
        const QPointer<QWidget> inside = w.button("inside");
        ASSERT_FALSE(inside.isNull());
        const QPointer<ui::OverlayLayer> layer = w.drawer()->content.layer();

        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w.h.settle();

        EXPECT_FALSE(w.drawer()->content);
        if (where == Where::InLayer) {
            EXPECT_TRUE(layer.isNull() || !layer->isVisible());
        }
        w.run_deferred_deletes();
        EXPECT_TRUE(inside.isNull());
        EXPECT_TRUE(layer.isNull());
        // The window goes on working.
        w.win->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.win));
        w.click(w.button("outside"));
        EXPECT_FALSE(w.h.state().drawer);
    }
}

// A click elsewhere removes the drawer from the view: its layer closes with
// that view and its content goes after the click.
TEST(NestedContent, GoesWithItsWidget) {
    for (const Where where : {Where::InWidget, Where::InLayer}) {
        SCOPED_TRACE(name_of(where));
        Window w(where);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        const QPointer<QWidget> inside = w.button("inside");
        const QPointer<ui::OverlayLayer> layer = w.drawer()->content.layer();
        ASSERT_TRUE(w.drawer()->content);

        w.click(w.button("outside"));
        ASSERT_FALSE(w.h.state().drawer);
        EXPECT_TRUE(layer.isNull() || !layer->isVisible());
        EXPECT_FALSE(w.h.find_key("inside", w.id));
        w.run_deferred_deletes();
        EXPECT_TRUE(inside.isNull());
        EXPECT_TRUE(layer.isNull());
    }
}

} // namespace

} // namespace nested_content_tests
