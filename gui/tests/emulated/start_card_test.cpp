// The start card in small windows and at large zooms: its texts and "New..."
// keep their natural sizes (a wrapped text at least as wide as its longest
// word), the card scrolls by the wheel where the window is too small for
// it, and "New..." can be scrolled into view and opens a demo unit.
#include "gui/testing/emulated_app.h"
#include "gui_widget/overlay_button_widget.h"

#include <QLabel>
#include <QWidget>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing::start_card_tests {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

struct Case {
    ui::ScreenSize size;
    float zoom;
};

std::string name(const Case& c) {
    return fmt::format("{}x{} at zoom {}", c.size.width, c.size.height, c.zoom);
}

struct StartCard {
    EmulatedApp app;

    explicit StartCard(const Case& c)
        : app(EmulatedAppOptions{
              .window_size = c.size, .zoom = c.zoom, .real_text_measurer = true}) {
        app.run_for(50ms);
    }

    QWidget& window() { return *app.gui().core().window(app.state().main_window); }
    QWidget* widget(const std::string& k) {
        return app.gui().core().reconciler(app.state().main_window)->widget_for_key(k);
    }
    // The button's own widget, inside its keyed container.
    QWidget* new_button() {
        QWidget* box = widget("demo-device-button");
        if (!box)
            return nullptr;
        return box->findChild<gui_widget::OverlayButtonWidget*>();
    }

    // What of the card is drawn smaller than it asks: a text below its
    // natural size (a wrapped one narrower than its longest word or shorter
    // than its lines), or "New..." below its own.
    std::vector<std::string> squeezed() {
        std::vector<std::string> out;
        QWidget* panel = widget("welcome-panel");
        if (!panel)
            return {"no welcome panel"};
        for (const QLabel* l : panel->findChildren<QLabel*>()) {
            if (!l->isVisible())
                continue;
            const QSize need =
                l->wordWrap() ? QSize(l->minimumSizeHint().width(), l->heightForWidth(l->width()))
                              : l->sizeHint();
            if (l->width() < need.width() || l->height() < need.height())
                out.push_back(fmt::format("\"{}\" {}x{} of {}x{}", l->text().toStdString(),
                                          l->width(), l->height(), need.width(), need.height()));
        }
        if (QWidget* b = new_button()) {
            const QSize need = b->sizeHint();
            if (b->width() < need.width() || b->height() < need.height())
                out.push_back(fmt::format("\"New...\" {}x{} of {}x{}", b->width(), b->height(),
                                          need.width(), need.height()));
        } else {
            out.push_back("no \"New...\"");
        }
        return out;
    }

    // Whether "New..." lies whole inside what the window shows of it.
    bool new_button_in_view() {
        QWidget* b = new_button();
        return b && b->isVisible() && b->visibleRegion().boundingRect() == b->rect();
    }

    // Wheel notches down over the card until "New..." lies whole in view;
    // how many it took, or none.
    std::optional<int> scroll_to_new_button() {
        for (int n = 0; n <= 40; ++n) {
            if (new_button_in_view())
                return n;
            QWidget* panel = widget("welcome-panel");
            if (!panel)
                return std::nullopt;
            const QRect shown = panel->visibleRegion().boundingRect();
            if (shown.isEmpty())
                return std::nullopt;
            app.user().scroll_at(app.state().main_window, panel->mapTo(&window(), shown.center()),
                                 -1);
            app.run_for(20ms);
        }
        return std::nullopt;
    }
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {{600, 600}, 0.5F},   {{600, 600}, 1.0F},  {{600, 600}, 1.5F},  {{600, 600}, 2.0F},
        {{600, 600}, 2.5F},   {{600, 600}, 3.0F},  {{1024, 768}, 2.0F}, {{1024, 768}, 3.0F},
        {{1920, 1000}, 3.0F}, {{1024, 768}, 1.0F},
    };
    return all;
}

TEST(StartCard, KeepsItsTextsAndNewWholeAtEveryZoomAndSize) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(name(c));
        StartCard card(c);
        const auto squeezed = card.squeezed();
        std::string lines;
        for (const auto& s : squeezed)
            lines += "\n  " + s;
        EXPECT_TRUE(squeezed.empty()) << "drawn below its natural size:" << lines;
    }
}

TEST(StartCard, TheWheelBringsNewIntoViewAndItOpensADemo) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(name(c));
        StartCard card(c);
        ASSERT_TRUE(card.scroll_to_new_button().has_value()) << "the wheel brings \"New...\" in";
        ASSERT_TRUE(card.app.user().click(text("New...")));
        card.app.run_for(50ms);
        ASSERT_TRUE(card.app.user().shown(text("Select Model")));
        ASSERT_TRUE(card.app.user().click(text("Kestavo-8")));
        card.app.run_for(200ms);
        EXPECT_TRUE(card.app.state().selected_device.has_value()) << "a demo unit opened";
    }
}

TEST(StartCard, TheWheelScrollsACardTallerThanTheWindow) {
    StartCard card({{600, 600}, 2.0F});
    const auto notches = card.scroll_to_new_button();
    ASSERT_TRUE(notches.has_value());
    EXPECT_GT(*notches, 0) << "\"New...\" lies below the fold at first";
}

} // namespace
} // namespace merovane::testing::start_card_tests
