// Where a click lands in a stack of layers, clicked on the shown window:
// decoration lets it through, an opaque cover stops it, and a button with
// content takes presses on its content but for the controls inside it.
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace pointer_routing_tests {

namespace {

struct Pressed {
    std::string what;
};
using Msg = std::variant<Pressed>;
using E = ui::Elements<Msg>;

// The kinds of layer laid over the button: two that only decorate, one that blocks and one that
// listens.
enum class Cover : std::uint8_t { Dimming, Label, Opaque, Handled };

struct State {
    Cover cover = Cover::Dimming;
    std::vector<std::string> pressed{};
};

// Apart from the label, the covers are built from the same container filling the stack, so the
// difference in where a click lands comes from the wrapper: none, opaque or a mouse area. Dimming
// and Opaque even share their style.
ui::Element<Msg> cover_of(Cover c) {
    ui::ContainerStyle dim;
    dim.background = ui::Color{0, 0, 0, 0.25F};
    auto fill = E::container(E::space()).width(ui::Length::fill()).height(ui::Length::fill());
    switch (c) {
    case Cover::Dimming:
        return fill.style(dim);
    case Cover::Label:
        return E::container(E::text("Disabled")).padding(ui::Padding::all(4));
    case Cover::Opaque:
        return E::opaque(fill.style(dim));
    case Cover::Handled:
        break;
    }
    return E::mouse_area(fill).on_press(Pressed{"cover"});
}

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        // Each press is appended under its own name, so a click that reached two controls would
        // show up as two entries.
        s.pressed.push_back(std::get<Pressed>(m).what);
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        auto under = E::button("Switch on")
                         .on_press(Pressed{"under"})
                         .width(ui::Length::fixed(200))
                         .height(ui::Length::fixed(60))
                         .key("under");
        // The cover comes second and so lies over the button; both share a stack fixed to the
        // button's size of 200 by 60.
        auto stacked = E::stack({under, cover_of(s.cover)})
                           .width(ui::Length::fixed(200))
                           .height(ui::Length::fixed(60));
        auto entry =
            E::button(E::row({E::text("Demo Kestavo-8").key("label"), E::horizontal_space(),
                              E::button("Close").on_press(Pressed{"close"}).key("close")})
                          .width(ui::Length::fill()))
                .padding(ui::Padding::xy(10, 20))
                .width(ui::Length::fixed(300))
                .on_press(Pressed{"entry"})
                .key("entry");
        return E::column({stacked, entry}).spacing(20).padding(ui::Padding::all(10));
    };
    return p;
}

// Opens the program in a 400 by 300 window and aims clicks at it. The click goes to the window at
// a point, not to a widget, so a cover lying over the target can take it.
struct Window : ui::testing::ProgramWindow<State, Msg> {
    explicit Window(State s) : ProgramWindow(program(), std::move(s), {400, 300}) {}
    // The key must belong to a widget of the current view, as the result is used directly.
    QPoint centre(std::string_view key) {
        QWidget* w = h.core().reconciler(id)->widget_for_key(key);
        return w->mapTo(win, w->rect().center());
    }
    void click(QPoint at) {
        // The pointer is moved there before it presses, as a user's would be, so hover handling
        // runs first.
        QTest::mouseMove(win->windowHandle(), at);
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
};

TEST(PointerRouting, AStackedLayerPassesTheClickOnUnlessItTakesInputOrIsOpaque) {
    struct Case {
        Cover cover;
        std::vector<std::string> pressed;
    };
    const Case cases[] = {
        {Cover::Dimming, {"under"}},
        {Cover::Label, {"under"}},
        {Cover::Opaque, {}},
        // A layer that hears the pointer is no decoration: it keeps it.
        {Cover::Handled, {"cover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cover));
        Window w({.cover = c.cover});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        // Aims at the button's centre in every case, even where the cover is expected to keep the
        // click.
        w.click(w.centre("under"));
        EXPECT_EQ(w.h.state().pressed, c.pressed);
    }
}

TEST(PointerRouting, AButtonTakesPressesOnItsContentButNotOnTheControlsInside) {
    Window w({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    // The log grows over the whole test. The label's click adds "entry"; the click on the inner
    // button adds "close" and no second "entry", which shows that the outer button did not hear
    // it.
    w.click(w.centre("label"));
    EXPECT_EQ(w.h.state().pressed, std::vector<std::string>{"entry"});
    w.click(w.centre("close"));
    EXPECT_EQ(w.h.state().pressed, (std::vector<std::string>{"entry", "close"}));
    QWidget* entry = w.h.core().reconciler(w.id)->widget_for_key("entry");
    // Three pixels in from the corner is inside the padding on both sides, so no content lies
    // under the point.
    w.click(entry->mapTo(w.win, QPoint(3, 3)));
    EXPECT_EQ(w.h.state().pressed.back(), "entry") << "the padding is the button's too";
    QWidget* label = w.h.core().reconciler(w.id)->widget_for_key("label");
    // The 20 is the second value given to Padding::xy(10, 20), which here is the one at the left
    // and right.
    EXPECT_EQ(label->mapTo(entry, QPoint(0, 0)).x(), 20) << "the content sits inside the padding";
}

} // namespace
} // namespace pointer_routing_tests
